/*
 * Tests the software-only Direct3D 8 device from D3D8::CreateNullDirect3D, which draws nothing.
 * The fixture creates a windowed device with an automatic D16 depth buffer and keeps its present
 * parameters for Reset. Hooks exposes the implementing D3D8::CDevice, so tests can count live
 * resources, read bound state, simulate a lost device, force calls to fail and cap the texture
 * size. The tests cover default states, state-block recording and references, reset rules, texture
 * and buffer locking, cursor calls, and the adapter's modes, formats and caps.
 */
#include "Platform/D3D8/D3D8.h"
#include "Platform/D3D8/Device.h"

#include <gtest/gtest.h>

namespace {

class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        direct3d = D3D8::CreateNullDirect3D();
        D3DPRESENT_PARAMETERS parameters{};
        parameters.Windowed = 1;
        parameters.EnableAutoDepthStencil = 1;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        // An ASSERT failure here ends the test with device still null, which TearDown checks
        // before releasing.
        ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                 &parameters, &device));
        // Kept so the Reset tests can reuse the creation parameters.
        this->parameters = parameters;
    }
    void TearDown() override
    {
        if (device)
            device->Release();
        // direct3d is released last, after the device made from it.
        direct3d->Release();
    }
    // AsDevice gives the implementation behind the interface, so tests reach hooks that
    // IDirect3DDevice8 lacks.
    D3D8::CDevice* Hooks() const { return D3D8::AsDevice(device); }

    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters{};
};

TEST_F(NullDeviceTest, StartsWithTheDocumentedDefaultStates)
{
    struct Case {
        D3DRENDERSTATETYPE state;
        std::uint32_t value;
    };
    const Case cases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},        {D3DRS_ZWRITEENABLE, 1},        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_LIGHTING, 1},                {D3DRS_CULLMODE, D3DCULL_CCW},  {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},   {D3DRS_ALPHABLENDENABLE, 0},    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_FILLMODE, D3DFILL_SOLID},    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRS_COLORVERTEX, 1},
        {D3DRS_SPECULARENABLE, 0},          {D3DRS_AMBIENT, 0},             {D3DRS_COLORWRITEENABLE, 0xF},
    };
    for (const Case& c : cases) {
        // Starts at a marker, so a getter that returns D3D_OK without writing fails the
        // comparison.
        std::uint32_t value = 0xDEAD;
        EXPECT_EQ(D3D_OK, device->GetRenderState(c.state, &value));
        EXPECT_EQ(c.value, value) << "render state " << c.state;
    }
    struct StageCase {
        std::uint32_t stage;
        D3DTEXTURESTAGESTATETYPE type;
        std::uint32_t value;
    };
    const StageCase stages[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {0, D3DTSS_MAGFILTER, D3DTEXF_POINT}, {0, D3DTSS_MIPFILTER, D3DTEXF_NONE}, {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {1, D3DTSS_TEXCOORDINDEX, 1},
    };
    for (const StageCase& c : stages) {
        std::uint32_t value = 0xDEAD;
        EXPECT_EQ(D3D_OK, device->GetTextureStageState(c.stage, c.type, &value));
        EXPECT_EQ(c.value, value) << "stage " << c.stage << " state " << c.type;
    }
}

TEST_F(NullDeviceTest, StateBlocksRecordWithoutApplyingAndReplayOnApply)
{
    // Sets between BeginStateBlock and EndStateBlock are recorded, not applied: afterwards
    // lighting still reads 1 and the filter POINT.
    ASSERT_EQ(D3D_OK, device->BeginStateBlock());
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    std::uint32_t token = 0;
    ASSERT_EQ(D3D_OK, device->EndStateBlock(&token));

    std::uint32_t lighting = 0, filter = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetTextureStageState(0, D3DTSS_MAGFILTER, &filter);
    EXPECT_EQ(1u, lighting);
    EXPECT_EQ(static_cast<std::uint32_t>(D3DTEXF_POINT), filter);

    // Applying the block replays the recorded values: lighting 0, filter LINEAR.
    ASSERT_EQ(D3D_OK, device->ApplyStateBlock(token));
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetTextureStageState(0, D3DTSS_MAGFILTER, &filter);
    EXPECT_EQ(0u, lighting);
    EXPECT_EQ(static_cast<std::uint32_t>(D3DTEXF_LINEAR), filter);

    // Capture refreshes only the recorded states from the current ones.
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Capture copies the current lighting (1) into the block. Cull mode was never recorded, so the
    // later apply restores lighting to 1 and leaves cull at CW.
    ASSERT_EQ(D3D_OK, device->CaptureStateBlock(token));
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->ApplyStateBlock(token);
    std::uint32_t cull = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(1u, lighting);
    EXPECT_EQ(static_cast<std::uint32_t>(D3DCULL_CW), cull);

    EXPECT_EQ(D3D_OK, device->DeleteStateBlock(token));
    // Deleting the block makes its token invalid.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->ApplyStateBlock(token));
}

