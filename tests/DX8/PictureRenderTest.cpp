// Pixel probes of sprites and the texture font on the offscreen OpenGL device.
#include "DX8/Direct3DDevice.h"
#include "DX8/Sprite.h"
#include "DX8/TextureFont.h"
#include "Platform/D3D8/Device.h"

#include "BmpFixture.h"
#include "DeviceFixture.h"
#include "support/GLTest.h"

#include <memory>

namespace {

// These are opaque backgrounds in ARGB order; any pixel a draw does not cover must read back as
// one of them.
constexpr D3DCOLOR Grey = 0xFF404040;
constexpr D3DCOLOR Green = 0xFF00FF00;

// Drives a real offscreen OpenGL device. Each test calls Start once, then brackets its draws with
// Begin and Finish.
class PictureRenderTest : public ::testing::Test {
protected:
    // maxTexture: a smaller largest texture than the driver's, 0 for the driver's own.
    void Start(std::uint32_t maxTexture = 0)
    {
        ASSERT_TRUE(gl.Ok());
        // 0 keeps the driver's own limit. A lower limit is set before the wrapper is made.
        if (maxTexture)
            gl.Hooks()->SetMaxTextureSize(maxTexture);
        wrapper = std::make_unique<DX8::CDirect3DDevice>(gl.Direct3D(), gl.Device(), &handler);
    }
    void Begin(D3DCOLOR background)
    {
        // Colour and depth are cleared each time. Lighting is off so vertex colours reach the
        // picture without lighting.
        gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        gl.Device()->SetRenderState(D3DRS_LIGHTING, 0);
        gl.Device()->BeginScene();
    }
    Frame Finish()
    {
        gl.Device()->EndScene();
        // The scene is ended before the read-back, so the frame holds everything drawn since
        // Begin.
        return gl.ReadBack();
    }
    DX8::CSprite* Sprite(const std::vector<std::uint8_t>& image, D3DCOLOR key)
    {
        return wrapper->CreateSpriteFromDIB(image.data(), static_cast<std::uint32_t>(image.size()), key);
    }

    OffscreenDevice gl;
    RecordingHandler handler;
    std::unique_ptr<DX8::CDirect3DDevice> wrapper;
};

// Quadrants red, green / blue, white; a black marker at the top-left pixel and two
// marked columns either side of x = 256.
std::uint32_t Marked(int x, int y)
{
    // Earlier rules win, so the marker and the two columns override the quadrant colours.
    if (x == 0 && y == 0)
        return 0x000000;
    // Columns 255 and 256 are the last of the first 256-wide tile and the first of the second.
    if (x == 255)
        return 0xFF00FF;
    if (x == 256)
        return 0x00FFFF;
    if (y < 100)
        return x < 150 ? 0xFF0000 : 0x00FF00;
    return x < 150 ? 0x0000FF : 0xFFFFFF;
}

TEST_F(PictureRenderTest, SpriteTilesMeetAtTheTextureSeam)
{
    // With a 256 maximum the 300-wide picture needs two tiles. The probes at x 255 and 256 show
    // the tiles meet with no gap or shift. x 300 and row 200 lie past the picture and show the
    // background.
    Start(256);
    std::unique_ptr<DX8::CSprite> sprite(Sprite(MakeBmp(300, 200, 24, Marked), 0));
    ASSERT_EQ(sprite->GetTileCount(), 2);
    Begin(Grey);
    sprite->Draw(0, 0);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 0, 0, 0x000000));
    EXPECT_TRUE(PixelNear(frame, 1, 0, 0xFF0000));
    EXPECT_TRUE(PixelNear(frame, 254, 0, 0x00FF00));
    EXPECT_TRUE(PixelNear(frame, 255, 0, 0xFF00FF));
    EXPECT_TRUE(PixelNear(frame, 256, 0, 0x00FFFF));
    EXPECT_TRUE(PixelNear(frame, 257, 0, 0x00FF00));
    EXPECT_TRUE(PixelNear(frame, 299, 0, 0x00FF00));
    EXPECT_TRUE(PixelNear(frame, 300, 0, Grey));
    EXPECT_TRUE(PixelNear(frame, 0, 199, 0x0000FF));
    EXPECT_TRUE(PixelNear(frame, 255, 199, 0xFF00FF));
    EXPECT_TRUE(PixelNear(frame, 299, 199, 0xFFFFFF));
    EXPECT_TRUE(PixelNear(frame, 10, 200, Grey));
}

