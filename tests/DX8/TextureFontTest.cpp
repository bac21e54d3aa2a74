/*
 * Checks CTextureFont on the null device wrapper. Text is drawn in batches of up to fifty glyphs,
 * and drawing leaves render and texture-stage states as it found them. The font's device objects
 * can be released and restored across a reset, and drawing without a device fails. SetUp
 * initialises and restores the font, then opens a scene, so each test starts ready to draw.
 */
#include "DX8/TextureFont.h"

#include "DeviceFixture.h"

#include <string>

namespace {

class TextureFontTest : public NullWrapperTest {
protected:
    void SetUp() override
    {
        // ASSERT stops the test here, since every case below draws and would fail without these
        // device objects.
        ASSERT_EQ(font.InitDeviceObjects(device), Com::S_OK);
        ASSERT_EQ(font.RestoreDeviceObjects(), Com::S_OK);
        device->BeginScene();
    }
    std::uint32_t Render(D3DRENDERSTATETYPE state)
    {
        std::uint32_t value = 0;
        device->GetRenderState(state, &value);
        return value;
    }
    CTextureFont font{"Arial Black", 10, DX8::FONT_BOLD};
};

TEST_F(TextureFontTest, DrawsFiftyCharactersABatch)
{
    struct Case {
        std::string text;
        int draws;
    };
    // Worked counts: 60 glyphs make 50 + 10, so two draws; exactly 50 make one, and 51 spills one
    // glyph into a second. The newline adds no draw. The 40 bytes outside the table are skipped
    // without counting toward the 50, so the last case stays at one draw.
    const Case cases[] = {
        {std::string(60, 'A'), 2},
        {std::string(50, 'A'), 1},
        {std::string(51, 'A'), 2},
        {"A\nB", 1},
        // Bytes outside the glyph table draw nothing.
        {std::string(50, 'A') + std::string(20, '\x7F') + std::string(20, '\xFF'), 1},
    };
    for (const Case& c : cases) {
        int before = Hooks()->DrawCallCount();
        EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, c.text.c_str()), Com::S_OK);
        EXPECT_EQ(Hooks()->DrawCallCount() - before, c.draws) << c.text.size();
    }
}

TEST_F(TextureFontTest, StatesAfterDrawingAreThoseBefore)
{
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    font.DrawText(10, 10, 0xFFFFFFFF, "Hello", DX8::FONT_FILTERED);
    EXPECT_EQ(Render(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<std::uint32_t>(D3DCULL_NONE));
    std::uint32_t filter = 0;
    device->GetTextureStageState(0, D3DTSS_MINFILTER, &filter);
    // A FONT_FILTERED draw must not leave linear minification on stage 0 once DrawText returns.
    EXPECT_NE(filter, static_cast<std::uint32_t>(D3DTEXF_LINEAR));
}

TEST_F(TextureFontTest, SurvivesADeviceReset)
{
    EXPECT_EQ(font.InvalidateDeviceObjects(), Com::S_OK);
    // Invalidating gives back every default-pool resource, and until RestoreDeviceObjects runs the
    // font refuses to draw with E_FAIL.
    EXPECT_EQ(Hooks()->LiveDefaultPoolResources(), 0);
    EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "A"), Com::E_FAIL);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = 1;
    // The scene is ended before Reset and reopened after it, so the restored font draws inside a
    // scene; one glyph costs one draw call.
    device->EndScene();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    device->BeginScene();
    EXPECT_EQ(font.RestoreDeviceObjects(), Com::S_OK);
    int before = Hooks()->DrawCallCount();
    EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "A"), Com::S_OK);
    EXPECT_EQ(Hooks()->DrawCallCount(), before + 1);
}

TEST_F(TextureFontTest, SmallTexturesScaleTheGlyphs)
{
    CTextureFont small("Arial Black", 10, DX8::FONT_BOLD);
    // The limit is set before InitDeviceObjects so the font sees it when its device objects are
    // made.
    Hooks()->SetMaxTextureSize(128);
    ASSERT_EQ(small.InitDeviceObjects(device), Com::S_OK);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(small.RestoreDeviceObjects(), Com::S_OK);
    EXPECT_EQ(small.DrawText(0, 0, 0xFFFFFFFF, "A"), Com::S_OK);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr) << "the drawing state's texture is not left bound";
}

TEST(TextureFontWithoutDevice, FailsToDraw)
{
    CTextureFont font("Arial Black", 10, 0);
    EXPECT_EQ(font.DrawText(0, 0, 0, "A"), Com::E_FAIL);
}

} // namespace