TEST_F(NullDeviceTest, StateBlockKeepsItsTextureAlive)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    device->BeginStateBlock();
    device->SetTexture(0, texture);
    std::uint32_t token = 0;
    device->EndStateBlock(&token);
    texture->Release();
    // The block holds a reference to the texture bound while recording, so one resource lives
    // after the caller's Release; deleting the block takes it to 0.
    EXPECT_EQ(1, Hooks()->LiveResources());
    device->DeleteStateBlock(token);
    EXPECT_EQ(0, Hooks()->LiveResources());
}

TEST_F(NullDeviceTest, ATextureReleasedWhileRecordingIsNotKeptByTheBlock)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    device->BeginStateBlock();
    device->SetTexture(0, texture);
    // Released before EndStateBlock, the texture is not kept by the block, and applying the block
    // binds nothing.
    texture->Release();
    std::uint32_t token = 0;
    ASSERT_EQ(D3D_OK, device->EndStateBlock(&token));
    ASSERT_EQ(D3D_OK, device->ApplyStateBlock(token));
    // Starts non-null, so the test sees that GetTexture wrote null.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(nullptr, bound);
    device->DeleteStateBlock(token);
}

TEST_F(NullDeviceTest, ResetFailsWhileADefaultPoolBufferLives)
{
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DTexture8* managed = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_DEFAULT, &vertices));
    ASSERT_EQ(D3D_OK, device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed));
    // Only the default-pool buffer counts here; the managed texture does not block a reset.
    EXPECT_EQ(1, Hooks()->LiveDefaultPoolResources());
    // Reset is refused while the vertex buffer lives and succeeds once it is released.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&parameters));
    vertices->Release();
    EXPECT_EQ(D3D_OK, device->Reset(&parameters));
    managed->Release();
    EXPECT_EQ(0, Hooks()->LiveResources());
}

TEST_F(NullDeviceTest, LostAndNotResetAreSimulatedUntilReset)
{
    EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
    Hooks()->SimulateCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(D3DERR_DEVICELOST, device->TestCooperativeLevel());
    // Present reports the loss as well.
    EXPECT_EQ(D3DERR_DEVICELOST, device->Present(nullptr, nullptr, nullptr, nullptr));
    Hooks()->SimulateCooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
    // This set is discarded: Reset returns lighting to its default of 1.
    device->SetRenderState(D3DRS_LIGHTING, 0);
    ASSERT_EQ(D3D_OK, device->Reset(&parameters));
    EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
    std::uint32_t lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(1u, lighting) << "a reset returns every state to its default";
}

TEST_F(NullDeviceTest, ForcedFailuresAndSceneBracketing)
{
    // FailCall forces BeginScene to return the given code; setting D3D_OK for that call lets the
    // real BeginScene run again.
    Hooks()->FailCall(D3D8::CDevice::Call::BeginScene, D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->BeginScene());
    Hooks()->FailCall(D3D8::CDevice::Call::BeginScene, D3D_OK);
    EXPECT_EQ(D3D_OK, device->BeginScene());
    // A nested BeginScene fails, and so does an EndScene with no open scene.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->BeginScene());
    EXPECT_EQ(D3D_OK, device->EndScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, device->EndScene());

    Hooks()->FailCall(D3D8::CDevice::Call::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DVertexBuffer8* vertices = reinterpret_cast<IDirect3DVertexBuffer8*>(1);
    // The forced failure also writes null through the output pointer, which was set to 1
    // beforehand.
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, device->CreateVertexBuffer(64, 0, 0x144, D3DPOOL_DEFAULT, &vertices));
    EXPECT_EQ(nullptr, vertices);
}

