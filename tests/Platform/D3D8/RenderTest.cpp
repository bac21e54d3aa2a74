// Pixel tests of the rules where the device interface and OpenGL differ.
#include "Platform/D3D8/Device.h"
#include "Platform/D3DX/D3DXMath.h"
#include "support/GLTest.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Screen-space vertex: position with rhw, a packed colour and one texture coordinate pair.
// TLFormat is the format code passed with this layout.
struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr std::uint32_t TLFormat = 0x144;

// Untransformed vertex with a normal and one texture coordinate pair, used with LitFormat.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr std::uint32_t LitFormat = 0x112;

// Clear colour; any sampled pixel that nothing drew over must read as this.
constexpr D3DCOLOR Background = 0xFF202020;

class RenderTest : public ::testing::Test {
protected:
    // Each test starts inside a scene, with colour and depth cleared and lighting off, so vertex
    // colours reach the screen unchanged. A gl.ReadBack before Finish captures the frame in the
    // middle of the scene.
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        device = gl.Device();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->BeginScene();
    }

    // Ends the scene opened by SetUp and returns the rendered pixels.
    Frame Finish()
    {
        device->EndScene();
        return gl.ReadBack();
    }

    // A screen-space rectangle, clockwise as seen on screen.
    void Rectangle(float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.0f)
    {
        // Four corners in a fan make two triangles. rhw is 1 and the texture coordinates span 0 to
        // 1, so a bound texture covers the whole rectangle.
        TLVertex v[4] = {{x0, y0, z, 1, color, 0, 0}, {x1, y0, z, 1, color, 1, 0},
                         {x1, y1, z, 1, color, 1, 1}, {x0, y1, z, 1, color, 0, 1}};
        device->SetVertexShader(TLFormat);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
    }

    // Returns a 4x4 managed texture whose levels are all filled with texel; the caller releases
    // it.
    IDirect3DTexture8* SolidTexture(D3DFORMAT format, std::uint32_t texel, std::uint32_t levels = 1)
    {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(D3D_OK, device->CreateTexture(4, 4, levels, 0, format, D3DPOOL_MANAGED, &texture));
        for (std::uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
            D3DLOCKED_RECT locked;
            texture->LockRect(level, &locked, nullptr, 0);
            D3DSURFACE_DESC desc;
            texture->GetLevelDesc(level, &desc);
            auto* bytes = static_cast<std::uint8_t*>(locked.pBits);
            std::uint32_t size = D3D8::FormatBytes(format);
            for (std::uint32_t i = 0; i < desc.Width * desc.Height; ++i)
                std::memcpy(bytes + i * size, &texel, size);
            texture->UnlockRect(level);
        }
        return texture;
    }

    OffscreenDevice gl;
    IDirect3DDevice8* device = nullptr;
};

TEST_F(RenderTest, ScreenSpaceVerticesCoverPixelsFromTheirTopLeftCorner)
{
    // The rectangle spans 10..20 in x and 20..30 in y, covering pixels 10..19 and 20..29; the
    // checks below probe one pixel past each edge.
    Rectangle(10, 20, 20, 30, 0xFFFF0000);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 10, 20, 0xFF0000));
    EXPECT_TRUE(PixelNear(frame, 19, 29, 0xFF0000));
    EXPECT_TRUE(PixelNear(frame, 9, 20, Background));
    EXPECT_TRUE(PixelNear(frame, 20, 25, Background));
    EXPECT_TRUE(PixelNear(frame, 15, 19, Background));
    EXPECT_TRUE(PixelNear(frame, 15, 30, Background));
}

TEST_F(RenderTest, VertexColoursAreBlueGreenRedAlphaInMemoryAndPassUntexturedStages)
{
    // The packed value 0xFF336699 must read back as red 0x33, green 0x66 and blue 0x99 with no
    // texture bound.
    Rectangle(0, 0, 50, 50, 0xFF336699);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 25, 25, 0x336699));
}

