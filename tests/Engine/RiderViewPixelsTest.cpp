// The run on the offscreen OpenGL device, seen as the player sees it: the road from the rider's
// seat and the heads-up pointers, probed by pixels.
#include "EngineFixture.h"
#include "support/GLTest.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t Background = 0xFFFF00FF;
// The pointer's face (its edge and centre line are black).
constexpr std::uint32_t PointerYellow = 0xFFFAD228;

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

TEST_F(RiderViewTest, BothPointersShowThroughTheMeterFrameAllAlongTheirTravel)
{
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    sequences = false;
    seed = 1u;
    GameData::CScenarioData* scenario = scenarios->GetAt(0);
    scenario->TimeLimit = 20; // the time pointer travels in a thousand steps
    Start(scenario, 1);
    Begin();
    const double length = engine->GetRoad()->GetLength();
    const double start = engine->GetBike()->GetPosition().y;
    const double goal = length - 300.0;

    // Where the pointer of the row whose top is at y shows its yellow face: the mean of the
    // yellow columns of its middle row, or -1 when none shows.
    auto pointerAt = [](const Frame& frame, std::uint32_t top) {
        int sum = 0, count = 0;
        for (std::uint32_t x = 420; x < 545; ++x) {
            if (PixelNear(frame, x, top + 4, PointerYellow, 40)) {
                sum += static_cast<int>(x);
                ++count;
            }
        }
        return count >= 3 ? static_cast<double>(sum) / count : -1.0;
    };
    const struct Stage {
        const char* name;
        double share;
    } stages[] = {{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}};
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        const Engine::C2DPoint at = engine->GetBike()->GetPosition();
        engine->GetBike()->SetPosition({at.x, start + (goal - start) * stage.share - (stage.share == 1.0 ? 1.0 : 0.0)});
        // The clock runs down to the stage's share of the time used (the last step before the
        // time is up at the end).
        const double left = scenario->TimeLimit * (1.0 - stage.share) + 0.03;
        if (engine->GetRemainingTime() > left + 0.1)
            Run(engine->GetRemainingTime() - left - 0.1);
        Frame frame = Shot();
        while (engine->GetRemainingTime() > left)
            frame = Shot();
        // A pointer's face is 7 pixels wide from its x, which runs 100 pixels from 429. The
        // fade-in before the ride has used a little of the time.
        const double used = 1.0 - engine->GetRemainingTime() / scenario->TimeLimit;
        EXPECT_NEAR(used, stage.share, 0.06);
        EXPECT_NEAR(pointerAt(frame, 22), 429 + 3 + 100 * stage.share, 3.0) << "the distance pointer";
        EXPECT_NEAR(pointerAt(frame, 33), 429 + 3 + 100 * used, 3.0) << "the time pointer";
    }
    EXPECT_TRUE(handler.errors.empty());
}

} // namespace
