/*
 * Tests CutIntoTiles and TextureSide. CutIntoTiles splits a BMP file into square power-of-two
 * tiles no larger than a maximum, and each tile is itself a BMP that D3DX::DecodeBmp reads back.
 * The tests check tile counts, sides and edges, where pixels land and that padding takes the key
 * colour. They also check that palettes and row order survive, that low bit depths are widened to
 * 24 bits, that short files are refused, and how TextureSide rounds and clamps.
 */
#include "DX8/SpriteTiles.h"

#include "BmpFixture.h"

#include "Platform/D3DX/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

std::uint32_t Texel(const D3DX::DecodedImage& image, int x, int y)
{
    // The top byte is masked off so only RGB is compared.
    return image.texels[static_cast<std::size_t>(y) * image.width + x] & 0xFFFFFF;
}

// Quadrants red, green / blue, white, with a black marker at the top-left pixel.
std::uint32_t Quadrants(int x, int y)
{
    if (x == 0 && y == 0)
        return 0x000000;
    if (y < 100)
        return x < 150 ? 0xFF0000 : 0x00FF00;
    return x < 150 ? 0x0000FF : 0xFFFFFF;
}

TEST(SpriteTiles, WidePictureOverASmallMaximumMakesTwoTiles)
{
    std::vector<std::uint8_t> file = MakeBmp(300, 200, 24, Quadrants);
    // The maximum is 256 by 256. The RGB of the key 0xFFFF00FF fills any part of a tile the
    // picture does not cover.
    auto tiling = DX8::CutIntoTiles(file.data(), file.size(), 256, 256, 0xFFFF00FF);
    ASSERT_TRUE(tiling);
    EXPECT_EQ(tiling->width, 300);
    EXPECT_EQ(tiling->height, 200);
    ASSERT_EQ(tiling->tiles.size(), 2u);
    const DX8::SpriteTile& left = tiling->tiles[0];
    const DX8::SpriteTile& right = tiling->tiles[1];
    EXPECT_EQ(left.side, 256);
    EXPECT_EQ(left.x0, 0);
    // x1 is exclusive: the left tile covers columns 0 to 255 and the right one 256 to 299.
    EXPECT_EQ(left.x1, 256);
    EXPECT_EQ(right.x0, 256);
    EXPECT_EQ(right.x1, 300);
    EXPECT_EQ(right.y1, 200);

    auto a = D3DX::DecodeBmp(left.image.data(), left.image.size());
    auto b = D3DX::DecodeBmp(right.image.data(), right.image.size());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width, 256);
    EXPECT_EQ(a->height, 256);
    // The picture sits at the tile's top: its top-left marker, its bottom row at 199.
    EXPECT_EQ(Texel(*a, 0, 0), 0x000000u);
    EXPECT_EQ(Texel(*a, 1, 0), 0xFF0000u);
    EXPECT_EQ(Texel(*a, 255, 0), 0x00FF00u);
    EXPECT_EQ(Texel(*a, 0, 199), 0x0000FFu);
    EXPECT_EQ(Texel(*a, 0, 200), 0xFF00FFu); // padding takes the key colour
    EXPECT_EQ(Texel(*b, 0, 0), 0x00FF00u);
    // Column 43 of the right tile is picture column 299; column 44 is the first padding column.
    EXPECT_EQ(Texel(*b, 43, 199), 0xFFFFFFu);
    EXPECT_EQ(Texel(*b, 44, 0), 0xFF00FFu);
}

TEST(SpriteTiles, TileSidesFollowThePictureAndTheMaximum)
{
    struct Case {
        int width, height, maximum;
        std::size_t tiles;
        int side;
    };
    // 640 rounds up to a 1024 side under a 2048 maximum. A 1 × 1 picture still gets side 2. A
    // height of 600 over 256 needs 3 stacked tiles, and a 256 picture fits one tile exactly.
    const Case cases[] = {
        {640, 480, 2048, 1, 1024},
        {1, 1, 2048, 1, 2},
        {300, 200, 256, 2, 256},
        {100, 600, 256, 3, 256},
        {256, 256, 256, 1, 256},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = MakeBmp(c.width, c.height, 24, [](int, int) { return 0u; });
        auto tiling = DX8::CutIntoTiles(file.data(), file.size(), c.maximum, c.maximum, 0);
        ASSERT_TRUE(tiling) << c.width << "x" << c.height;
        EXPECT_EQ(tiling->tiles.size(), c.tiles) << c.width << "x" << c.height;
        EXPECT_EQ(tiling->tiles.front().side, c.side) << c.width << "x" << c.height;
    }
    EXPECT_EQ(DX8::TextureSide(0), 2);
    EXPECT_EQ(DX8::TextureSide(3), 4);
    EXPECT_EQ(DX8::TextureSide(256), 256);
}