TEST_F(RenderTest, CounterClockwiseTrianglesAreCulledByDefault)
{
    // With y growing downwards, (100,100), (200,100), (100,200) is clockwise on screen; the red
    // triangle's order is counter-clockwise.
    TLVertex clockwise[3] = {{100, 100, 0, 1, 0xFF00FF00, 0, 0}, {200, 100, 0, 1, 0xFF00FF00, 0, 0},
                             {100, 200, 0, 1, 0xFF00FF00, 0, 0}};
    TLVertex counterClockwise[3] = {{300, 100, 0, 1, 0xFFFF0000, 0, 0}, {300, 200, 0, 1, 0xFFFF0000, 0, 0},
                                    {400, 100, 0, 1, 0xFFFF0000, 0, 0}};
    device->SetVertexShader(TLFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(TLVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counterClockwise, sizeof(TLVertex));
    // Culling clockwise instead drops the copy of the clockwise triangle moved 200 pixels down.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    TLVertex shifted[3];
    std::memcpy(shifted, clockwise, sizeof shifted);
    for (TLVertex& v : shifted)
        v.y += 200;
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, shifted, sizeof(TLVertex));
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 120, 120, 0x00FF00));
    EXPECT_TRUE(PixelNear(frame, 320, 120, Background));
    EXPECT_TRUE(PixelNear(frame, 120, 320, Background)) << "clockwise culling drops clockwise triangles";
}

TEST_F(RenderTest, ClearWritesDepthWhateverTheDepthWriteStateAndDepthTestIsLessOrEqual)
{
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // Depth is cleared to 0.5 even though depth writes are off.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    Rectangle(0, 0, 40, 40, 0xFF00FF00, 0.7f); // behind the cleared depth
    Rectangle(40, 0, 80, 40, 0xFF0000FF, 0.5f); // at the same depth: drawn
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 20, 20, Background));
    EXPECT_TRUE(PixelNear(frame, 60, 20, 0x0000FF));
}

TEST_F(RenderTest, SpritesAtTheSameDepthOverdrawEachOther)
{
    // Both rectangles lie at z 0; the default LESSEQUAL test lets the later one overwrite the
    // earlier.
    Rectangle(0, 0, 40, 40, 0xFFFF0000);
    Rectangle(10, 10, 30, 30, 0xFF00FF00);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 5, 5, 0xFF0000));
    EXPECT_TRUE(PixelNear(frame, 20, 20, 0x00FF00));
}

TEST_F(RenderTest, TextureFormatsDecodeAsTheirChannelsSay)
{
    struct Case {
        D3DFORMAT format;
        std::uint32_t texel;
        std::uint32_t expected;
    };
    // 0xF0F0 as A4R4G4B4 has full alpha and green; 0xF800 as R5G6B5 sets every red bit; 0x801F as
    // A1R5G5B5 has the alpha bit and every blue bit set.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0xFF123456, 0x123456},
        {D3DFMT_X8R8G8B8, 0x00123456, 0x123456},
        {D3DFMT_A4R4G4B4, 0xF0F0, 0x00FF00},
        {D3DFMT_R5G6B5, 0xF800, 0xFF0000},
        {D3DFMT_A1R5G5B5, 0x801F, 0x0000FF},
    };
    // Blending makes the texture's alpha visible: the X byte must read as opaque.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    std::vector<IDirect3DTexture8*> textures;
    float x = 0;
    for (const Case& c : cases) {
        textures.push_back(SolidTexture(c.format, c.texel));
        device->SetTexture(0, textures.back());
        // Each format gets a 20-pixel-wide square; the white vertex colour leaves the texel as it
        // is, and the check samples each square's centre at i * 20 + 10.
        Rectangle(x, 0, x + 20, 20, 0xFFFFFFFF);
        x += 20;
    }
    // Unbinds the last texture; the textures are released only after the frame is read back.
    device->SetTexture(0, nullptr);
    Frame frame = Finish();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(PixelNear(frame, static_cast<std::uint32_t>(i * 20 + 10), 10, cases[i].expected)) << "format " << cases[i].format;
    for (IDirect3DTexture8* texture : textures)
        texture->Release();
}

