// The screen fade: its alpha over the world's steps, and what it draws.
#include "GameData/FadeInOut.h"

#include "DX8/DeviceFixture.h"
#include "DX8/Sprite.h"
#include "support/GLTest.h"

#include <cmath>

namespace {

using Tavirno::CFadeInOut;

// Runs CFadeInOut over the DX8 wrapper that NullWrapperTest provides. RenderState reads a state
// back from the device, so tests can see what the fade left set.
class FadeTest : public NullWrapperTest {
protected:
    std::uint32_t RenderState(D3DRENDERSTATETYPE state) const
    {
        std::uint32_t value = 0;
        device->GetRenderState(state, &value);
        return value;
    }
    CFadeInOut fade{wrapper.get()};
};

TEST_F(FadeTest, FiftyStepsOfTheWorldMakeOneSecond)
{
    // Fifty steps of 0.02 add up to 1.0. Up to step 49 the fade must be unfinished and below full
    // alpha.
    fade.StartFadeOut(1.0);
    for (int step = 1; step <= 49; ++step) {
        fade.Update(0.02);
        ASSERT_FALSE(fade.IsFinished()) << step;
        ASSERT_LT(fade.GetAlpha(), 1.0) << step;
    }
    // The floating sum overshoots 1 here and is held at the end.
    fade.Update(0.02);
    EXPECT_TRUE(fade.IsFinished());
    // Alpha is held at exactly 1.0, and a further step keeps it there.
    EXPECT_EQ(fade.GetAlpha(), 1.0);
    fade.Update(0.02);
    EXPECT_EQ(fade.GetAlpha(), 1.0);
}

TEST_F(FadeTest, AlphaAtTheStartAndAfterSteps)
{
    // Fade-out alpha rises from 0 to 1 and fade-in alpha falls from 1 to 0 as the elapsed share
    // grows. A fade-out of 0.5 after 0.25 gives 0.5, and a fade-in of 2.0 after 0.5 gives 1 − 0.25
    // = 0.75. Steps past the end stop at the end value.
    struct Row {
        const char* name;
        bool fadeIn;
        double duration;
        std::vector<double> steps;
        double alpha;
        bool finished;
    } rows[] = {
        {"fade-out starts clear", false, 1.0, {}, 0.0, false},
        {"fade-in starts black", true, 1.0, {}, 1.0, false},
        {"fade-out halfway", false, 0.5, {0.25}, 0.5, false},
        {"fade-in quarter", true, 2.0, {0.5}, 0.75, false},
        {"a long step ends at the end value", false, 1.0, {0.3, 5.0}, 1.0, true},
        {"a long step ends a fade-in clear", true, 1.0, {0.3, 5.0}, 0.0, true},
        // No length: over at once, never 0/0.
        {"zero fade-out", false, 0.0, {}, 1.0, true},
        {"zero fade-in", true, 0.0, {}, 0.0, true},
        {"zero fade-out after a step", false, 0.0, {0.02}, 1.0, true},
        {"negative fade-in after a step", true, -1.0, {0.02}, 0.0, true},
    };
    // One fade object is restarted for every row, so each Start must reset the elapsed time, or
    // rows would inherit earlier steps.
    for (const Row& row : rows) {
        if (row.fadeIn)
            fade.StartFadeIn(row.duration);
        else
            fade.StartFadeOut(row.duration);
        for (double step : row.steps)
            fade.Update(step);
        EXPECT_DOUBLE_EQ(fade.GetAlpha(), row.alpha) << row.name;
        EXPECT_EQ(fade.IsFinished(), row.finished) << row.name;
    }
}

TEST_F(FadeTest, ClearScreenDrawsNothing)
{
    // Neither a fade that was never started nor a finished fade-in, at alpha 0, may issue a draw.
    wrapper->BeginScene();
    fade.Draw();
    fade.StartFadeIn(0.5);
    fade.Update(1.0);
    fade.Draw();
    EXPECT_EQ(Hooks()->DrawCallCount(), 0);
    EXPECT_EQ(wrapper->GetDrawStatistics().DrawCalls, 0);
}

TEST_F(FadeTest, DrawsOneBlendedFanAndLeavesBlendingOff)
{
    // Blending is switched on first, so the check afterwards shows that Draw turned it off.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    fade.StartFadeIn(1.0);
    wrapper->BeginScene();
    fade.Draw();
    EXPECT_EQ(Hooks()->DrawCallCount(), 1);
    DX8::DrawStatistics drawn = wrapper->GetDrawStatistics();
    // One call with four vertices and two triangles: a fan over the whole screen.
    EXPECT_EQ(drawn.Vertices, 4);
    EXPECT_EQ(drawn.Primitives, 2);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    // The blend factors are left at source alpha and inverse source alpha.
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<std::uint32_t>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<std::uint32_t>(D3DBLEND_INVSRCALPHA));
    std::uint32_t fvf = 0;
    device->GetVertexShader(&fvf);
    EXPECT_EQ(fvf, DX8::D3DTLVERTEX::FVF);
    D3DMATERIAL8 material{};
    device->GetMaterial(&material);
    EXPECT_EQ(material.Diffuse.a, DX8::GetDefaultMaterial().Diffuse.a);
    EXPECT_EQ(material.Ambient.g, DX8::GetDefaultMaterial().Ambient.g);
    // The pointer is seeded with a non-null value, so reading back null proves stage 0 has no
    // texture.
    IDirect3DBaseTexture8* texture = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    device->GetTexture(0, &texture);
    EXPECT_EQ(texture, nullptr);
}

