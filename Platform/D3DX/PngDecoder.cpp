#include "Platform/D3DX/ImageDecoder.h"

#include <png.h>

#include <cstring>

namespace D3DX {

std::optional<DecodedImage> DecodePng(const std::uint8_t* data, std::size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return std::nullopt;
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        return std::nullopt;
    }
    DecodedImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Blue, green, red, alpha in memory: one little-endian ARGB word a texel.
    png.format = PNG_FORMAT_BGRA;
    image.texels.resize(static_cast<std::size_t>(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, image.texels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

} // namespace D3DX
