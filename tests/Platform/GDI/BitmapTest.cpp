/*
 * Tests for the GDI layer: row padding of device-independent bitmaps, DIB transfer into and out of
 * memory bitmaps in every supported depth and row order, pixel bounds, selection rules, pen and
 * brush use, DIB sections, block copies, icon bitmap copies and MulDiv rounding. Dib builds a
 * header plus pixel buffer, and QuadrantPicture paints a known 2x2 picture into it. The
 * MemoryBitmap fixture selects a 4x3 bitmap into a memory DC in SetUp and must restore the old
 * object before deleting it in TearDown.
 */
#include "Platform/GDI/DC.h"
#include "Platform/GDI/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Win32;

namespace {

struct StrideCase {
    LONG width;
    int bits;
    LONG bytes;
};

TEST(DibRowBytes, PadsEveryDepthToWholeWords)
{
    // Rows round up to whole 32-bit words: 33 pixels at 1 bit is 33 bits, which pads to 64 bits,
    // which is 8 bytes. 5 pixels at 24 bits is 120 bits, which pads to 128 bits, which is 16
    // bytes.
    const StrideCase cases[] = {
        {1, 24, 4}, {2, 24, 8}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16}, {3, 32, 12},
        {9, 4, 8},  {33, 1, 8}, {8, 1, 4},   {5, 8, 8},   {3, 16, 8},
    };
    for (const StrideCase& c : cases)
        EXPECT_EQ(DibRowBytes(c.width, c.bits), c.bytes) << c.width << "x" << c.bits;
}

// A BITMAPINFO with room for a palette or masks, and pixel rows, built by a test.
struct Dib {
    // Room for the header plus 256 four-byte entries, enough for a full 8-bit palette or three
    // 16-bit masks.
    std::vector<std::uint8_t> info = std::vector<std::uint8_t>(sizeof(BITMAPINFOHEADER) + 256 * 4);
    std::vector<std::uint8_t> pixels;
    BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
    RGBQUAD* Palette() { return reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)); }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }

    Dib(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB)
    {
        // 40 is the header size. A negative height marks a top-down bitmap, and the pixel buffer
        // is sized with its absolute value.
        Header() = {40, width, height, 1, bits, compression, 0, 0, 0, 0, 0};
        pixels.assign(static_cast<std::size_t>(DibRowBytes(width, bits) * (height < 0 ? -height : height)), 0);
    }
    // Memory row of picture row y.
    std::uint8_t* Row(int y)
    {
        LONG height = Header().biHeight;
        // A bottom-up bitmap stores picture row 0 last: with height 2, y 0 lands in memory row 1.
        int memoryRow = height < 0 ? y : height - 1 - y;
        return pixels.data() + DibRowBytes(Header().biWidth, Header().biBitCount) * memoryRow;
    }
};

// Paints a 2x2 picture (red, green / blue, white) in the given depth and row order.
Dib QuadrantPicture(WORD bits, bool topDown)
{
    const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    // 16 bits uses BI_BITFIELDS, with 5-6-5 masks stored where the palette would be.
    Dib dib(2, topDown ? -2 : 2, bits, bits == 16 ? BI_BITFIELDS : BI_RGB);
    if (bits <= 8)
        for (int i = 0; i < 4; ++i)
            dib.Palette()[i] = {GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
    if (bits == 16) {
        DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(dib.Palette(), masks, sizeof masks);
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            int i = y * 2 + x;
            COLORREF c = colours[i];
            std::uint8_t* row = dib.Row(y);
            switch (bits) {
            case 4:
                // Two pixels per byte, left pixel in the high nibble. OR works because the buffer
                // starts zeroed.
                row[0] |= static_cast<std::uint8_t>(i << (x == 0 ? 4 : 0));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(i);
                break;
            case 16: {
                // Keeps the top 5, 6 and 5 bits, so red 255 becomes 0xF800 and white becomes
                // 0xFFFF.
                std::uint16_t v = static_cast<std::uint16_t>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) |
                                                             (GetBValue(c) >> 3));
                std::memcpy(row + x * 2, &v, 2);
                break;
            }
            default: {
                // 24- and 32-bit pixels are stored blue first; at 32 bits the fourth byte stays
                // zero.
                std::uint8_t* p = row + x * (bits / 8);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
            }
        }
    return dib;
}

