// The run on the offscreen OpenGL device, seen as the player sees it: the road from the rider's
// seat, the heads-up pointers, the signals and the traffic's lamps, probed by pixels.
#include "Engine/Roadside/SAO_Signal.h"
#include "GameData/CourseData.h"
#include "GameData/ScenarioData.h"
#include "Engine/Vehicles/CarList.h"
#include "EngineFixture.h"
#include "support/GLTest.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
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

    // The frame as it stands, without a step.
    Frame Still()
    {
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1, 0);
        device->BeginScene();
        engine->Advance(clock);
        d3d->EndScene();
        return gl.ReadBack();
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

// A lamp seen lit: the pixels of a box around a screen point that show the lamp's colour where,
// with the lamp dark, they show another colour or a much darker one.
using Hue = std::function<bool(int r, int g, int b)>;
int LitPixels(const Frame& lit, const std::vector<Frame>& dark, std::pair<std::uint32_t, std::uint32_t> at, int halfWidth,
              int halfHeight, const Hue& hue)
{
    auto channels = [](std::uint32_t c) {
        return std::array<int, 3>{static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                  static_cast<int>(c & 0xFF)};
    };
    int count = 0;
    for (int y = static_cast<int>(at.second) - halfHeight; y <= static_cast<int>(at.second) + halfHeight; ++y) {
        for (int x = static_cast<int>(at.first) - halfWidth; x <= static_cast<int>(at.first) + halfWidth; ++x) {
            if (x < 0 || y < 0 || x >= 640 || y >= 480)
                continue;
            const auto [r, g, b] = channels(lit.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
            bool shows = hue(r, g, b);
            for (const Frame& other : dark) {
                const auto [r0, g0, b0] = channels(other.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
                shows = shows && (!hue(r0, g0, b0) || r + g + b >= r0 + g0 + b0 + 90);
            }
            count += shows;
        }
    }
    return count;
}

const Hue Red = [](int r, int g, int b) { return r > g + 100 && r > b + 100; };
// Within a railroad crossing's 20 m the road leaves no gap beside the roadway: from the rider's
// seat a little before it, the pavement and the ground on both sides show as they do elsewhere,
// not the sky behind, by day and by night. The first course gets a crossing of its own.
TEST_F(RiderViewTest, PavementAndGroundShowBesideARailroadCrossing)
{
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    debug = true; // for the layer switches
    sequences = false;
    seed = 1u;
    for (const auto& [order, what] : {std::pair{0, "course 1 by day"}, {2, "course 3 by night"}}) {
        SCOPED_TRACE(what);
        GameData::CScenarioData* scenario = scenarios->GetAt(order);
        if (order == 0) {
            auto crossing = std::make_unique<GameData::CAmbientObjectPositionData>();
            crossing->ObjectNumber = 505;
            crossing->Y = 270.0;
            scenario->Course->Placements.Add(std::move(crossing));
        }
        Start(scenario, order + 1);
        Begin();
        double at = -1.0;
        Engine::CAmbientObjectList& objects = *engine->GetAllObjects();
        for (int i = 0; i < objects.GetSize() && at < 0.0; ++i) {
            if (objects.PeekAt(i)->GetObjectNumber() == 505)
                at = objects.PeekAt(i)->GetPosition().y;
        }
        ASSERT_GT(at, 0.0) << "no railroad crossing";
        const Engine::CRoad& r = *engine->GetRoad();
        ASSERT_TRUE(r.IsAtRailroadCrossing(at - 5.0));
        engine->GetBike()->SetPosition({0.0, at - 35.0});
        engine->OnKeyDown('R', 1, 0); // no traffic in the way
        Frames(1);
        const Frame seen = Still();
        const double hw = r.GetHalfWidth();
        const struct {
            const char* what;
            double x;
        } probes[] = {{"left pavement", -(hw + 3.0)}, {"right pavement", hw + 3.0},
                      {"left ground", -(hw + 12.0)}, {"right ground", hw + 12.0}};
        std::vector<std::pair<std::uint32_t, std::uint32_t>> screen;
        for (const auto& p : probes)
            screen.push_back(ScreenOf(r.GetWorldPosition(p.x, at - 5.0, true)));
        // The same view with the roadside objects and the road switched off: what shows where
        // neither draws.
        engine->OnKeyDown('E', 1, 0);
        engine->OnKeyDown('W', 1, 0);
        const Frame sky = Still();
        for (std::size_t i = 0; i < screen.size(); ++i) {
            const auto [x, y] = screen[i];
            ASSERT_LT(x, 640u) << probes[i].what;
            ASSERT_LT(y, 480u) << probes[i].what;
            EXPECT_FALSE(PixelNear(sky, x, y, seen.At(x, y), 6)) << probes[i].what << " shows the sky";
        }
    }
    EXPECT_TRUE(handler.errors.empty());
}

const Hue Yellow = [](int r, int g, int b) { return r > b + 120 && g > b + 60; };
const Hue SignalBlue = [](int r, int g, int b) { return g > r + 80 && g >= b; };
const Hue White = [](int r, int g, int b) { return r > 200 && g > 200 && b > 170; };

// The signal heads facing the rider read from 60 m, where the stop must begin: each lit lamp
// shows as a patch of its colour of three by three pixels at least, by day and by night.
TEST_F(RiderViewTest, SignalLampsReadFromSixtyMetresByDayAndByNight)
{
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    debug = true; // for the layer switches
    sequences = false;
    seed = 1u;
    for (const auto& [order, what] : {std::pair{0, "course 1 by day"}, {2, "course 3 by night"}}) {
        SCOPED_TRACE(what);
        Start(scenarios->GetAt(order), order + 1);
        Begin();
        // The first light on the rider's side of the road ahead.
        Engine::CSAO_TrafficLight* light = nullptr;
        Engine::CAmbientObjectList& objects = *engine->GetAllObjects();
        const double from = engine->GetBike()->GetPosition().y + 60.0;
        for (int i = 0; i < objects.GetSize(); ++i) {
            auto* candidate = dynamic_cast<Engine::CSAO_TrafficLight*>(objects.GetAt(i).Get());
            if (candidate && candidate->GetPosition().x < 0.0 && candidate->GetPosition().y >= from &&
                (!light || candidate->GetPosition().y < light->GetPosition().y))
                light = candidate;
        }
        ASSERT_NE(light, nullptr);
        const Engine::C2DPoint at = light->GetPosition();
        // The rider in the middle of the kerb lane, where the heads stand clear of the gauges.
        engine->GetBike()->SetPosition({engine->GetRoad()->GetLaneCenter(-1), at.y - 60.0});
        engine->OnKeyDown('R', 1, 0); // no traffic between
        Frames(1);
        const auto head = ScreenOf(engine->GetRoad()->GetWorldPosition(at.x, at.y, true) + D3DXVECTOR3(0.0f, 4.8f, 0.0f));
        std::vector<Frame> phases;
        for (int phase : {Engine::CSAO_TrafficLight::Blue, Engine::CSAO_TrafficLight::Yellow,
                          Engine::CSAO_TrafficLight::Red}) {
            while (light->GetPhase() != phase)
                light->Update();
            phases.push_back(Still());
        }
        const struct {
            const char* lamp;
            Hue hue;
        } lamps[] = {{"blue", SignalBlue}, {"yellow", Yellow}, {"red", Red}};
        for (std::size_t p = 0; p < 3; ++p) {
            std::vector<Frame> others;
            for (std::size_t q = 0; q < 3; ++q) {
                if (q != p)
                    others.push_back(phases[q]);
            }
            const int seen = LitPixels(phases[p], others, head, 30, 20, lamps[p].hue);
            EXPECT_GE(seen, 9) << "the " << lamps[p].lamp << " lamp";
        }
    }
    EXPECT_TRUE(handler.errors.empty());
}

// At night the traffic shows its lamps where the rider must react: the brake lamps of a car or
// a truck (whose container overhangs its rear) 40 m ahead light up clearly, its tail lamps show
// red, and an oncoming car's headlamps show from 60 m.
TEST_F(RiderViewTest, TrafficLampsReadAtNight)
{
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    sequences = false;
    seed = 1u;
    for (const auto& [kind, what] : {std::pair{0, "car"}, {1, "truck"}}) {
        SCOPED_TRACE(what);
        Start(scenarios->GetAt(2), 3);
        Begin();
        const Engine::CRoad& road = *engine->GetRoad();
        const double bike = engine->GetBike()->GetPosition().y;
        // One vehicle on each side, alone on the road.
        auto alone = [&](bool up, int wanted, double x, double y) {
            Engine::CCarList& list = *engine->GetCarList(up);
            CSharedPtr<Engine::CCar> car;
            for (int i = 0; i < list.GetSize() && !car; ++i) {
                if (list.PeekAt(i)->GetKind() == wanted)
                    car = list.GetAt(i);
            }
            EXPECT_TRUE(car) << (up ? "nothing ahead" : "no oncoming car");
            list.RemoveAll();
            if (car) {
                car->SetPosition({x, y});
                list.Add(car);
            }
            return car;
        };
        CSharedPtr<Engine::CCar> ahead = alone(true, kind, road.GetLaneCenter(-1), bike + 40.0);
        CSharedPtr<Engine::CCar> oncoming = alone(false, 0, road.GetLaneCenter(1), bike + 60.0);
        ASSERT_TRUE(ahead && oncoming);

        auto screenAt = [&](double x, double y) {
            return ScreenOf(road.GetWorldPosition(x, y, true) + D3DXVECTOR3(0.0f, 0.7f, 0.0f));
        };
        const auto rear = screenAt(road.GetLaneCenter(-1), bike + 40.0 - ahead->GetLength() / 2);
        const auto front = screenAt(road.GetLaneCenter(1), bike + 60.0 - oncoming->GetLength() / 2);
        ahead->Accelerate(-1.0);
        const Frame braking = Still();
        ahead->Accelerate(1.0);
        const Frame rolling = Still();
        engine->GetCarList(true)->RemoveAll();
        engine->GetCarList(false)->RemoveAll();
        const Frame empty = Still();

        EXPECT_GE(LitPixels(braking, {rolling}, rear, 25, 15, Red), 12) << "brake lamps";
        EXPECT_GE(LitPixels(rolling, {empty}, rear, 25, 15, Red), 12) << "tail lamps";
        EXPECT_GE(LitPixels(rolling, {empty}, front, 20, 12, White), 6) << "headlamps";
    }
    EXPECT_TRUE(handler.errors.empty());
}

} // namespace
