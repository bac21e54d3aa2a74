/*
 * Tests how the device wrapper turns a Windows icon into a cursor image on the null device. Colour
 * icons take their pixels from the colour bitmap, with masked pixels cleared. Monochrome icons are
 * read from a mask of twice the height. Failures come back as result codes with nothing left
 * allocated, and the null device's hooks expose the pixels, hot spot and live resource count.
 */
#include "DeviceFixture.h"
#include "Platform/GDI/Gdi.h"

namespace {

class CursorTest : public NullWrapperTest {
protected:
    // An icon from its bitmaps; the bitmaps are copied into the icon and deleted here.
    static Win32::HICON Icon(Win32::HBITMAP mask, Win32::HBITMAP color, Win32::DWORD hotX, Win32::DWORD hotY)
    {
        // The leading 1 marks an icon rather than a cursor.
        Win32::ICONINFO info{1, hotX, hotY, mask, color};
        Win32::HICON icon = Win32::CreateIconIndirect(&info);
        Win32::DeleteObject(mask);
        Win32::DeleteObject(color);
        return icon;
    }
};

TEST_F(CursorTest, ColourIconGivesOpaqueColoursWithMaskedPixelsClearTopRowFirst)
{
    const std::uint32_t colors[4] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    // Only the second pixel, top row right, has mask bits, so it alone comes back as 0; the others
    // gain an alpha of 0xFF.
    const std::uint32_t masks[4] = {0, 0x00FFFFFF, 0, 0};
    Win32::HICON icon = Icon(Win32::CreateBitmap(2, 2, 1, 32, masks), Win32::CreateBitmap(2, 2, 1, 32, colors), 1, 0);
    ASSERT_EQ(D3D_OK, wrapper->SetCursorFromIcon(icon));
    EXPECT_EQ((std::vector<std::uint32_t>{0xFF112233, 0, 0xFF778899, 0xFFAABBCC}), Hooks()->CursorImage());
    EXPECT_EQ(1u, Hooks()->CursorHotSpotX());
    EXPECT_EQ(0u, Hooks()->CursorHotSpotY());
    Win32::DestroyIcon(icon);
}

TEST_F(CursorTest, MonochromeIconTakesItsColourFromTheSecondMaskHalf)
{
    // Rows of 2 pixels, padded to 16 bits; the leftmost pixel is the high bit.
    const std::uint8_t mask[8] = {0x40, 0, 0x00, 0, 0x80, 0, 0x40, 0};
    // Height 4 for a 2 by 2 image: rows 0 and 1 are the AND half, rows 2 and 3 the colour half.
    // Pixel (0,0) has AND 0 and XOR 1, so it is white; (1,0) has AND 1, so it is clear; (0,1) has
    // both 0, so it is black; (1,1) has XOR 1, so it is white.
    Win32::HICON icon = Icon(Win32::CreateBitmap(2, 4, 1, 1, mask), nullptr, 0, 1);
    ASSERT_EQ(D3D_OK, wrapper->SetCursorFromIcon(icon));
    EXPECT_EQ((std::vector<std::uint32_t>{0xFFFFFFFF, 0, 0xFF000000, 0xFFFFFFFF}), Hooks()->CursorImage());
    EXPECT_EQ(1u, Hooks()->CursorHotSpotY());
    Win32::DestroyIcon(icon);
}

TEST_F(CursorTest, FailuresComeBackAsResultsAndFreeEverything)
{
    EXPECT_EQ(Com::E_FAIL, wrapper->SetCursorFromIcon(nullptr));
    const std::uint32_t pixels[4] = {};
    Win32::HICON icon = Icon(Win32::CreateBitmap(2, 2, 1, 32, pixels), Win32::CreateBitmap(2, 2, 1, 32, pixels), 0, 0);
    // The forced surface failure must come back unchanged and leave no cursor image and no live
    // resource.
    Hooks()->FailCall(D3D8::CDevice::Call::CreateImageSurface, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, wrapper->SetCursorFromIcon(icon));
    EXPECT_TRUE(Hooks()->CursorImage().empty());
    EXPECT_EQ(0, Hooks()->LiveResources());
    Win32::DestroyIcon(icon);
}

} // namespace