class MemoryBitmap : public ::testing::Test {
protected:
    void SetUp() override
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(GetDC(nullptr), 4, 3);
        // The old object is kept because a bitmap cannot be deleted while it is selected, as a
        // later test checks.
        previous_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override
    {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

TEST_F(MemoryBitmap, SetDIBitsReadsEveryDepthInEitherRowOrder)
{
    for (WORD bits : {4, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            Dib dib = QuadrantPicture(bits, topDown);
            // SetDIBits returns the number of rows copied. Whatever the row order, the quadrants
            // must land at the same picture positions.
            ASSERT_EQ(SetDIBits(dc_, bitmap_, 0, 2, dib.pixels.data(), dib.Info(), DIB_RGB_COLORS), 2);
            SCOPED_TRACE(::testing::Message() << bits << " bits, top-down " << topDown);
            EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(255, 0, 0));
            EXPECT_EQ(GetPixel(dc_, 1, 0), RGB(0, 255, 0));
            EXPECT_EQ(GetPixel(dc_, 0, 1), RGB(0, 0, 255));
            EXPECT_EQ(GetPixel(dc_, 1, 1), RGB(255, 255, 255));
        }
}

TEST_F(MemoryBitmap, GetDIBitsWritesBottomUp24BitRows)
{
    SetPixel(dc_, 0, 0, RGB(1, 2, 3));
    SetPixel(dc_, 3, 2, RGB(4, 5, 6));
    BITMAPINFO info{};
    info.bmiHeader = {40, 4, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Each 4-pixel 24-bit row is exactly 12 bytes. The 0xEE fill shows which bytes were written.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(DibRowBytes(4, 24) * 3), 0xEE);
    ASSERT_EQ(GetDIBits(dc_, bitmap_, 0, 3, rows.data(), &info, DIB_RGB_COLORS), 3);
    // Bottom row first: picture row 2 holds (4,5,6) at x 3.
    EXPECT_EQ(rows[9], 6);
    EXPECT_EQ(rows[10], 5);
    EXPECT_EQ(rows[11], 4);
    std::size_t top = 2 * 12;
    EXPECT_EQ(rows[top + 0], 3);
    EXPECT_EQ(rows[top + 1], 2);
    EXPECT_EQ(rows[top + 2], 1);
}

TEST_F(MemoryBitmap, PixelsOutsideTheBitmapAreInvalid)
{
    // The bitmap is 4 wide and 3 tall, so x 4, x -1 and y 3 all fall outside it.
    EXPECT_EQ(SetPixel(dc_, 4, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc_, -1, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc_, 0, 3), CLR_INVALID);
    // The screen DC has no readable pixels here.
    EXPECT_EQ(GetPixel(GetDC(nullptr), 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc_, 3, 2, RGB(9, 8, 7)), RGB(9, 8, 7));
}

TEST_F(MemoryBitmap, SelectedBitmapCannotBeDeletedOrSharedBetweenContexts)
{
    // Deletion fails while the bitmap is selected in dc_, and the same bitmap cannot be selected
    // into a second context.
    EXPECT_EQ(DeleteObject(bitmap_), 0);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bitmap_), nullptr);
    DeleteDC(other);
}

TEST_F(MemoryBitmap, RectangleFramesWithThePenAndFillsWithTheBrush)
{
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc_, brush);
    HGDIOBJ oldPen = SelectObject(dc_, pen);
    // The rectangle covers the whole bitmap: the pen draws the border pixels and the brush fills
    // the inside.
    Rectangle(dc_, 0, 0, 4, 3);
    EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 3, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 1, 1), RGB(0, 0, 255));
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

