// X files of the binary form.
#include "XFileTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::RunXFile("xof 0303bin 0032", data, size);
    return 0;
}
