/*
 * Tests of CMemoryDC's BMP round trip. GetDIBImage writes the context's picture as a 24-bit
 * bottom-up BMP, with or without the 14-byte file header. ConstructFromImage reads such an image
 * back, palette images included, and resizes the context to it. It refuses images that are too
 * short or wider than 4096 pixels, and then leaves the old picture in place. ReadAt copies header
 * fields out with memcpy because they sit at offsets not aligned for their types.
 */
#include "Bitmap/MemoryDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Win32;

namespace {

template <typename T>
T ReadAt(const std::uint8_t* bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

TEST(MemoryDC, GetDIBImageWritesA24BitBottomUpFile)
{
    CMemoryDC dc(3, 2);
    dc.SetPixel(0, 0, RGB(1, 2, 3));
    dc.SetPixel(2, 1, RGB(4, 5, 6));
    std::size_t size = 0;
    auto image = dc.GetDIBImage(size, true);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(size, 54u + 24u); // rows of 9 bytes padded to 12
    const std::uint8_t* p = image.get();
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    // Offset 10 holds the pixel offset, 14 the info header size, 18 the width, 22 a positive
    // height (bottom-up) and 28 the bit count.
    EXPECT_EQ(ReadAt<DWORD>(p, 10), 54u);
    EXPECT_EQ(ReadAt<DWORD>(p, 14), 40u);
    EXPECT_EQ(ReadAt<LONG>(p, 18), 3);
    EXPECT_EQ(ReadAt<LONG>(p, 22), 2);
    EXPECT_EQ(ReadAt<WORD>(p, 28), 24);
    // Bottom row first: (4,5,6) at x 2 of the first stored row, (1,2,3) at x 0 of the second.
    EXPECT_EQ(p[54 + 6], 6);
    // x 2 of the first stored row starts at byte 6: blue 6 first, red 4 at byte 8.
    EXPECT_EQ(p[54 + 8], 4);
    // The second stored row starts at byte 12, the padded row length.
    EXPECT_EQ(p[54 + 12], 3);
    EXPECT_EQ(p[54 + 14], 1);

    std::size_t bare = 0;
    auto withoutFileHeader = dc.GetDIBImage(bare, false);
    // Without the file header, the same bytes follow from offset 14 on.
    ASSERT_EQ(bare, 40u + 24u);
    EXPECT_EQ(std::memcmp(withoutFileHeader.get(), p + 14, bare), 0);
}

TEST(MemoryDC, ConstructFromImageTakesTheImagesPicture)
{
    CMemoryDC source(3, 2);
    source.SetPixel(1, 0, RGB(200, 100, 50));
    std::size_t size = 0;
    auto image = source.GetDIBImage(size, true);

    CMemoryDC copy(1, 1);
    ASSERT_TRUE(copy.ConstructFromImage(image.get(), size, true));
    EXPECT_EQ(copy.GetPixel(1, 0), RGB(200, 100, 50));
    EXPECT_EQ(copy.GetPixel(2, 1), RGB(0, 0, 0));
    // x 3 lies outside the 3-wide picture, so the context took the image's size and did not keep
    // its own 1 x 1.
    EXPECT_EQ(copy.GetPixel(3, 0), CLR_INVALID);
    ASSERT_TRUE(copy.ConstructFromImage(image.get() + 14, size - 14, false));
    EXPECT_EQ(copy.GetPixel(1, 0), RGB(200, 100, 50));
}

TEST(MemoryDC, ConstructFromImageReadsAPaletteAsAPalette)
{
    // 2x1, 8 bits, two palette entries: index 1 is green.
    std::vector<std::uint8_t> image(54 + 8 + 4, 0);
    // The pixels start at 62, which is 54 plus two 4-byte palette entries.
    BITMAPFILEHEADER file{BMP_SIGNATURE, static_cast<DWORD>(image.size()), 0, 0, 62};
    BITMAPINFOHEADER header{40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    std::memcpy(image.data(), &file, sizeof file);
    std::memcpy(image.data() + 14, &header, sizeof header);
    // Entries are blue, green, red, reserved, and entry 1 starts at 58.
    image[54 + 4 + 1] = 255; // entry 1: blue 0, green 255
    // The two pixel indices, 1 (green) and then 0 (entry 0, black), followed by two padding bytes.
    image[62] = 1;
    image[63] = 0;
    CMemoryDC dc(1, 1);
    ASSERT_TRUE(dc.ConstructFromImage(image.data(), image.size(), true));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 0));
}

TEST(MemoryDC, ConstructFromImageRefusesShortImages)
{
    CMemoryDC source(4, 4);
    std::size_t size = 0;
    auto image = source.GetDIBImage(size, true);
    CMemoryDC dc(2, 2);
    dc.SetPixel(0, 0, RGB(9, 9, 9));
    // The cuts are empty, inside the info header, headers with no pixels, and one byte short. Each
    // fails and leaves the 9,9,9 pixel untouched.
    for (std::size_t cut : {std::size_t{0}, std::size_t{20}, std::size_t{54}, size - 1})
        EXPECT_FALSE(dc.ConstructFromImage(image.get(), cut, true)) << cut;
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(9, 9, 9));
}

TEST(MemoryDC, ConstructFromImageRefusesPicturesBeyond4096PixelsASide)
{
    CMemoryDC source(4096, 1);
    std::size_t size = 0;
    auto image = source.GetDIBImage(size, true);
    CMemoryDC dc(2, 2);
    EXPECT_TRUE(dc.ConstructFromImage(image.get(), size, true));
    // One pixel wider, with the pixels to match: 24-bit rows of 4097 pixels.
    std::vector<std::uint8_t> wider(54 + 4097 * 3 + 1, 0);
    std::memcpy(wider.data(), image.get(), 54);
    std::int32_t width = 4097;
    // Only the width field at 18 changes. 4097 x 3 = 12291 bytes pad to 12292, hence the extra
    // byte.
    std::memcpy(wider.data() + 18, &width, 4);
    EXPECT_FALSE(dc.ConstructFromImage(wider.data(), wider.size(), true));
}

} // namespace