TEST_F(PictureRenderTest, SpriteDrawsWhereItIsPut)
{
    Start();
    std::unique_ptr<DX8::CSprite> sprite(Sprite(SolidBmp(20, 10, 0xFFFFFF), 0));
    Begin(Grey);
    sprite->Draw(100, 50);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 100, 50, 0xFFFFFF));
    EXPECT_TRUE(PixelNear(frame, 119, 59, 0xFFFFFF));
    EXPECT_TRUE(PixelNear(frame, 99, 50, Grey));
    EXPECT_TRUE(PixelNear(frame, 120, 50, Grey));
    EXPECT_TRUE(PixelNear(frame, 100, 60, Grey));
}

TEST_F(PictureRenderTest, ColourKeyShowsThroughOnlyWhenBlending)
{
    Start();
    // A red frame around a blue centre; red is the key.
    auto picture = MakeBmp(8, 8, 24, [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6 ? 0x0000FFu : 0xFF0000u; });
    // The key 0xFFFF0000 is opaque red, which matches the frame colour.
    std::unique_ptr<DX8::CSprite> sprite(Sprite(picture, 0xFFFF0000));
    struct Case {
        float alpha;
        std::uint32_t keyed;
        std::uint32_t centre;
    };
    // 0.99 blends, so keyed texels vanish; 1.0 does not blend and they draw black.
    for (Case c : {Case{0.99f, 0x00FF00, 0x0202FC}, Case{1.0f, 0x000000, 0x0000FF}, Case{0.5f, 0x00FF00, 0x007F80}}) {
        sprite->SetAlpha(c.alpha);
        Begin(Green);
        // As the views draw: texel alpha times vertex alpha.
        gl.Device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        gl.Device()->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        sprite->Draw(0, 0);
        Frame frame = Finish();
        // Each channel may differ by up to 3 to allow for rounding in the blend.
        EXPECT_TRUE(PixelNear(frame, 0, 0, c.keyed, 3)) << c.alpha;
        EXPECT_TRUE(PixelNear(frame, 3, 3, c.centre, 3)) << c.alpha;
    }
}

TEST_F(PictureRenderTest, TextureFontLightsPixelsOnlyNearItsText)
{
    Start();
    CTextureFont font("Arial Black", 10, DX8::FONT_BOLD);
    // The font needs InitDeviceObjects and then RestoreDeviceObjects before it can draw; DeleteAll
    // at the end releases what they made.
    ASSERT_EQ(font.InitDeviceObjects(gl.Device()), Com::S_OK);
    ASSERT_EQ(font.RestoreDeviceObjects(), Com::S_OK);
    Begin(0xFF000000);
    font.DrawText(10, 10, 0xFFFFFFFF, "A");
    font.DrawText(10, 60, 0xFFFF0000, "A\nA");
    Frame frame = Finish();
    int lit = 0;
    int red = 0;
    int secondLine = 0;
    // Only the 60 × 120 top-left area is scanned, and a pixel whose RGB is zero counts as
    // background.
    for (std::uint32_t y = 0; y < 120; ++y)
        for (std::uint32_t x = 0; x < 60; ++x) {
            std::uint32_t p = frame.At(x, y) & 0xFFFFFF;
            if (p == 0)
                continue;
            // Rows above 40 hold only the white "A" drawn at (10, 10). Its ink must stay in a
            // 20-pixel box and have equal red and blue, which rules out any tint.
            if (y < 40) {
                ++lit;
                EXPECT_GE(x, 10u);
                EXPECT_LT(x, 30u);
                EXPECT_GE(y, 10u);
                EXPECT_LT(y, 30u);
                EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << "white text is grey, never coloured";
            } else {
                EXPECT_EQ(p & 0xFFFF, 0u) << "red text";
                ++red;
                // The red text starts at row 60, so ink at row 75 or lower belongs to the second
                // line after the line feed.
                secondLine += y >= 75;
            }
        }
    EXPECT_GT(lit, 20);
    EXPECT_GT(secondLine, 10) << "the line feed moves down";
    // The red count must exceed the second line's by more than 10, so the first red line must have
    // drawn as well.
    EXPECT_GT(red, secondLine + 10);
    font.DeleteAll();
}

} // namespace
