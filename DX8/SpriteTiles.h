#pragma once
// A BMP picture cut into square power-of-two tiles no larger than the device's
// largest texture, each tile a BMP image of its own ready for a texture.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace DX8 {

// The next power of two, at least 2, not below value (2^30 at most).
int TextureSide(int value);

struct SpriteTile {
    int x0 = 0; // the part of the picture the tile shows
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    int side = 0;                    // the tile image is side x side
    std::vector<std::uint8_t> image; // a BMP file
};

struct SpriteTiling {
    int width = 0;
    int height = 0;
    std::vector<SpriteTile> tiles; // row by row from the top, left to right
};

// None when the bytes are not a BMP picture we can read whole. Pictures with colour
// masks, fewer than 8 bits a pixel or a longer header are cut as 24-bit pictures;
// the padding of 24-bit tiles takes the colour key's colour.
std::optional<SpriteTiling> CutIntoTiles(const void* image, std::size_t size, int maxTextureWidth,
                                         int maxTextureHeight, std::uint32_t colourKey);

} // namespace DX8
