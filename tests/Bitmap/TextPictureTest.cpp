// Text painted with GDI into a memory context, handed on as an image and shown as a
// sprite: the path every view's text takes.
#include "Bitmap/MemoryDC.h"
#include "DX8/Sprite.h"
#include "DX8/Texture.h"

#include "DX8/DeviceFixture.h"

#include <memory>

namespace {

using namespace Win32;

TEST_F(NullWrapperTest, TextPaintedInAMemoryContextReachesTheSpritesTexture)
{
    CMemoryDC dc(64, 32);
    RECT all{0, 0, 64, 32};
    // A white background, so the text is the only dark part and the background can be keyed out.
    dc.FillSolidRect(all, RGB(255, 255, 255));
    HFONT font = CreateFontA(24, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                             ANTIALIASED_QUALITY, FF_MODERN, "ＭＳ ゴシック");
    ASSERT_NE(font, nullptr);
    HGDIOBJ previous = dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // Black text, centred in the 64 x 32 box on one line, with a transparent background.
    dc.DrawText("漢字", -1, &all, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc.SelectObject(previous);
    DeleteObject(font);

    // The darkest painted pixel, to find again in the texture.
    int darkX = 0;
    int darkY = 0;
    // The darkest pixel is found by its red value, and the assertion below needs it fully black.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (GetRValue(dc.GetPixel(x, y)) < GetRValue(dc.GetPixel(darkX, darkY))) {
                darkX = x;
                darkY = y;
            }
    ASSERT_EQ(dc.GetPixel(darkX, darkY), RGB(0, 0, 0));

    std::size_t size = 0;
    // The whole BMP, file header included, goes to CreateSpriteFromDIB with the key colour
    // 0xFFFFFFFF.
    auto image = dc.GetDIBImage(size, true);
    ASSERT_NE(image, nullptr);
    std::unique_ptr<DX8::CSprite> sprite(
        wrapper->CreateSpriteFromDIB(image.get(), static_cast<std::uint32_t>(size), 0xFFFFFFFF));
    ASSERT_EQ(sprite->GetTileCount(), 1);
    IDirect3DTexture8* texture = sprite->GetTileTexture(0)->GetTexture();
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Pitch is in bytes; dividing by 4 gives the number of 32-bit texels per row.
    auto texel = [&](int x, int y) {
        return static_cast<const std::uint32_t*>(locked.pBits)[static_cast<std::size_t>(y) * (locked.Pitch / 4) + x];
    };
    // The text texel is opaque black (alpha FF), while the white corners become 0.
    EXPECT_EQ(texel(darkX, darkY), 0xFF000000u);
    EXPECT_EQ(texel(0, 0), 0u) << "the white background is the key";
    EXPECT_EQ(texel(63, 31), 0u);
    texture->UnlockRect(0);
}

} // namespace