// The fade over a white screen on the offscreen OpenGL device.
class FadeRenderTest : public ::testing::Test {
protected:
    // Builds a fresh wrapper and fade on each call, takes one step, clears to white, draws inside
    // a scene and reads the pixels back.
    Frame Render(bool fadeIn, double duration, double step)
    {
        DX8::CDirect3DDevice wrapper(gl.Direct3D(), gl.Device(), &handler);
        CFadeInOut fade(&wrapper);
        if (fadeIn)
            fade.StartFadeIn(duration);
        else
            fade.StartFadeOut(duration);
        fade.Update(step);
        // The clear is white, so the black fade's alpha shows as grey.
        gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
        gl.Device()->BeginScene();
        fade.Draw();
        gl.Device()->EndScene();
        return gl.ReadBack();
    }

    OffscreenDevice gl{320, 240};
    RecordingHandler handler;
};

TEST_F(FadeRenderTest, CoversTheWholeBackBuffer)
{
    ASSERT_TRUE(gl.Ok());
    struct Row {
        bool fadeIn;
        double duration, step;
        // Grey is 255 less the alpha in 255ths. A fade-out at 0.5 leaves 0xFF − 127, and a fade-in
        // at 0.75 has alpha 0.25 and leaves 0xFF − 63. A fade-in at its start, or a finished
        // fade-out, is black; a zero-length fade-in shows white.
        std::uint32_t grey; // each channel
    } rows[] = {
        {false, 1.0, 1.0, 0x00},
        {true, 1.0, 0.0, 0x00},
        {false, 1.0, 0.5, 0xFF - 127},
        {true, 1.0, 0.75, 0xFF - 63},
        {true, 0.0, 0.0, 0xFF},
    };
    for (const Row& row : rows) {
        Frame frame = Render(row.fadeIn, row.duration, row.step);
        // Copies the grey byte into red, green and blue: 0x80 becomes 0x808080.
        std::uint32_t expected = row.grey * 0x010101u;
        // The four corners and the centre together show the fan covers the whole back buffer.
        for (auto [x, y] : {std::pair{0u, 0u}, {319u, 0u}, {160u, 120u}, {0u, 239u}, {319u, 239u}})
            EXPECT_TRUE(PixelNear(frame, x, y, expected)) << x << "," << y << " step " << row.step;
    }
    // The recording handler must have collected no device errors across all rows.
    EXPECT_TRUE(handler.errors.empty());
}

} // namespace