TEST(SpriteTiles, PaletteAndRowOrderAreKept)
{
    // Each pixel is palette index 10 × y + x.
    std::vector<std::uint8_t> file = MakeBmp(3, 2, 8, [](int x, int y) { return static_cast<std::uint32_t>(10 * y + x); }, true);
    auto tiling = DX8::CutIntoTiles(file.data(), file.size(), 256, 256, 0);
    ASSERT_TRUE(tiling);
    const std::vector<std::uint8_t>& tile = tiling->tiles[0].image;
    std::int32_t height = 0;
    std::memcpy(&height, tile.data() + 22, 4);
    // The 3 × 2 picture is padded to a side of 4, and the negative height shows the rows stay
    // top-down.
    EXPECT_EQ(height, -4); // top-down stays top-down
    auto decoded = D3DX::DecodeBmp(tile.data(), tile.size());
    ASSERT_TRUE(decoded);
    // Index 12 decodes as 12 × 0x010101, so the index reaches the tile unchanged. The padding at
    // (3, 3) takes the key 0.
    EXPECT_EQ(Texel(*decoded, 2, 1), 12u * 0x010101u);
    EXPECT_EQ(Texel(*decoded, 3, 3), 0u);
}

TEST(SpriteTiles, PicturesBelow8BitsAreCutAs24Bit)
{
    // 4x1 at 4 bits: indices 0, 1, 0, 1 over a palette of black and red.
    std::vector<std::uint8_t> file(54 + 16 * 4 + 4, 0);
    file[0] = 'B';
    file[1] = 'M';
    // Standard BMP header fields: the pixel offset past the palette, a 40-byte info header, width
    // 4, a positive height of 1 (bottom-up), one plane, and 4 bits per pixel.
    PutBytes<std::uint32_t>(file, 10, 54 + 64);
    PutBytes<std::uint32_t>(file, 14, 40);
    PutBytes<std::int32_t>(file, 18, 4);
    PutBytes<std::int32_t>(file, 22, 1);
    PutBytes<std::uint16_t>(file, 26, 1);
    PutBytes<std::uint16_t>(file, 28, 4);
    // Offset 58 is palette entry 1; stored little-endian, 0xFF0000 gives blue and green 0 and red
    // 0xFF.
    PutBytes<std::uint32_t>(file, 58, 0xFF0000);
    // The bytes 0x01 0x01 hold the nibbles 0, 1, 0, 1, one per pixel, high nibble first.
    file[118] = 0x01;
    file[119] = 0x01;
    auto tiling = DX8::CutIntoTiles(file.data(), file.size(), 256, 256, 0);
    ASSERT_TRUE(tiling);
    std::uint16_t bits = 0;
    // Offset 28 of the tile's header is its bit count.
    std::memcpy(&bits, tiling->tiles[0].image.data() + 28, 2);
    EXPECT_EQ(bits, 24);
    auto decoded = D3DX::DecodeBmp(tiling->tiles[0].image.data(), tiling->tiles[0].image.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(Texel(*decoded, 0, 0), 0u);
    EXPECT_EQ(Texel(*decoded, 1, 0), 0xFF0000u);
    EXPECT_EQ(Texel(*decoded, 3, 0), 0xFF0000u);
}

TEST(SpriteTiles, ShortFilesAreRefused)
{
    std::vector<std::uint8_t> file = MakeBmp(5, 5, 24, [](int, int) { return 0u; });
    // The cuts are an empty file, one that stops mid-header, one with the headers only, and one a
    // single byte short of its pixels.
    for (std::size_t cut : {std::size_t{0}, std::size_t{25}, std::size_t{54}, file.size() - 1})
        EXPECT_FALSE(DX8::CutIntoTiles(file.data(), cut, 256, 256, 0)) << cut;
}

TEST(SpriteTiles, TextureSidesArePowersOfTwoAndStopAtTheLargestAnIntHolds)
{
    // Values up to 2 give 2, and others round up to the next power of two. Anything above 1 << 30
    // stops at 1 << 30, the largest power of two an int holds.
    const std::pair<int, int> cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048},
                                         {(1 << 30) + 1, 1 << 30}, {std::numeric_limits<int>::max(), 1 << 30}};
    for (auto [value, side] : cases)
        EXPECT_EQ(DX8::TextureSide(value), side) << value;
}

} // namespace
