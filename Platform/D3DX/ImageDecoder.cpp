#include "Platform/D3DX/ImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace D3DX {

std::optional<DecodedImage> DecodeImage(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || size < 4)
        return std::nullopt;
    if (bytes[0] == 'B' && bytes[1] == 'M')
        return DecodeBmp(bytes, size);
    if (bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return DecodePng(bytes, size);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8)
        return DecodeJpeg(bytes, size);
    return std::nullopt;
}

bool ReadImageSize(const void* data, std::size_t size, int& width, int& height)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || size < 4)
        return false;
    if (bytes[0] == 'B' && bytes[1] == 'M') {
        if (size < 26)
            return false;
        std::int32_t w = 0;
        std::int32_t h = 0;
        std::memcpy(&w, bytes + 18, 4);
        std::memcpy(&h, bytes + 22, 4);
        // Through 64 bits: the most negative height has no positive twin in 32.
        std::int64_t side = std::llabs(static_cast<std::int64_t>(h));
        if (w <= 0 || w > LargestImageSide || side == 0 || side > LargestImageSide)
            return false;
        width = w;
        height = static_cast<int>(side);
        return true;
    }
    if (bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return ReadPngSize(bytes, size, width, height);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8)
        return ReadJpegSize(bytes, size, width, height);
    return false;
}

namespace {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Unpack(std::uint32_t texel)
{
    return {static_cast<float>((texel >> 16) & 0xFF), static_cast<float>((texel >> 8) & 0xFF),
            static_cast<float>(texel & 0xFF), static_cast<float>(texel >> 24)};
}

std::uint32_t Pack(const Rgba& c)
{
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Weights of source texels for each target texel along one axis: a tent between
// texel centres when enlarging, the average of the covered texels when shrinking.
struct Tap {
    int index;
    float weight;
};
std::vector<std::vector<Tap>> AxisTaps(int source, int target)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(target));
    float scale = static_cast<float>(source) / static_cast<float>(target);
    for (int t = 0; t < target; ++t) {
        std::vector<Tap>& list = taps[static_cast<std::size_t>(t)];
        if (scale <= 1.0f) {
            float centre = (static_cast<float>(t) + 0.5f) * scale - 0.5f;
            int left = static_cast<int>(std::floor(centre));
            float fraction = centre - static_cast<float>(left);
            list.push_back({std::clamp(left, 0, source - 1), 1.0f - fraction});
            list.push_back({std::clamp(left + 1, 0, source - 1), fraction});
        } else {
            float begin = static_cast<float>(t) * scale;
            float end = begin + scale;
            for (int s = static_cast<int>(std::floor(begin)); s < static_cast<int>(std::ceil(end)) && s < source; ++s) {
                float overlap = std::min(end, static_cast<float>(s + 1)) - std::max(begin, static_cast<float>(s));
                if (overlap > 0)
                    list.push_back({s, overlap / scale});
            }
        }
    }
    return taps;
}

std::vector<std::uint32_t> Smooth(const std::vector<std::uint32_t>& texels, int width, int height, int targetWidth,
                                  int targetHeight)
{
    std::vector<std::vector<Tap>> across = AxisTaps(width, targetWidth);
    std::vector<std::vector<Tap>> down = AxisTaps(height, targetHeight);
    std::vector<Rgba> rows(static_cast<std::size_t>(targetWidth) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < targetWidth; ++x) {
            Rgba sum;
            for (const Tap& tap : across[static_cast<std::size_t>(x)]) {
                Rgba c = Unpack(texels[static_cast<std::size_t>(y) * width + tap.index]);
                sum = {sum.r + c.r * tap.weight, sum.g + c.g * tap.weight, sum.b + c.b * tap.weight, sum.a + c.a * tap.weight};
            }
            rows[static_cast<std::size_t>(y) * targetWidth + x] = sum;
        }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(targetWidth) * targetHeight);
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < targetWidth; ++x) {
            Rgba sum;
            for (const Tap& tap : down[static_cast<std::size_t>(y)]) {
                const Rgba& c = rows[static_cast<std::size_t>(tap.index) * targetWidth + x];
                sum = {sum.r + c.r * tap.weight, sum.g + c.g * tap.weight, sum.b + c.b * tap.weight, sum.a + c.a * tap.weight};
            }
            out[static_cast<std::size_t>(y) * targetWidth + x] = Pack(sum);
        }
    return out;
}

} // namespace

std::vector<std::uint32_t> FitImage(const DecodedImage& image, int width, int height, std::uint32_t filter,
                                    std::uint32_t colourKey)
{
    std::vector<std::uint32_t> source = image.texels;
    if (colourKey != 0)
        std::replace(source.begin(), source.end(), colourKey, std::uint32_t{0});
    std::uint32_t kind = filter == FILTER_DEFAULT ? FILTER_TRIANGLE : (filter & 0xFF);

    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    if (kind == FILTER_NONE || (image.width == width && image.height == height)) {
        for (int y = 0; y < std::min(height, image.height); ++y)
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(y) * image.width, std::min(width, image.width),
                        out.begin() + static_cast<std::ptrdiff_t>(y) * width);
        return out;
    }
    if (kind == FILTER_POINT) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[static_cast<std::size_t>(y) * width + x] =
                    source[static_cast<std::size_t>(y * image.height / height) * image.width +
                           static_cast<std::size_t>(x * image.width / width)];
        return out;
    }
    return Smooth(source, image.width, image.height, width, height);
}

} // namespace D3DX
