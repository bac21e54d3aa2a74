// BMP files: uncompressed 1, 4, 8, 16, 24 and 32 bits, colour masks for 16 and
// 32 bits, palettes, rows stored either way up. Every field is checked against
// the file's size before it is used.
#include "Platform/D3DX/ImageDecoder.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace D3DX {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitfields = 3;

template <typename T>
T Read(const std::uint8_t* data, std::size_t offset)
{
    // Copying through memcpy reads little-endian fields at any alignment without breaking type
    // rules.
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

// Scales a masked field to 0..255. For mask 0x7C00, shift is 10 and maximum is 31, so a field of
// 31 gives 255 and a field of 16 gives 16 * 255 / 31 = 131. A zero mask gives 0.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    std::uint32_t maximum = mask >> shift;
    return ((value & mask) >> shift) * 255 / maximum;
}

} // namespace

std::optional<DecodedImage> DecodeBmp(const std::uint8_t* data, std::size_t size)
{
    if (size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    std::uint32_t pixelOffset = Read<std::uint32_t>(data, 10);
    std::uint32_t headerSize = Read<std::uint32_t>(data, 14);
    // The width is read as a signed value; values of 0 or less are refused below.
    std::int32_t width = Read<std::int32_t>(data, 18);
    std::int32_t storedHeight = Read<std::int32_t>(data, 22);
    std::uint16_t bits = Read<std::uint16_t>(data, 28);
    std::uint32_t compression = Read<std::uint32_t>(data, 30);
    std::uint32_t coloursUsed = Read<std::uint32_t>(data, 46);
    // A negative stored height means the rows run top to bottom. It is widened to 64 bits first,
    // so even the smallest int32 has a magnitude.
    std::int64_t height = std::llabs(static_cast<std::int64_t>(storedHeight));
    bool topDown = storedHeight < 0;
    // size is at least 54 here, so size - kFileHeaderSize cannot wrap. The header must also fit
    // inside the file.
    if (headerSize < kInfoHeaderSize || headerSize > size - kFileHeaderSize || width <= 0 || height == 0 ||
        width > LargestImageSide || height > LargestImageSide)
        return std::nullopt;
    // Bitfield masks are accepted only for 16 and 32 bits. Any other compression, such as
    // run-length coding, is refused.
    bool bitfields = compression == kBitfields && (bits == 16 || bits == 32);
    bool known = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!known || (compression != kRgb && !bitfields))
        return std::nullopt;

    // Masks follow a 40-byte header, and sit at the same place inside the longer ones.
    std::size_t tableOffset = kFileHeaderSize + kInfoHeaderSize;
    // Default masks: 8-8-8 for 32 bits, and 5-5-5 for uncompressed 16 bits.
    std::uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
    if (bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (bitfields) {
        if (size < tableOffset + 12)
            return std::nullopt;
        for (int i = 0; i < 3; ++i)
            masks[i] = Read<std::uint32_t>(data, tableOffset + 4 * static_cast<std::size_t>(i));
    }
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        // A coloursUsed of 0, or one larger than the depth allows, means the full table: 256
        // entries at 8 bits.
        std::size_t entries = coloursUsed != 0 && coloursUsed <= (1u << bits) ? coloursUsed : (1u << bits);
        // The palette follows the info header at whatever length that header declares.
        std::size_t paletteOffset = kFileHeaderSize + headerSize;
        if (paletteOffset + entries * 4 > size)
            return std::nullopt;
        for (std::size_t i = 0; i < entries; ++i)
            palette.push_back(0xFF000000 | (Read<std::uint32_t>(data, paletteOffset + 4 * i) & 0xFFFFFF));
    }
    // Rows are padded to 4 bytes. For 3 texels at 24 bits, (72 + 31) / 32 * 4 gives 12 bytes.
    std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // Dividing instead of multiplying avoids overflow. stride is never 0 here because width and
    // bits are both positive.
    if (pixelOffset > size || (size - pixelOffset) / stride < static_cast<std::size_t>(height))
        return std::nullopt;

    DecodedImage image;
    image.width = width;
    image.height = static_cast<int>(height);
    image.texels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < image.height; ++y) {
        // Bottom-up files store the last image row first, so output row y reads stored row height
        // - 1 - y.
        std::size_t storedRow = topDown ? static_cast<std::size_t>(y) : static_cast<std::size_t>(image.height - 1 - y);
        const std::uint8_t* row = data + pixelOffset + storedRow * stride;
        std::uint32_t* out = image.texels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            std::uint32_t texel = 0;
            switch (bits) {
            case 32:
            case 16: {
                std::uint32_t value = bits == 32 ? Read<std::uint32_t>(row, static_cast<std::size_t>(x) * 4)
                                                 : Read<std::uint16_t>(row, static_cast<std::size_t>(x) * 2);
                // Every channel is scaled to 0..255 and alpha is set to opaque; the result is
                // packed as A8R8G8B8.
                texel = 0xFF000000 | Channel(value, masks[0]) << 16 | Channel(value, masks[1]) << 8 | Channel(value, masks[2]);
                break;
            }
            case 24: {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
                // The stored byte order is blue, green, red.
                texel = 0xFF000000 | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
                break;
            }
            default: {
                // Bits are unpacked high to low within each byte. At 4 bits, x = 0 gives shift 4
                // (the high nibble) and x = 3 gives shift 0 (the low nibble).
                int perByte = 8 / bits;
                int shift = 8 - bits * (x % perByte + 1);
                std::size_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
                // An index past a shortened palette becomes opaque black.
                texel = index < palette.size() ? palette[index] : 0xFF000000;
            }
            }
            out[x] = texel;
        }
    }
    return image;
}

} // namespace D3DX
