/*
 * Exercises CSprite on the null device wrapper. It checks the quad's vertex layout, how alpha and
 * colour make the vertex diffuse, tiling of wide pictures over a lowered maximum texture size, and
 * loading through the file loader. It also checks how unreadable pictures are reported and that
 * Draw puts back the device states it changes. Stage and Render read state back from the device,
 * so tests can compare what Draw left.
 */
#include "DX8/Sprite.h"
#include "DX8/Texture.h"
#include "Platform/D3DX/D3DXTexture.h"

#include "BmpFixture.h"
#include "DeviceFixture.h"

namespace {

class SpriteTest : public NullWrapperTest {
protected:
    std::uint32_t Stage(D3DTEXTURESTAGESTATETYPE state)
    {
        // The value stays 0 if the device does not fill it in.
        std::uint32_t value = 0;
        device->GetTextureStageState(0, state, &value);
        return value;
    }
    std::uint32_t Render(D3DRENDERSTATETYPE state)
    {
        std::uint32_t value = 0;
        device->GetRenderState(state, &value);
        return value;
    }
};

TEST_F(SpriteTest, UntexturedSpriteIsOneQuad)
{
    DX8::CSprite* sprite = wrapper->CreateSprite(30, 20);
    ASSERT_EQ(sprite->GetTileCount(), 1);
    EXPECT_EQ(sprite->GetTileTexture(0), nullptr);
    // The asserts fix the corner order. v[1] is the top-right corner and v[2] the bottom-right (w,
    // h, u = 1). v[3] is the bottom-left. rhw 1 marks the vertices as pretransformed and the
    // default diffuse is opaque white.
    const DX8::D3DTLVERTEX* v = sprite->GetBaseVertices();
    EXPECT_EQ(v[2].x, 30.0f);
    EXPECT_EQ(v[2].y, 20.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    EXPECT_EQ(v[0].rhw, 1.0f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    sprite->SetTextureRect(0.25f, 0.5f, 0.75f, 1.0f);
    sprite->SetSize(10, 5);
    // v still points at the same vertices, so SetTextureRect and SetSize update them in place.
    EXPECT_EQ(v[1].u, 0.75f);
    EXPECT_EQ(v[3].v, 1.0f);
    EXPECT_EQ(v[2].x, 10.0f);
    EXPECT_EQ(v[3].y, 5.0f);
    delete sprite;
}

TEST_F(SpriteTest, AlphaAndColourMakeTheVertexColour)
{
    DX8::CSprite* sprite = wrapper->CreateSprite(4, 4);
    sprite->SetAlpha(0.5f);
    // 0.5 gives alpha 0x7F, which is 0.5 × 255 truncated.
    EXPECT_EQ(sprite->GetBaseVertices()[0].diffuse, 0x7FFFFFFFu);
    sprite->SetColor(0x12345678);
    // SetColor keeps the RGB 0x345678 and drops its own alpha 0x12 in favour of the sprite's 0x7F.
    EXPECT_EQ(sprite->GetBaseVertices()[3].diffuse, 0x7F345678u);
    delete sprite;
}

TEST_F(SpriteTest, WidePictureIsTiledOverTheMaximumTextureSize)
{
    // The wrapper is dropped, the maximum is lowered, and a new wrapper is made over the same
    // direct3d, device and handler.
    wrapper.reset();
    Hooks()->SetMaxTextureSize(256);
    wrapper = std::make_unique<DX8::CDirect3DDevice>(direct3d, device, &handler);
    std::vector<std::uint8_t> image = SolidBmp(300, 200, 0x808080);
    DX8::CSprite* sprite = wrapper->CreateSpriteFromDIB(image.data(), static_cast<std::uint32_t>(image.size()), 0);
    ASSERT_EQ(sprite->GetTileCount(), 2);
    EXPECT_EQ(sprite->GetWidth(), 300);
    EXPECT_EQ(sprite->GetHeight(), 200);
    const DX8::D3DTLVERTEX* v = sprite->GetBaseVertices();
    // The second tile's quad starts at vertex 4, running from x 256 to 300. u ends at 44/256
    // because that tile uses 44 of its 256 texel columns; v ends at 200/256 in both tiles.
    EXPECT_EQ(v[4].x, 256.0f);
    EXPECT_EQ(v[5].x, 300.0f);
    EXPECT_FLOAT_EQ(v[5].u, 44.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[6].v, 200.0f / 256.0f);
    EXPECT_EQ(sprite->GetTileTexture(1)->GetTextureWidth(), 256);
    // Each tile holds one live device resource, and deleting the sprite releases both.
    EXPECT_EQ(Hooks()->LiveResources(), 2);
    delete sprite;
    EXPECT_EQ(Hooks()->LiveResources(), 0);
}

TEST_F(SpriteTest, FromFileGoesThroughTheLoader)
{
    MemoryLoader loader;
    loader.files["Bitmap/x.bmp"] = SolidBmp(10, 10, 0);
    wrapper->SetFileLoader(&loader);
    DX8::CSprite* sprite = wrapper->CreateSpriteFromFile("Bitmap/x.bmp", 0);
    EXPECT_EQ(sprite->GetWidth(), 10);
    EXPECT_NE(sprite->GetTileTexture(0), nullptr);
    delete sprite;
}

TEST_F(SpriteTest, APictureThatCannotBeReadIsReportedAndGivesNoSprite)
{
    MemoryLoader loader;
    loader.files["Bitmap/short.bmp"] = SolidBmp(10, 10, 0);
    // Cut to 60 bytes, the file keeps its header start but loses its pixels.
    loader.files["Bitmap/short.bmp"].resize(60);
    loader.files["Bitmap/wide.bmp"] = PictureFixture("width-above-2-30.bmp");
    loader.files["Bitmap/tall.bmp"] = PictureFixture("height-int-min.bmp");
    wrapper->SetFileLoader(&loader);
    for (const char* name : {"Bitmap/none.bmp", "Bitmap/short.bmp", "Bitmap/wide.bmp", "Bitmap/tall.bmp"}) {
        handler.errors.clear();
        EXPECT_EQ(wrapper->CreateSpriteFromFile(name, 0), nullptr) << name;
        // A missing file and each bad file are reported exactly once, as D3DXERR_INVALIDDATA, with
        // the file's name as the text.
        ASSERT_EQ(handler.errors.size(), 1u) << name;
        EXPECT_EQ(handler.errors[0].code, D3DXERR_INVALIDDATA) << name;
        EXPECT_EQ(handler.errors[0].text, name);
    }
    handler.errors.clear();
    // "BM" followed by zeros is refused under the text "create sprite from DIB", and no failed
    // attempt leaves a resource live.
    const std::uint8_t garbage[60] = {'B', 'M'};
    EXPECT_EQ(wrapper->CreateSpriteFromDIB(garbage, sizeof garbage, 0), nullptr);
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].text, "create sprite from DIB");
    EXPECT_EQ(Hooks()->LiveResources(), 0);
}

TEST_F(SpriteTest, DrawRestoresTheStatesItChanges)
{
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
    DX8::CSprite* sprite = wrapper->CreateSprite(4, 4);
    sprite->SetTextureStageState(D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    sprite->SetTextureStageState(D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    sprite->SetAlpha(0.5f);
    device->BeginScene();
    int draws = Hooks()->DrawCallCount();
    sprite->Draw(5, 5);
    // One quad means exactly one draw call.
    EXPECT_EQ(Hooks()->DrawCallCount(), draws + 1);
    EXPECT_EQ(Stage(D3DTSS_MAGFILTER), static_cast<std::uint32_t>(D3DTEXF_LINEAR));
    EXPECT_EQ(Stage(D3DTSS_MINFILTER), static_cast<std::uint32_t>(D3DTEXF_LINEAR));
    // The sprite asked for CLAMP for the draw, but the device's MIRROR is back afterwards.
    EXPECT_EQ(Stage(D3DTSS_ADDRESSU), static_cast<std::uint32_t>(D3DTADDRESS_MIRROR));
    // Blending is off again after the draw, even though the sprite's alpha of 0.5 drew with
    // blending.
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(Render(D3DRS_SRCBLEND), static_cast<std::uint32_t>(D3DBLEND_SRCALPHA));
    delete sprite;
}

} // namespace
