/*
 * Covers the DX8 vertex helpers and buffers. Format bits give a vertex size, and a primitive type
 * with a vertex count gives a primitive count. Draws feed the wrapper's statistics, and indexed
 * buffers give up and rebuild their default-pool device buffers around a reset. The last test
 * draws on an offscreen OpenGL device and compares pixels before and after a reset.
 */
#include "DX8/VertexBuffer.h"
#include "DeviceFixture.h"
#include "support/GLTest.h"

#include <cstring>
#include <memory>

namespace {

TEST(VertexFormatTest, VertexSizeFollowsTheFormatBits)
{
    struct Case {
        std::uint32_t fvf, size;
    };
    // Worked sizes from the standard format bits: 0x144 is a pre-transformed position (16 bytes),
    // diffuse colour (4) and one texture pair (8), 28 in all. 0x142 has an untransformed position
    // (12) instead, for 24. Specular adds 4, and a second texture pair adds 8.
    const Case cases[] = {
        {0x144, 28}, {0x142, 24}, {0x112, 32}, {0x44, 20}, {0x2, 12}, {0x4, 16},
        {0x2 | D3DFVF_SPECULAR, 16}, {0x2 | D3DFVF_TEX2, 28}, {0x112 | D3DFVF_SPECULAR, 36},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, DX8::GetVertexSize(c.fvf)) << std::hex << c.fvf;
}

TEST(VertexFormatTest, PrimitiveCountPerType)
{
    struct Case {
        D3DPRIMITIVETYPE type;
        std::uint32_t count, primitives;
    };
    // A line list pairs vertices, so 5 give 2 with one left over; a strip or fan adds one
    // primitive per vertex after the first shape, so 6 give 4. A fan of 2, a strip of 0 and an
    // unknown type all give 0, not a wrapped count.
    const Case cases[] = {
        {D3DPT_POINTLIST, 5, 5},     {D3DPT_LINELIST, 5, 2},      {D3DPT_LINESTRIP, 5, 4},
        {D3DPT_TRIANGLELIST, 7, 2},  {D3DPT_TRIANGLESTRIP, 6, 4}, {D3DPT_TRIANGLEFAN, 6, 4},
        {D3DPT_TRIANGLEFAN, 2, 0},   {D3DPT_LINESTRIP, 0, 0},     {static_cast<D3DPRIMITIVETYPE>(9), 6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.primitives, DX8::GetPrimitiveCount(c.type, c.count)) << c.type << " of " << c.count;
}

// Four screen-space corners in order round the rectangle, with texture coordinates from 0 to 1;
// QuadIndices splits them into triangles 0-1-2 and 0-2-3.
std::vector<DX8::D3DTLVERTEX> Quad(float x0, float y0, float x1, float y1, D3DCOLOR color)
{
    return {{x0, y0, 0, 1, color, 0, 0}, {x1, y0, 0, 1, color, 1, 0}, {x1, y1, 0, 1, color, 1, 1},
            {x0, y1, 0, 1, color, 0, 1}};
}

const std::uint16_t QuadIndices[6] = {0, 1, 2, 0, 2, 3};

TEST_F(NullWrapperTest, DrawsAddToTheStatistics)
{
    std::vector<DX8::D3DTLVERTEX> six(6, DX8::D3DTLVERTEX{});
    // Six vertices of 28 bytes make a non-indexed list of two triangles, which still reports 6
    // indices, one per vertex drawn.
    DX8::CVertexBuffer plain(wrapper.get(), D3DPT_TRIANGLELIST, 0x144, six.data(), 6 * 28, false, wrapper->GetStatistics());
    std::unique_ptr<DX8::CIndexedVertexBuffer> indexed(wrapper->CreateIndexedVertexBuffer(
        D3DPT_TRIANGLELIST, 0x144, Quad(0, 0, 1, 1, 0).data(), 4 * 28, QuadIndices, 6, false));
    ASSERT_NE(nullptr, indexed);
    EXPECT_EQ(2u, plain.GetPrimitiveCount());
    EXPECT_EQ(2u, indexed->GetPrimitiveCount());

    device->BeginScene();
    plain.Draw();
    DX8::DrawStatistics afterPlain = wrapper->GetDrawStatistics();
    EXPECT_EQ(6, afterPlain.Vertices);
    EXPECT_EQ(6, afterPlain.Indices);
    EXPECT_EQ(2, afterPlain.Primitives);
    EXPECT_EQ(1, afterPlain.DrawCalls);
    // BeginScene through the wrapper starts the statistics afresh, so the indexed draw's counts
    // stand alone; the first scene was opened on the device directly.
    wrapper->BeginScene();
    indexed->Draw();
    DX8::DrawStatistics afterIndexed = wrapper->GetDrawStatistics();
    EXPECT_EQ(4, afterIndexed.Vertices);
    EXPECT_EQ(6, afterIndexed.Indices);
    EXPECT_EQ(2, afterIndexed.Primitives);
    EXPECT_EQ(1, afterIndexed.DrawCalls);

    std::unique_ptr<DX8::CVertexBufferUP<DX8::D3DTLVERTEX>> fan(wrapper->CreateVertexBufferUP(D3DPT_TRIANGLEFAN, 4));
    fan->Draw();
    // The fan's 4 vertices add to the indexed draw's without a new scene, while the device hook
    // has counted all three draws of the test.
    EXPECT_EQ(4 + 4, wrapper->GetDrawStatistics().Vertices);
    EXPECT_EQ(2, wrapper->GetDrawStatistics().DrawCalls);
    EXPECT_EQ(3, Hooks()->DrawCallCount());
}

TEST_F(NullWrapperTest, LostBuffersLetTheDeviceResetAndComeBackOnReset)
{
    auto quad = Quad(0, 0, 1, 1, 0);
    std::unique_ptr<DX8::CIndexedVertexBuffer> first(
        wrapper->CreateIndexedVertexBuffer(D3DPT_TRIANGLELIST, 0x144, quad.data(), 4 * 28, QuadIndices, 6, true));
    std::unique_ptr<DX8::CIndexedVertexBuffer> second(
        wrapper->CreateIndexedVertexBuffer(D3DPT_TRIANGLELIST, 0x144, quad.data(), 4 * 28, QuadIndices, 6, false));
    EXPECT_EQ(4, Hooks()->LiveDefaultPoolResources());
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;

    first->OnLostDevice();
    // Reset is refused while any buffer still holds a default-pool buffer, so every buffer must be
    // told of the lost device first. A second OnResetDevice on a restored buffer makes nothing
    // new.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&parameters)) << "one buffer forgotten";
    second->OnLostDevice();
    EXPECT_EQ(D3D_OK, device->Reset(&parameters));

    first->OnResetDevice();
    second->OnResetDevice();
    EXPECT_EQ(4, Hooks()->LiveDefaultPoolResources());
    first->OnResetDevice();
    EXPECT_EQ(4, Hooks()->LiveDefaultPoolResources()) << "a buffer that has its device buffer makes no other";
}

TEST_F(NullWrapperTest, EmptyBuffersHoldNoDeviceBufferAndDrawNothing)
{
    std::unique_ptr<DX8::CIndexedVertexBuffer> empty(
        wrapper->CreateIndexedVertexBuffer(D3DPT_TRIANGLELIST, 0x112, nullptr, 0, nullptr, 0, false));
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, Hooks()->LiveDefaultPoolResources());
    device->BeginScene();
    empty->Draw();
    EXPECT_EQ(0, wrapper->GetDrawStatistics().DrawCalls);
    EXPECT_EQ(0, Hooks()->DrawCallCount());
    EXPECT_TRUE(handler.errors.empty());
}

TEST_F(NullWrapperTest, AFailedDeviceBufferIsReportedAsIndexedVertexBuffer)
{
    // The index buffer fails after the vertex buffer was made; that vertex buffer is given back,
    // and the report is named IndexedVertexBuffer.
    Hooks()->FailCall(D3D8::CDevice::Call::CreateIndexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    auto quad = Quad(0, 0, 1, 1, 0);
    EXPECT_EQ(nullptr,
              wrapper->CreateIndexedVertexBuffer(D3DPT_TRIANGLELIST, 0x144, quad.data(), 4 * 28, QuadIndices, 6, false));
    ASSERT_EQ(1u, handler.errors.size());
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, handler.errors[0].code);
    EXPECT_EQ("IndexedVertexBuffer", handler.errors[0].text);
    EXPECT_EQ(0, Hooks()->LiveResources()) << "the vertex buffer made before the failure is given back";
}

TEST(VertexBufferDrawTest, BuffersDrawTheSamePixelsAfterALostAndResetDevice)
{
    OffscreenDevice gl;
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    RecordingHandler handler;
    auto wrapper = std::make_unique<DX8::CDirect3DDevice>(gl.Direct3D(), gl.Device(), &handler);
    IDirect3DDevice8* device = gl.Device();
    // The quad is opaque; the corner is black at alpha 0x80, blended by source alpha over the
    // white clear, which gives about 0x7F7F7F.
    auto quad = Quad(100, 100, 200, 150, 0xFF40C080);
    std::unique_ptr<DX8::CIndexedVertexBuffer> buffer(
        wrapper->CreateIndexedVertexBuffer(D3DPT_TRIANGLELIST, 0x144, quad.data(), 4 * 28, QuadIndices, 6, false));
    std::unique_ptr<DX8::CVertexBufferUP<DX8::D3DTLVERTEX>> fade(wrapper->CreateVertexBufferUP(D3DPT_TRIANGLEFAN, 4));
    auto corner = Quad(0, 0, 50, 50, 0x80000000);
    std::memcpy(fade->GetVertices(), corner.data(), 4 * 28);

    auto frame = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
        wrapper->BeginScene();
        device->SetRenderState(D3DRS_LIGHTING, 0);
        buffer->Draw();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        fade->Draw();
        device->EndScene();
        return gl.ReadBack();
    };
    Frame before = frame();
    EXPECT_TRUE(PixelNear(before, 150, 120, 0x40C080));
    EXPECT_TRUE(PixelNear(before, 25, 25, 0x7F7F7F));

    // Only the indexed buffer goes through OnLostDevice and OnResetDevice; the
    // CreateVertexBufferUP buffer is left alone and still draws after the reset.
    gl.Hooks()->SimulateCooperativeLevel(D3DERR_DEVICENOTRESET);
    ASSERT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
    buffer->OnLostDevice();
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    ASSERT_EQ(D3D_OK, device->Reset(&parameters));
    buffer->OnResetDevice();
    Frame after = frame();
    EXPECT_TRUE(PixelNear(after, 150, 120, 0x40C080));
    // Column 99 lies just left of the quad's edge at 100, so it must stay the white clear.
    EXPECT_TRUE(PixelNear(after, 99, 120, 0xFFFFFF));
    EXPECT_TRUE(handler.errors.empty());
    buffer.reset();
    fade.reset();
    wrapper.reset();
}

} // namespace
