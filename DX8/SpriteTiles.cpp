/*
 * Cuts a BMP image into square power-of-two tiles, each one a complete BMP file of its own, no
 * larger than the device's maximum texture size. The image is decoded first to check it. When its
 * header is the plain 40-byte kind, uncompressed and at least 8 bits deep, its bytes are copied as
 * they are. Otherwise the decoded texels are rewritten as a 24-bit BMP and that is cut instead.
 * Each tile copies the headers and palette, writes its own size fields, and takes the image rows
 * that fall inside it.
 */
#include "DX8/SpriteTiles.h"

#include "Platform/D3DX/ImageDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace DX8 {
namespace {

// Byte sizes of the BMP file header and the info header that follows it.
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kHeaders = kFileHeader + kInfoHeader;

template <typename T>
T Read(const std::uint8_t* data, std::size_t offset)
{
    T value;
    // memcpy reads or writes header fields at any alignment.
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}
template <typename T>
void Write(std::uint8_t* data, std::size_t offset, T value)
{
    std::memcpy(data + offset, &value, sizeof value);
}

// Rows are padded to four bytes. For example, 10 pixels at 24 bits gives (240 + 31) / 32 * 4 = 32
// bytes.
std::size_t RowBytes(int width, int bits) { return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4; }

// A bottom-up 24-bit BMP of decoded texels, for pictures the tiling copies no further.
std::vector<std::uint8_t> As24Bit(const D3DX::DecodedImage& picture)
{
    std::size_t stride = RowBytes(picture.width, 24);
    std::vector<std::uint8_t> file(kHeaders + stride * picture.height, 0);
    file[0] = 'B';
    file[1] = 'M';
    Write<std::uint32_t>(file.data(), 2, static_cast<std::uint32_t>(file.size()));
    // Writes the standard header fields: pixel offset, info size, width, positive height
    // (bottom-up), one plane, 24 bits and the image size. Compression and the rest stay zero from
    // the fill.
    Write<std::uint32_t>(file.data(), 10, kHeaders);
    Write<std::uint32_t>(file.data(), 14, kInfoHeader);
    Write<std::int32_t>(file.data(), 18, picture.width);
    Write<std::int32_t>(file.data(), 22, picture.height);
    Write<std::uint16_t>(file.data(), 26, 1);
    Write<std::uint16_t>(file.data(), 28, 24);
    Write<std::uint32_t>(file.data(), 34, static_cast<std::uint32_t>(stride * picture.height));
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = file.data() + kHeaders + stride * static_cast<std::size_t>(picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t texel = picture.texels[static_cast<std::size_t>(y) * picture.width + x];
            // The low byte of the texel is written first as blue, then green, then red.
            row[3 * x] = static_cast<std::uint8_t>(texel);
            row[3 * x + 1] = static_cast<std::uint8_t>(texel >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(texel >> 16);
        }
    }
    return file;
}

// For example, a size of 300 with a maximum of 256 gives side 256 and count 2; a size of 100 gives
// side 128 and count 1.
int AxisSide(int size, int maximum) { return TextureSide(std::min(size, maximum)); }
int AxisCount(int size, int maximum) { return size <= maximum ? 1 : (size + maximum - 1) / maximum; }

} // namespace

int TextureSide(int value)
{
    // Never below 2. For example, 300 gives 512 and 256 gives 256.
    int side = 2;
    // Stops at the largest power of two an int holds rather than overflowing.
    while (side < value && side <= std::numeric_limits<int>::max() / 2)
        side *= 2;
    return side;
}