TEST_F(RenderTest, SingleLevelTextureSamplesWithAMipFilterSet)
{
    IDirect3DTexture8* texture = SolidTexture(D3DFMT_A8R8G8B8, 0xFF00C000);
    // With a single level, a linear mip filter must still sample level 0 instead of producing
    // black.
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTexture(0, texture);
    Rectangle(0, 0, 2, 2, 0xFFFFFFFF); // strongly minified
    Rectangle(10, 0, 50, 40, 0xFFFFFFFF);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 0, 0, 0x00C000));
    EXPECT_TRUE(PixelNear(frame, 30, 20, 0x00C000));
    texture->Release();
}

TEST_F(RenderTest, TextureModulatesTheVertexColour)
{
    IDirect3DTexture8* texture = SolidTexture(D3DFMT_A8R8G8B8, 0xFF8080FF);
    device->SetTexture(0, texture);
    Rectangle(0, 0, 40, 40, 0xFFFF8000);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Rectangle(40, 0, 80, 40, 0xFF00FF00);
    Frame frame = Finish();
    // Modulating gives red 0xFF * 0x80 ≈ 0x80, green 0x80 * 0x80 ≈ 0x40 and blue 0xFF * 0 = 0, so
    // 0x804000. The second square selects the diffuse colour and ignores the texture.
    EXPECT_TRUE(PixelNear(frame, 20, 20, 0x804000));
    EXPECT_TRUE(PixelNear(frame, 60, 20, 0x00FF00));
    texture->Release();
}

TEST_F(RenderTest, AlphaTestDropsPixelsBelowTheReference)
{
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    // Alpha comes from the diffuse colour: 0x07 fails the GREATEREQUAL 8 test and is dropped,
    // while 0x08 passes.
    device->SetRenderState(D3DRS_ALPHAREF, 8);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    Rectangle(0, 0, 20, 20, 0x07FF0000);
    Rectangle(20, 0, 40, 20, 0x08FF0000);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 10, 10, Background));
    EXPECT_TRUE(PixelNear(frame, 30, 10, 0xFF0000));
}

TEST_F(RenderTest, StateBlockRecordingDoesNotChangeTheDrawing)
{
    device->BeginStateBlock();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    std::uint32_t token = 0;
    device->EndStateBlock(&token);
    // (0,0), (0,100), (100,0) is counter-clockwise on screen, so the default cull drops it until
    // the recorded CULLMODE NONE is applied.
    TLVertex counterClockwise[3] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0}, {0, 100, 0, 1, 0xFFFF0000, 0, 0},
                                    {100, 0, 0, 1, 0xFFFF0000, 0, 0}};
    device->SetVertexShader(TLFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counterClockwise, sizeof(TLVertex));
    Frame before = gl.ReadBack();
    device->ApplyStateBlock(token);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counterClockwise, sizeof(TLVertex));
    Frame after = Finish();
    EXPECT_TRUE(PixelNear(before, 10, 10, Background));
    EXPECT_TRUE(PixelNear(after, 10, 10, 0xFF0000));
    device->DeleteStateBlock(token);
}

// The eye sits at the origin looking along +z with y up, with a 90° vertical field of view, a
// 640:480 aspect, near plane 1 and far plane 100. The lit vertex format is set once here, so
// Square need not set it.
class TransformedRenderTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        D3DXMATRIX view, projection;
        D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 640.0f / 480.0f, 1.0f, 100.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetVertexShader(LitFormat);
    }

    // A square facing the viewer at depth z, clockwise as seen from the eye.
    void Square(float z, float size = 1.0f, float nz = -1.0f)
    {
        LitVertex v[4] = {{-size, size, z, 0, 0, nz, 0, 0}, {size, size, z, 0, 0, nz, 1, 0},
                          {size, -size, z, 0, 0, nz, 1, 1}, {-size, -size, z, 0, 0, nz, 0, 1}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(LitVertex));
    }
};

