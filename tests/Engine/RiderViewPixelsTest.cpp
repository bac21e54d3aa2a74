// The run on the offscreen OpenGL device, seen as the player sees it: the road from the rider's
// seat and the heads-up pointers, probed by pixels.
#include "EngineFixture.h"
#include "support/GLTest.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t Background = 0xFFFF00FF;

// The device first: the engine fixture takes its own reference to it.
struct GLFirst {
    GLFirst() { KeepMesaMapped(); }
    OffscreenDevice gl;
};

class RiderViewTest : protected GLFirst, public EngineTest::EngineFixture {
protected:
    RiderViewTest() : EngineFixture(gl.Direct3D(), gl.Device()) {}

    // One step and its frame on a cleared back buffer.
    Frame Shot()
    {
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1, 0);
        Frames(1);
        return gl.ReadBack();
    }

    // Without its start sequence the run must be faded in by hand.
    void Begin()
    {
        Frames(1); // the loop's first frame runs one step, whatever the clock says
        engine->StartFadeIn();
        Run(1.1);
    }

    // Steps for the given time in one frame.
    void Run(double seconds)
    {
        clock += seconds;
        device->BeginScene();
        engine->Advance(clock);
        d3d->EndScene();
    }

    // The screen pixel of a world point, by the transforms the engine set for its frame.
    std::pair<std::uint32_t, std::uint32_t> ScreenOf(const D3DXVECTOR3& point) const
    {
        D3DMATRIX view{}, projection{};
        d3d->GetTransform(D3DTS_VIEW, &view);
        d3d->GetTransform(D3DTS_PROJECTION, &projection);
        D3DXMATRIX both;
        D3DXMatrixMultiply(&both, reinterpret_cast<const D3DXMATRIX*>(&view),
                           reinterpret_cast<const D3DXMATRIX*>(&projection));
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &both);
        return {static_cast<std::uint32_t>((clip.x + 1) / 2 * 640), static_cast<std::uint32_t>((1 - clip.y) / 2 * 480)};
    }
};

TEST_F(RiderViewTest, BothPavementsAndGroundStripsShowFromTheRidersSeat)
{
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    debug = true; // for the layer switches
    sequences = false;
    seed = 1u;
    Start(0);
    Begin();
    // Roadside objects, traffic and the bike hidden, so that nothing stands on the pavement.
    engine->OnKeyDown('E', 1, 0);
    engine->OnKeyDown('R', 1, 0);
    const Frame road = Shot();
    const Engine::CRoad& r = *engine->GetRoad();
    const double bike = engine->GetBike()->GetPosition().y;
    const double hw = r.GetHalfWidth();
    struct Probe {
        const char* what;
        double x, ahead;
        std::pair<std::uint32_t, std::uint32_t> at;
    };
    std::vector<Probe> probes = {{"left pavement", -(hw + 3.0), 30.0, {}}, {"right pavement", hw + 3.0, 30.0, {}},
                                 {"left ground", -(hw + 20.0), 60.0, {}}, {"right ground", hw + 20.0, 60.0, {}}};
    for (Probe& p : probes)
        p.at = ScreenOf(r.GetWorldPosition(p.x, bike + p.ahead, true));
    // The same view with the road switched off too: what shows where the road is missing.
    engine->OnKeyDown('W', 1, 0);
    const Frame sky = Shot();
    for (const Probe& p : probes) {
        const auto [x, y] = p.at;
        ASSERT_LT(x, 640u) << p.what;
        ASSERT_LT(y, 480u) << p.what;
        EXPECT_FALSE(PixelNear(sky, x, y, road.At(x, y), 6)) << p.what << " shows the sky";
    }
    // Each side's paving is the other's.
    for (std::size_t i : {0u, 2u}) {
        const auto [lx, ly] = probes[i].at;
        const auto [rx, ry] = probes[i + 1].at;
        EXPECT_TRUE(PixelNear(road, rx, ry, road.At(lx, ly), 24)) << probes[i + 1].what;
    }
    EXPECT_TRUE(handler.errors.empty());
}

} // namespace