TEST_F(NullDeviceTest, TexturesLockEveryLevelInSystemMemory)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(8, 2, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture));
    // Passing 0 levels builds the whole chain, halving each side but never below 1.
    EXPECT_EQ(4u, texture->GetLevelCount()); // 8x2, 4x1, 2x1, 1x1
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(2, &desc));
    EXPECT_EQ(2u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    // 8 texels at 2 bytes each in A4R4G4B4 make a 16-byte pitch.
    EXPECT_EQ(16, locked.Pitch);
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &locked, nullptr, 0)) << "a level locks once";
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->UnlockRect(0));

    IDirect3DTexture8* tooLarge = nullptr;
    Hooks()->SetMaxTextureSize(256);
    // The 256 cap rejects a 512 texture and is what GetDeviceCaps reports.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tooLarge));
    D3DCAPS8 caps;
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(256u, caps.MaxTextureWidth);
    texture->Release();
}

TEST_F(NullDeviceTest, BuffersLockRangesAndReleaseWithTheirLastReference)
{
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices));
    std::uint8_t* data = nullptr;
    // Offset 8 plus size 8 passes the end of the 12-byte buffer, so the lock is rejected. Size 0
    // locks from the offset to the end, so data[7] is byte 11, the last one.
    EXPECT_EQ(D3DERR_INVALIDCALL, indices->Lock(8, 8, &data, 0));
    ASSERT_EQ(D3D_OK, indices->Lock(4, 0, &data, 0));
    data[7] = 0x7F;
    EXPECT_EQ(D3D_OK, indices->Unlock());
    D3DINDEXBUFFER_DESC desc;
    indices->GetDesc(&desc);
    EXPECT_EQ(12u, desc.Size);
    EXPECT_EQ(D3DFMT_INDEX16, desc.Format);
    device->SetIndices(indices, 0);
    // SetIndices does not raise the live count; the single Release brings it to 0 and the device
    // no longer holds the buffer bound.
    EXPECT_EQ(1, Hooks()->LiveDefaultPoolResources());
    indices->Release();
    EXPECT_EQ(0, Hooks()->LiveDefaultPoolResources());
    EXPECT_EQ(nullptr, Hooks()->State().indices) << "the device does not keep a released buffer bound";
}

TEST_F(NullDeviceTest, CursorVisibilityAnswersThePreviousState)
{
    EXPECT_FALSE(Hooks()->CursorVisible());
    // The cursor starts hidden, and ShowCursor returns the previous visibility: 0, then 1.
    EXPECT_EQ(0, device->ShowCursor(1));
    EXPECT_TRUE(Hooks()->CursorVisible());
    EXPECT_EQ(1, device->ShowCursor(0));
    EXPECT_FALSE(Hooks()->CursorVisible());
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(2, 2, D3DFMT_R5G6B5, &image));
    // The R5G6B5 image is rejected.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetCursorProperties(0, 0, image)) << "cursor images are 32-bit ARGB";
    image->Release();
}

TEST(NullAdapterTest, OffersTheGamesModeAndDepthFormats)
{
    IDirect3D8* direct3d = D3D8::CreateNullDirect3D();
    ASSERT_EQ(1u, direct3d->GetAdapterCount());
    bool has640 = false;
    // Looks through adapter 0's modes for 640x480 in X8R8G8B8.
    for (std::uint32_t i = 0; i < direct3d->GetAdapterModeCount(0); ++i) {
        D3DDISPLAYMODE mode;
        direct3d->EnumAdapterModes(0, i, &mode);
        has640 = has640 || (mode.Width == 640 && mode.Height == 480 && mode.Format == D3DFMT_X8R8G8B8);
    }
    EXPECT_TRUE(has640);
    EXPECT_EQ(D3D_OK, direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0));
    // The HAL accepts an X8R8G8B8 display but not R5G6B5; D16 matches it as depth, and D15S1 is
    // not offered as a depth format.
    EXPECT_NE(D3D_OK, direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0));
    EXPECT_EQ(D3D_OK, direct3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16));
    EXPECT_NE(D3D_OK, direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                                  D3DRTYPE_SURFACE, D3DFMT_D15S1));
    D3DCAPS8 caps;
    ASSERT_EQ(D3D_OK, direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
    // The caps must advertise hardware transform and lighting and windowed rendering.
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
    direct3d->Release();
}

} // namespace
