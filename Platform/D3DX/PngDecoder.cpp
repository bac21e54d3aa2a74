#include "Platform/D3DX/ImageDecoder.h"

#include <png.h>

#include <cstring>

namespace D3DX {
namespace {

// Deflate packs at most 1032 bytes into one, and a row holds at least a filter byte and a bit a
// pixel: a file too short for the pixels it declares is refused before they are allocated.
bool SizeFits(const png_image& png, std::size_t size)
{
    const auto largest = static_cast<png_uint_32>(LargestImageSide);
    if (png.width == 0 || png.height == 0 || png.width > largest || png.height > largest)
        return false;
    std::uint64_t leastRaw = std::uint64_t{png.height} * (1 + (std::uint64_t{png.width} + 7) / 8);
    return leastRaw / 1032 <= size;
}

} // namespace

bool ReadPngSize(const std::uint8_t* data, std::size_t size, int& width, int& height)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return false;
    bool fits = SizeFits(png, size);
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    png_image_free(&png);
    return fits;
}

std::optional<DecodedImage> DecodePng(const std::uint8_t* data, std::size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return std::nullopt;
    if (!SizeFits(png, size)) {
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