TEST(DibSection, KeepsDepthAndRowOrderAndExposesItsPixels)
{
    // A 3-pixel 24-bit row is 9 bytes padded to 12, and the negative height makes it top-down.
    Dib dib(3, -2, 24);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, dib.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ previous = dc.SelectObject(section);
    dc.SetPixel(2, 0, RGB(10, 20, 30));
    auto* p = static_cast<std::uint8_t*>(bits);
    // Pixel x 2 starts at byte 6, blue first.
    EXPECT_EQ(p[6], 30); // top-down: the first memory row is the top
    EXPECT_EQ(p[8], 10);
    BITMAP description{};
    ASSERT_EQ(GetObjectA(section, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.bmWidth, 3);
    // The height reads back positive even though the header gave -2.
    EXPECT_EQ(description.bmHeight, 2);
    EXPECT_EQ(description.bmBitsPixel, 24);
    EXPECT_EQ(description.bmWidthBytes, 12);
    EXPECT_EQ(description.bmBits, bits);
    dc.SelectObject(previous);
    DeleteObject(section);
}

TEST(DibSection, RefusesHeadersItCannotRead)
{
    // A compression code of 1 is BI_RLE8 in the Win32 headers.
    Dib compressed(2, 2, 8, 1); // run-length coded
    Dib noWidth(0, 2, 24);
    Dib oddDepth(2, 2, 7);
    for (Dib* dib : {&compressed, &noWidth, &oddDepth})
        EXPECT_EQ(CreateDIBSection(nullptr, dib->Info(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(BitBlt, CopiesABlockBetweenContexts)
{
    CDC source;
    CDC target;
    source.CreateCompatibleDC(nullptr);
    target.CreateCompatibleDC(nullptr);
    HBITMAP a = CreateCompatibleBitmap(nullptr, 2, 2);
    HBITMAP b = CreateCompatibleBitmap(nullptr, 3, 3);
    HGDIOBJ oldA = source.SelectObject(a);
    HGDIOBJ oldB = target.SelectObject(b);
    source.SetPixel(1, 1, RGB(7, 7, 7));
    // Copies the source's 2x2 block from (0,0) to (1,1), so source pixel (1,1) lands at (2,2). The
    // unset source pixel (0,0) shows black at (1,1).
    EXPECT_TRUE(target.BitBlt(1, 1, 2, 2, &source, 0, 0, SRCCOPY));
    EXPECT_EQ(target.GetPixel(2, 2), RGB(7, 7, 7));
    EXPECT_EQ(target.GetPixel(1, 1), RGB(0, 0, 0));
    source.SelectObject(oldA);
    target.SelectObject(oldB);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(Icon, HandsOutCopiesOfItsBitmaps)
{
    // CreateBitmap rows align to 16 bits, so each 2-pixel row takes 2 bytes. 0x80 sets only the
    // left pixel of the top row.
    const std::uint8_t mask[4] = {0x80, 0, 0, 0}; // 1-bit rows padded to 16 bits
    HBITMAP maskBitmap = CreateBitmap(2, 2, 1, 1, mask);
    HBITMAP colour = CreateCompatibleBitmap(nullptr, 2, 2);
    // The fields are fIcon, the two hotspot coordinates, the mask and the colour bitmap.
    ICONINFO info{1, 0, 0, maskBitmap, colour};
    HICON icon = CreateIconIndirect(&info);
    // The bitmaps are deleted before the icon is used, so the icon must hold its own copies.
    DeleteObject(maskBitmap);
    DeleteObject(colour);
    ASSERT_NE(icon, nullptr);

    ICONINFO copy{};
    ASSERT_TRUE(GetIconInfo(icon, &copy));
    BITMAP description{};
    GetObjectA(copy.hbmMask, sizeof description, &description);
    EXPECT_EQ(description.bmWidth, 2);
    EXPECT_EQ(description.bmBitsPixel, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, copy.hbmMask);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    SelectObject(dc, previous);
    DeleteDC(dc);
    // GetIconInfo hands out fresh bitmaps that the caller deletes.
    DeleteObject(copy.hbmMask);
    DeleteObject(copy.hbmColor);
    DestroyIcon(icon);
}

TEST(MulDiv, RoundsHalfAwayFromZero)
{
    // 10 * 96 / 72 is 13.33, which rounds to 13. 3 / 2 is 1.5, which rounds away from zero to 2,
    // or to -2 when either sign is negative.
    EXPECT_EQ(MulDiv(10, 96, 72), 13);
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(3, -1, 2), -2);
    // A zero divisor yields -1.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

} // namespace
