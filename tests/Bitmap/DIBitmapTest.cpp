/*
 * Tests of Bitmap::CDIBitmap, which keeps a picture as a whole BMP file image: a 14-byte file
 * header, a 40-byte info header, any palette, then the pixels. SetImage builds that image from a
 * BITMAPINFO and optional pixel bytes. Create makes a section at a memory context's depth, or at a
 * given bit count, and UpdateImage copies the section's pixels into the file image. Clear empties
 * the bitmap. The offsets read back are those of that layout: 2 for the total size, 10 for the
 * pixel offset and 54 for the first pixel when there is no palette.
 */
#include "Bitmap/DIBitmap.h"
#include "Bitmap/MemoryDC.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Win32;

namespace {

TEST(DIBitmap, SetImageLaysOutAWholeBmpFile)
{
    BITMAPINFO info{};
    // Width 3, height -2 (top-down), 24 bits: each row of 9 bytes is padded to 12, so two rows
    // take 24 bytes.
    info.bmiHeader = {40, 3, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const std::uint8_t pixels[24] = {1, 2, 3};
    Bitmap::CDIBitmap bitmap;
    bitmap.SetImage(&info, pixels, sizeof pixels);
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2); // top-down, still positive
    EXPECT_EQ(bitmap.GetImageSize(), 24u);
    // 14 bytes of file header plus 40 of info header; a 24-bit picture carries no palette.
    ASSERT_EQ(bitmap.GetFileSize(), 54u + 24u);
    const std::uint8_t* file = bitmap.GetFileImage();
    EXPECT_EQ(file[0], 'B');
    DWORD total = 0;
    DWORD offset = 0;
    std::memcpy(&total, file + 2, 4);
    std::memcpy(&offset, file + 10, 4);
    EXPECT_EQ(total, 78u);
    EXPECT_EQ(offset, 54u);
    EXPECT_EQ(file[54], 1);
    EXPECT_EQ(file[56], 3);
}

TEST(DIBitmap, SetImageWithoutPixelsSizesThePictureAndKeepsThePalette)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD palette[2];
    } info{{40, 9, 2, 1, 4, BI_RGB, 0, 0, 0, 2, 0}, {{1, 2, 3, 0}, {4, 5, 6, 0}}};
    Bitmap::CDIBitmap bitmap;
    bitmap.SetImage(reinterpret_cast<const BITMAPINFO*>(&info), nullptr, 0);
    EXPECT_EQ(bitmap.GetImageSize(), 16u); // 36 bits a row: 8 bytes
    // Both headers, then two 4-byte palette entries, then the 16 pixel bytes.
    ASSERT_EQ(bitmap.GetFileSize(), 54u + 8u + 16u);
    // Entry 1 starts at 54 + 4, and its first byte is blue, 4.
    EXPECT_EQ(bitmap.GetFileImage()[54 + 4], 4);
}

TEST(DIBitmap, CreateTakesTheContextsDepthAndUpdateImageCopiesTheSection)
{
    CMemoryDC dc(1, 1);
    Bitmap::CDIBitmap bitmap;
    // With no bit count given, the section takes the context's depth, 32 here.
    ASSERT_TRUE(bitmap.Create(dc, 2, 2));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bitmap.GetInfo(), sizeof header);
    EXPECT_EQ(header.biBitCount, 32);
    // 2 x 2 pixels at 4 bytes each.
    EXPECT_EQ(bitmap.GetImageSize(), 16u);
    HGDIOBJ previous = dc.SelectObject(bitmap.GetHandle());
    dc.SetPixel(0, 1, RGB(10, 20, 30)); // bottom-up: the first stored row
    EXPECT_EQ(bitmap.UpdateImage(), 16u);
    const std::uint8_t* pixels = bitmap.GetFileImage() + 54;
    // Pixels are stored as blue, green, red, so blue 30 comes first and red 10 sits at offset 2.
    EXPECT_EQ(pixels[0], 30);
    EXPECT_EQ(pixels[2], 10);
    dc.SelectObject(previous);
    bitmap.Clear();
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetInfo(), nullptr);
    EXPECT_EQ(bitmap.GetHandle(), nullptr);
}

TEST(DIBitmap, IndexedSectionGetsAColourTable)
{
    CMemoryDC dc(1, 1);
    Bitmap::CDIBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(dc, 5, 1, 8));
    // 8 bits bring a 256-entry colour table; 5 one-byte pixels pad to an 8-byte row.
    EXPECT_EQ(bitmap.GetFileSize(), 54u + 256u * 4u + 8u);
}

} // namespace