TEST_F(TransformedRenderTest, DepthRunsFromTheNearPlaneAsZeroToTheFarPlaneAsOne)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // At z 0.5 the square lies nearer than the near plane at 1, so nothing reaches the frame read
    // next.
    Square(0.5f, 0.2f); // in front of the near plane: clipped away
    Frame nearFrame = gl.ReadBack();
    Square(50.0f, 10.0f);
    // These states are set after the z 50 draw, and the white expected at the centre shows they do
    // not alter it.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(nearFrame, 320, 240, Background));
    EXPECT_TRUE(PixelNear(frame, 320, 240, 0xFFFFFF));

    // The depth written at z = 50 is the interface's: 1.01... * (1 - 1/50) = 0.9899 (as 24 bits).
    device->BeginScene();
    // Only depth is cleared, so the white square from the first scene stays in colour; drawing it
    // again in blue would show if its depth passed LESSEQUAL against 0.9895.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.9895f, 0);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Square(50.0f, 10.0f);
    Frame behind = Finish();
    EXPECT_TRUE(PixelNear(behind, 320, 240, 0xFFFFFF)) << "z = 50 must lie just behind depth 0.9895";
}

TEST_F(TransformedRenderTest, DirectionalLightAndMaterialLightTheFacingSide)
{
    device->SetRenderState(D3DRS_LIGHTING, 1);
    // Lit side: the light runs along +z and the normal along -z, so diffuse is full. Adding
    // ambient 0x20 to the diffuse (1, 0.5, 0) gives red clamped at 0xFF, green 0x80 + 0x20 ≈ 0x9F
    // and blue 0x20. With the normal turned away, only the 0x202020 ambient remains.
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f}; // shining away from the eye, onto the square's front
    device->SetLight(0, &light);
    device->LightEnable(0, 1);
    // Culling is off, so both squares draw whatever their winding.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    D3DXMATRIX left, right;
    D3DXMatrixTranslation(&left, -3, 0, 0);
    D3DXMatrixTranslation(&right, 3, 0, 0);
    device->SetTransform(D3DTS_WORLD, &left);
    Square(5.0f, 1.0f, -1.0f); // normal towards the eye: lit
    device->SetTransform(D3DTS_WORLD, &right);
    Square(5.0f, 1.0f, 1.0f); // normal away: ambient only
    Frame frame = Finish();
    // Left square around x = 320 - 3/5 * 320 = 128; right around 512.
    EXPECT_TRUE(PixelNear(frame, 128, 240, 0xFF9F20, 3));
    EXPECT_TRUE(PixelNear(frame, 512, 240, 0x202020, 3));
}

TEST_F(RenderTest, DrawsFromVertexAndIndexBuffers)
{
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    // Both buffers are in the default pool, which later blocks Reset.
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(4 * sizeof(TLVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, TLFormat,
                                                 D3DPOOL_DEFAULT, &vertices));
    ASSERT_EQ(D3D_OK, device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices));
    auto fill = [&](D3DCOLOR color) {
        TLVertex quad[4] = {{100, 100, 0, 1, color, 0, 0}, {200, 100, 0, 1, color, 0, 0},
                            {200, 200, 0, 1, color, 0, 0}, {100, 200, 0, 1, color, 0, 0}};
        std::uint8_t* data = nullptr;
        // The DISCARD lock lets the same buffer be refilled between the two draws.
        ASSERT_EQ(D3D_OK, vertices->Lock(0, 0, &data, D3DLOCK_DISCARD));
        std::memcpy(data, quad, sizeof quad);
        vertices->Unlock();
    };
    fill(0xFF00FF00);
    // Two triangles over corners 0..3 cover the quad.
    const std::uint16_t list[6] = {0, 1, 2, 0, 2, 3};
    std::uint8_t* data = nullptr;
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, list, sizeof list);
    indices->Unlock();

    device->SetVertexShader(TLFormat);
    device->SetStreamSource(0, vertices, sizeof(TLVertex));
    device->SetIndices(indices, 0);
    EXPECT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));
    // Read before the refill, this frame must still show the green indexed draw.
    Frame indexed = gl.ReadBack();
    fill(0xFFFF00FF);
    EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2));
    Frame plain = Finish();
    EXPECT_TRUE(PixelNear(indexed, 150, 150, 0x00FF00));
    EXPECT_TRUE(PixelNear(plain, 150, 150, 0xFF00FF));
    EXPECT_TRUE(PixelNear(plain, 99, 150, Background));
    // Exactly the indexed and the plain buffer draw were counted; Clear and the UP calls of other
    // tests are not part of this device's count here.
    EXPECT_EQ(2, gl.Hooks()->DrawCallCount());

    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&parameters)) << "a live default-pool buffer blocks the reset";
    vertices->Release();
    indices->Release();
    // With both buffers released, the same parameters now reset.
    EXPECT_EQ(D3D_OK, device->Reset(&parameters));
}

