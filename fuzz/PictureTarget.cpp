/*
 * Runs one picture input through the given decoder and fits a decoded image to two sizes. It then
 * stores the bytes in the null device's Files under a new name and loads them as a texture and as
 * a sprite, destroying each at once.
 */
#include "PictureTarget.h"

#include "FuzzSupport.h"

#include "DX8/Sprite.h"
#include "DX8/Texture.h"
#include "Platform/D3DX/ImageDecoder.h"

#include <memory>
#include <string>

namespace Fuzz {

void RunPicture(Decoder decode, const std::uint8_t* data, std::size_t size)
{
    if (std::optional<D3DX::DecodedImage> image = decode(data, size)) {
        D3DX::FitImage(*image, 16, 16, D3DX::FILTER_LINEAR, 0);
        D3DX::FitImage(*image, 8, 32, D3DX::FILTER_NONE, 0xFF000000);
    }
    CNullDevice& device = CNullDevice::Instance();
    static unsigned serial = 0;
    std::string name = "fuzz" + std::to_string(++serial) + ".bmp";
    device.Files[name].assign(reinterpret_cast<const char*>(data), size);
    DX8::CDirect3DDevice& wrapper = device.Wrapper();
    std::unique_ptr<DX8::CTexture>(wrapper.CreateTexture(name.c_str(), D3DX::FILTER_DEFAULT, 0));
    std::unique_ptr<DX8::CSprite>(wrapper.CreateSpriteFromFile(name.c_str(), 0xFF000000));
    // Erasing the entry keeps Files from growing across inputs.
    device.Files.erase(name);
}

} // namespace Fuzz
