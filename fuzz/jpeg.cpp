// JPEG pictures.
#include "PictureTarget.h"

#include "Platform/D3DX/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The JPEG decoder is the only part specific to this target.
    Fuzz::RunPicture(D3DX::DecodeJpeg, data, size);
    return 0;
}