TEST_F(RenderTest, BuffersDrawRightAfterMemoryDrawsAndAfterTheirNamesAreReused)
{
    // Returns a new 20x20 default-pool quad at x, which the caller releases.
    auto buffer = [&](float x, D3DCOLOR color) {
        TLVertex quad[4] = {{x, 0, 0, 1, color, 0, 0}, {x + 20, 0, 0, 1, color, 0, 0},
                            {x + 20, 20, 0, 1, color, 0, 0}, {x, 20, 0, 1, color, 0, 0}};
        IDirect3DVertexBuffer8* vertices = nullptr;
        EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, TLFormat, D3DPOOL_DEFAULT, &vertices));
        std::uint8_t* data = nullptr;
        vertices->Lock(0, 0, &data, 0);
        std::memcpy(data, quad, sizeof quad);
        vertices->Unlock();
        return vertices;
    };
    device->SetVertexShader(TLFormat);
    IDirect3DVertexBuffer8* first = buffer(0, 0xFFFF0000);
    device->SetStreamSource(0, first, sizeof(TLVertex));
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    Rectangle(40, 0, 60, 20, 0xFF00FF00);
    // Binds the buffer again after the memory draw before drawing from it a second time.
    device->SetStreamSource(0, first, sizeof(TLVertex));
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    first->Release();
    // Made after first is released, so it may reuse first's underlying name, and it must still
    // draw blue.
    IDirect3DVertexBuffer8* second = buffer(80, 0xFF0000FF);
    device->SetStreamSource(0, second, sizeof(TLVertex));
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 10, 10, 0xFF0000));
    EXPECT_TRUE(PixelNear(frame, 50, 10, 0x00FF00));
    EXPECT_TRUE(PixelNear(frame, 90, 10, 0x0000FF));
    second->Release();
}

TEST_F(RenderTest, PresentShowsTheBackBufferAndKeepsDrawing)
{
    Rectangle(0, 0, 10, 10, 0xFFFFFFFF);
    // Present falls between scenes; the next scene draws on the same back buffer.
    device->EndScene();
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    device->BeginScene();
    Rectangle(10, 0, 20, 10, 0xFF0000FF);
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 15, 5, 0x0000FF));
}

