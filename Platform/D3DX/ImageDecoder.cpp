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

// Weights of source texels for each target texel along one axis: a tent between
// texel centres when enlarging, the average of the covered texels when shrinking.
// Target t's taps are taps[first[t]] up to taps[first[t + 1]].
struct Tap {
    int index;
    float weight;
};
struct AxisTaps {
    std::vector<Tap> taps;
    std::vector<std::size_t> first;
};
AxisTaps MakeTaps(int source, int target)
{
    AxisTaps axis;
    axis.first.reserve(static_cast<std::size_t>(target) + 1);
    float scale = static_cast<float>(source) / static_cast<float>(target);
    for (int t = 0; t < target; ++t) {
        axis.first.push_back(axis.taps.size());
        if (scale <= 1.0f) {
            float centre = (static_cast<float>(t) + 0.5f) * scale - 0.5f;
            int left = static_cast<int>(std::floor(centre));
            float fraction = centre - static_cast<float>(left);
            axis.taps.push_back({std::clamp(left, 0, source - 1), 1.0f - fraction});
            axis.taps.push_back({std::clamp(left + 1, 0, source - 1), fraction});
        } else {
            float begin = static_cast<float>(t) * scale;
            float end = begin + scale;
            for (int s = static_cast<int>(std::floor(begin)); s < static_cast<int>(std::ceil(end)) && s < source; ++s) {
                float overlap = std::min(end, static_cast<float>(s + 1)) - std::max(begin, static_cast<float>(s));
                if (overlap > 0)
                    axis.taps.push_back({s, overlap / scale});
            }
        }
    }
    axis.first.push_back(axis.taps.size());
    return axis;
}

// Channels a, r, g, b of a texel, summed four at a time: a thin picture made square fills
// millions of texels, and the unoptimised builds must still load one at once. The sums are
// the same as channel by channel.
using Channels = float __attribute__((vector_size(16)));
using Whole = std::int32_t __attribute__((vector_size(16)));

Channels Unpack(std::uint32_t texel)
{
    return Channels{static_cast<float>(texel >> 24), static_cast<float>((texel >> 16) & 0xFF),
                    static_cast<float>((texel >> 8) & 0xFF), static_cast<float>(texel & 0xFF)};
}

// Rounds half up, as lround does for sums, which are never negative. The fraction is taken
// exactly: adding a half could round up a sum just below one.
std::uint32_t Pack(Channels sum)
{
    Whole rounded = __builtin_convertvector(sum, Whole);
    rounded -= sum - __builtin_convertvector(rounded, Channels) >= 0.5f; // true is -1
    rounded = rounded > 255 ? 255 : rounded;
    return static_cast<std::uint32_t>(rounded[0]) << 24 | static_cast<std::uint32_t>(rounded[1]) << 16 |
           static_cast<std::uint32_t>(rounded[2]) << 8 | static_cast<std::uint32_t>(rounded[3]);
}

std::vector<std::uint32_t> Smooth(const std::vector<std::uint32_t>& texels, int width, int height, int targetWidth,
                                  int targetHeight)
{
    AxisTaps across = MakeTaps(width, targetWidth);
    AxisTaps down = MakeTaps(height, targetHeight);
    std::vector<Channels> source(texels.size());
    std::transform(texels.begin(), texels.end(), source.begin(), [](std::uint32_t texel) { return Unpack(texel); });
    const auto rowLength = static_cast<std::size_t>(targetWidth);
    // Across first, on the source's rows only.
    std::vector<Channels> rows(rowLength * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const Channels* in = source.data() + static_cast<std::size_t>(y) * width;
        Channels* out = rows.data() + static_cast<std::size_t>(y) * rowLength;
        for (std::size_t x = 0; x < rowLength; ++x) {
            Channels sum{0, 0, 0, 0};
            for (std::size_t k = across.first[x]; k < across.first[x + 1]; ++k)
                sum += in[across.taps[k].index] * across.taps[k].weight;
            out[x] = sum;
        }
    }
    std::vector<std::uint32_t> out(rowLength * static_cast<std::size_t>(targetHeight));
    std::vector<Channels> sumRow(rowLength);
    Channels* sums = sumRow.data();
    for (std::size_t y = 0; y < static_cast<std::size_t>(targetHeight); ++y) {
        std::fill(sumRow.begin(), sumRow.end(), Channels{0, 0, 0, 0});
        for (std::size_t k = down.first[y]; k < down.first[y + 1]; ++k) {
            const Channels* row = rows.data() + static_cast<std::size_t>(down.taps[k].index) * rowLength;
            Channels weight = Channels{1, 1, 1, 1} * down.taps[k].weight;
            for (std::size_t x = 0; x < rowLength; ++x)
                sums[x] += row[x] * weight;
        }
        std::uint32_t* target = out.data() + y * rowLength;
        for (std::size_t x = 0; x < rowLength; ++x)
            target[x] = Pack(sums[x]);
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

    bool copy = kind == FILTER_NONE || (image.width == width && image.height == height);
    // Smoothing makes its own texels: a cleared texture beside them would be wasted time.
    if (!copy && kind != FILTER_POINT)
        return Smooth(source, image.width, image.height, width, height);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    if (copy) {
        for (int y = 0; y < std::min(height, image.height); ++y)
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(y) * image.width, std::min(width, image.width),
                        out.begin() + static_cast<std::ptrdiff_t>(y) * width);
        return out;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<std::size_t>(y) * width + x] =
                source[static_cast<std::size_t>(y * image.height / height) * image.width +
                       static_cast<std::size_t>(x * image.width / width)];
    return out;
}

} // namespace D3DX
