#pragma once
// Pictures of image files in memory (BMP, PNG, JPEG) as 32-bit ARGB texels, and
// their preparation for a texture: colour key and fitting to the texture's size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace D3DX {

struct DecodedImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;             // the file carries transparency of its own
    std::vector<std::uint32_t> texels; // 0xAARRGGBB, rows from the top
};

// Larger than any texture the game asks for: a picture declaring more is refused before
// anything is allocated for it.
constexpr int LargestImageSide = 4096;

// None when the bytes are no image we read, or are short or damaged.
std::optional<DecodedImage> DecodeImage(const void* data, std::size_t size);
// The size the file's header declares, read without decoding (a BMP's height without its sign);
// false when there is no readable header or a side is beyond LargestImageSide.
bool ReadImageSize(const void* data, std::size_t size, int& width, int& height);
std::optional<DecodedImage> DecodeBmp(const std::uint8_t* data, std::size_t size);
std::optional<DecodedImage> DecodePng(const std::uint8_t* data, std::size_t size);
std::optional<DecodedImage> DecodeJpeg(const std::uint8_t* data, std::size_t size);
bool ReadPngSize(const std::uint8_t* data, std::size_t size, int& width, int& height);
bool ReadJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

// Texels of a width x height texture made from the image. filter is the extension
// library's filter word: "none" copies the image into the top-left corner and
// leaves the rest transparent black; "point" samples the nearest texel; any other
// filter resamples smoothly. A non-zero colour key turns texels equal to it
// (alpha included) into transparent black before filtering.
std::vector<std::uint32_t> FitImage(const DecodedImage& image, int width, int height, std::uint32_t filter,
                                    std::uint32_t colourKey);

// The filter word's kinds (its low byte).
enum : std::uint32_t { FILTER_NONE = 1, FILTER_POINT = 2, FILTER_LINEAR = 3, FILTER_TRIANGLE = 4, FILTER_BOX = 5 };
constexpr std::uint32_t FILTER_DEFAULT = 0xFFFFFFFF;

} // namespace D3DX