std::optional<SpriteTiling> CutIntoTiles(const void* image, std::size_t size, int maxTextureWidth, int maxTextureHeight,
                                         std::uint32_t colourKey)
{
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    // The decoder checks every field against the size; what it reads, the copy below may read.
    std::optional<D3DX::DecodedImage> picture = D3DX::DecodeBmp(bytes, size);
    if (!picture || maxTextureWidth < 2 || maxTextureHeight < 2)
        return std::nullopt;
    int bits = Read<std::uint16_t>(bytes, 28);
    // Reads the info-header size, the compression field and the bit depth. Only a plain
    // uncompressed header with at least 8 bits per pixel is copied as stored.
    bool copyable = Read<std::uint32_t>(bytes, 14) == kInfoHeader && Read<std::uint32_t>(bytes, 30) == 0 && bits >= 8;
    std::vector<std::uint8_t> converted;
    if (!copyable) {
        converted = As24Bit(*picture);
        bytes = converted.data();
        size = converted.size();
        bits = 24;
    }

    std::int32_t storedHeight = Read<std::int32_t>(bytes, 22);
    bool topDown = storedHeight < 0;
    SpriteTiling tiling;
    tiling.width = picture->width;
    tiling.height = picture->height;
    std::uint32_t coloursUsed = Read<std::uint32_t>(bytes, 46);
    // Only 8-bit images carry a palette: four bytes per colour used, or all 256 when the count is
    // 0 or too big.
    std::size_t paletteBytes = bits == 8 ? 4 * (coloursUsed != 0 && coloursUsed <= 256 ? coloursUsed : 256) : 0;
    std::size_t sourceStride = RowBytes(tiling.width, bits);
    std::size_t pixelOffset = Read<std::uint32_t>(bytes, 10);
    int bytesPerPixel = bits / 8;

    // Tiles are square, taking the larger side needed on either axis.
    int side = std::max(AxisSide(tiling.width, maxTextureWidth), AxisSide(tiling.height, maxTextureHeight));
    int columns = AxisCount(tiling.width, maxTextureWidth);
    int rows = AxisCount(tiling.height, maxTextureHeight);
    std::size_t tileStride = RowBytes(side, bits);
    // Everything before the pixels (both headers and any palette) is copied into each tile as it
    // is.
    std::size_t tileOffset = kHeaders + paletteBytes;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            SpriteTile tile;
            tile.side = side;
            tile.x0 = c * side;
            tile.y0 = r * side;
            tile.x1 = std::min(tiling.width, (c + 1) * side);
            tile.y1 = std::min(tiling.height, (r + 1) * side);
            std::vector<std::uint8_t>& out = tile.image;
            out.assign(tileOffset + tileStride * side, 0);
            std::memcpy(out.data(), bytes, tileOffset);
            Write<std::uint32_t>(out.data(), 2, static_cast<std::uint32_t>(out.size()));
            Write<std::uint32_t>(out.data(), 10, static_cast<std::uint32_t>(tileOffset));
            Write<std::int32_t>(out.data(), 18, side);
            // Keeps the source's row order, so the tile is top-down exactly when the source is.
            Write<std::int32_t>(out.data(), 22, topDown ? -side : side);
            Write<std::uint32_t>(out.data(), 34, static_cast<std::uint32_t>(tileStride * side));
            // Only 24-bit tiles fill their unused area with the colour key. Tiles of other depths
            // stay zero there.
            if (bits == 24)
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) {
                        std::uint8_t* p = out.data() + tileOffset + static_cast<std::size_t>(y) * tileStride + 3 * static_cast<std::size_t>(x);
                        p[0] = static_cast<std::uint8_t>(colourKey);
                        p[1] = static_cast<std::uint8_t>(colourKey >> 8);
                        p[2] = static_cast<std::uint8_t>(colourKey >> 16);
                    }
            // Picture rows, not memory rows: a bottom-up picture's top row is stored last.
            for (int y = tile.y0; y < tile.y1; ++y) {
                // Picture row y is found in the source and placed in the tile by the same rule.
                // For example, a bottom-up picture 100 high in a side-128 tile puts its row 0 from
                // source row 99 into tile row 127.
                std::size_t sourceRow = topDown ? static_cast<std::size_t>(y) : static_cast<std::size_t>(tiling.height - 1 - y);
                int tileY = y - tile.y0;
                std::size_t targetRow = topDown ? static_cast<std::size_t>(tileY) : static_cast<std::size_t>(side - 1 - tileY);
                std::memcpy(out.data() + tileOffset + targetRow * tileStride,
                            bytes + pixelOffset + sourceRow * sourceStride + static_cast<std::size_t>(tile.x0) * bytesPerPixel,
                            static_cast<std::size_t>(tile.x1 - tile.x0) * bytesPerPixel);
            }
            // Tiles are stored row by row, left to right within each row.
            tiling.tiles.push_back(std::move(tile));
        }
    return tiling;
}

} // namespace DX8