TEST_F(RenderTest, ScreenSpaceLinesAndUntransformedColouredVertices)
{
    struct LineVertex {
        float x, y, z, rhw;
        D3DCOLOR color;
    };
    const LineVertex lines[4] = {{10, 10, 0, 1, 0xFFFF0000}, {60, 10, 0, 1, 0xFFFF0000},
                                 {10, 20, 0, 1, 0xFF0000FF}, {10, 70, 0, 1, 0xFF0000FF}};
    device->SetVertexShader(0x44);
    // One red line along y 10 from x 10 to 60 and one blue line along x 10 from y 20 to 70; y 11
    // stays background, so lines are one pixel thick.
    device->DrawPrimitiveUP(D3DPT_LINELIST, 2, lines, sizeof(LineVertex));

    struct ColouredVertex {
        float x, y, z;
        D3DCOLOR color;
        float u, v;
    };
    // With the default identity transforms, clip space is the screen: the upper right quarter.
    const ColouredVertex quad[4] = {{0, 1, 0.5f, 0xFF00FF00, 0, 0}, {1, 1, 0.5f, 0xFF00FF00, 1, 0},
                                    {1, 0, 0.5f, 0xFF00FF00, 1, 1}, {0, 0, 0.5f, 0xFF00FF00, 0, 1}};
    // x and y from 0 to 1 in clip space cover the upper-right quarter: (480,120) is green and
    // (160,360) is not.
    device->SetVertexShader(0x142);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColouredVertex));
    Frame frame = Finish();
    EXPECT_TRUE(PixelNear(frame, 35, 10, 0xFF0000));
    EXPECT_TRUE(PixelNear(frame, 35, 11, Background));
    EXPECT_TRUE(PixelNear(frame, 10, 45, 0x0000FF));
    EXPECT_TRUE(PixelNear(frame, 480, 120, 0x00FF00));
    EXPECT_TRUE(PixelNear(frame, 160, 360, Background));
}

TEST(FullScreenTest, FullScreenIsADesktopSizedWindowShowingTheBackBufferScaled)
{
    OffscreenDevice gl;
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    // The window is moved first so the return to windowed mode can be checked against this place.
    SDL_SetWindowPosition(gl.Window(), 30, 40);
    int x = 0, y = 0, width = 0, height = 0;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.Windowed = 0;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    // Full screen resizes the window to the display bounds.
    ASSERT_EQ(D3D_OK, gl.Device()->Reset(&parameters));
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    SDL_GetWindowSize(gl.Window(), &width, &height);
    EXPECT_EQ(width, display.w);
    EXPECT_EQ(height, display.h);
    gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(D3D_OK, gl.Device()->Present(nullptr, nullptr, nullptr, nullptr));
    Frame frame = gl.ReadBack();
    // The readback keeps the 640x480 back buffer size, not the window's.
    EXPECT_EQ(640u, frame.width);
    EXPECT_TRUE(PixelNear(frame, 639, 479, 0x00FF00));

    // Back in a window: the window it was, in place and size.
    parameters.Windowed = 1;
    ASSERT_EQ(D3D_OK, gl.Device()->Reset(&parameters));
    SDL_GetWindowSize(gl.Window(), &width, &height);
    SDL_GetWindowPosition(gl.Window(), &x, &y);
    // The windowed reset restores the earlier 640x480 size and position 30,40.
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

TEST(AdapterTest, ProbesOpenGLAndDescribesTheAdapter)
{
    // Called before the adapter probes OpenGL.
    KeepMesaMapped();
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, direct3d);
    D3DADAPTER_IDENTIFIER8 identifier;
    ASSERT_EQ(D3D_OK, direct3d->GetAdapterIdentifier(0, 0, &identifier));
    EXPECT_STRNE("", identifier.Description);
    D3DCAPS8 caps;
    direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    D3DDISPLAYMODE desktop;
    EXPECT_EQ(D3D_OK, direct3d->GetAdapterDisplayMode(0, &desktop));
    EXPECT_EQ(D3DFMT_X8R8G8B8, desktop.Format);
    // Any version other than D3D_SDK_VERSION gets no object.
    EXPECT_EQ(nullptr, Direct3DCreate8(120)) << "only the version the game is built for";
    direct3d->Release();
}

TEST(AdapterTest, NoAdapterWithoutOpenGL)
{
    // Once video is started in the process the driver choice is fixed, so the test cannot force
    // one.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "video already started in this process";
    std::string previous = SDL_getenv("SDL_VIDEODRIVER") ? SDL_getenv("SDL_VIDEODRIVER") : "";
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1); // a video driver without OpenGL
    EXPECT_EQ(nullptr, Direct3DCreate8(D3D_SDK_VERSION));
    // Restores the previous driver value; if none was set, an empty string is set in its place.
    SDL_setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
}

} // namespace
