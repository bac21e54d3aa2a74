// Runs of the game's own scenarios through the null device.
#include "EngineFixture.h"

#include "Engine/Host/TextRenderer.h"
#include "Engine/Road/Road.h"
#include "Engine/Roadside/AmbientObjectList.h"
#include "Engine/Roadside/SAO_Policeman.h"
#include "Engine/Roadside/SAO_RailroadCrossing.h"
#include "Engine/Sequences/HardCrashDirection.h"
#include "Engine/Vehicles/Bike.h"
#include "Platform/D3D8/Device.h"
#include "Platform/Win32/User.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

namespace {

using EngineRun = EngineTest::EngineFixture;

TEST_F(EngineRun, BuildsTheCourseAndRidesAfterTheStart)
{
    Start();
    Engine::CBike* bike = engine->GetBike();
    ASSERT_NE(bike, nullptr);
    EXPECT_GT(engine->GetRoad()->GetLength(), 500.0);
    EXPECT_DOUBLE_EQ(bike->GetPosition().y, 200.0);
    EXPECT_LT(bike->GetPosition().x, 0.0);
    EXPECT_GT(engine->GetAllObjects()->GetSize(), 0);
    ASSERT_NE(engine->GetCurrentDirection(), nullptr);

    // The start runs with the clock standing; Enter skips it.
    Frames(5);
    EXPECT_EQ(engine->GetElapsedTime(), 0.0);
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(2);
    EXPECT_EQ(engine->GetCurrentDirection(), nullptr);

    // For a second after the input comes on the cursor is pulled back to the centre.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Frames(1);
    // Full throttle: the cursor 80 pixels above the input centre.
    mouse.SetCursorPos(320, 288 - 80);
    double startY = bike->GetPosition().y;
    Frames(150);
    EXPECT_GT(engine->GetElapsedTime(), 2.0);
    EXPECT_GT(bike->GetSpeed(), 10.0);
    EXPECT_GT(bike->GetPosition().y, startY + 5.0);
    EXPECT_LT(engine->GetRemainingTime(), scenarios->GetAt(0)->TimeLimit);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(handler.errors.empty()) << handler.errors.front();
}

// A sequence that is done hands over in its own step, however many steps the frame holds:
// the frame's later steps are world steps, as they would be in frames of one step.
TEST_F(EngineRun, TheStartEndsInItsOwnStepWhateverTheFrameHolds)
{
    Start();
    Frames(1);
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    clock += 3 * Engine::CEngine::StepTime + 0.001;
    device->BeginScene();
    engine->Advance(clock);
    d3d->EndScene();
    EXPECT_EQ(engine->GetCurrentDirection(), nullptr);
    EXPECT_DOUBLE_EQ(engine->GetElapsedTime(), 2 * Engine::CEngine::StepTime);
}

// The device refuses to reset while any default-pool buffer lives: the world's release must
// reach every model it holds, the preloaded spares and the walkers' and smokers' parts too.
TEST_F(EngineRun, ADeviceResetFindsNoModelBufferAliveAndBringsThemAllBack)
{
    Start();
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(5);
    auto* hooks = static_cast<D3D8::CDevice*>(d3d);
    const int built = hooks->LiveDefaultPoolResources();
    ASSERT_GT(built, 0);

    engine->ReleaseDeviceObjects();
    EXPECT_EQ(hooks->LiveDefaultPoolResources(), 0);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.Windowed = 1;
    EXPECT_EQ(d3d->Reset(&parameters), D3D_OK);

    engine->RestoreDeviceObjects();
    EXPECT_EQ(hooks->LiveDefaultPoolResources(), built);
    Frames(5);
    EXPECT_TRUE(handler.errors.empty()) << handler.errors.front();
}

TEST_F(EngineRun, ExitQuestionFreezesTheWorldAndYesAborts)
{
    Start();
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(10);
    double elapsed = engine->GetElapsedTime();
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    EXPECT_TRUE(engine->IsExitQuestionShown());
    Frames(10);
    EXPECT_EQ(engine->GetElapsedTime(), elapsed);
    engine->OnKeyDown('N', 1, 0);
    Frames(10);
    EXPECT_GT(engine->GetElapsedTime(), elapsed);
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    engine->OnKeyDown('Y', 1, 0);
    EXPECT_EQ(listener.events, std::vector<Tavirno::EGameEvent>{Tavirno::GameExit});
}

TEST_F(EngineRun, AHeldKeyActsOnce)
{
    Start();
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(10);
    // Escape held: the first message asks, the repeats leave the question up.
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    for (int repeat = 0; repeat < 5; ++repeat) {
        engine->OnKeyDown(Win32::VK_ESCAPE, 1, Win32::KF_REPEAT);
        EXPECT_TRUE(engine->IsExitQuestionShown()) << "repeat " << repeat;
    }
    // Released and pressed again, it answers No.
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    EXPECT_FALSE(engine->IsExitQuestionShown());
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, Win32::KF_REPEAT);
    EXPECT_FALSE(engine->IsExitQuestionShown());
    EXPECT_TRUE(listener.events.empty());
}

} // namespace

TEST_F(EngineRun, ABoardedPassengerIsNoLongerOfferedToTaxis)
{
    Start();
    CSharedPtr<Engine::CAmbientObject> passenger = engine->CreateAmbientObject(600, -11.0, 400.0, 90.0);
    ASSERT_TRUE(passenger);
    EXPECT_EQ(engine->FindTaxiVisitor(350.0f, 450.0f, true).Get(),
              static_cast<CarLogic::IAmbientObject*>(passenger.Get()));
    EXPECT_EQ(engine->GetTaxiPassenger(passenger.Get()).Get(), passenger.Get());
    // Boarding takes the passenger out of the world.
    engine->RemoveObject(passenger.Get());
    EXPECT_TRUE(engine->FindTaxiVisitor(350.0f, 450.0f, true).IsNull());
    EXPECT_TRUE(engine->GetTaxiPassenger(passenger.Get()).IsNull());
}

TEST_F(EngineRun, TheExitQuestionIsDrawnOverTheHeadsUpDisplay)
{
    // Notes how many draw calls the frame had made when the question was drawn.
    struct Renderer : Controller::CTextRenderer {
        explicit Renderer(IDirect3DDevice8* device) : device(device) {}
        void DrawText(int, int, std::uint32_t, const char* text) override
        {
            if (std::string(text).find("Exit?") == 0)
                callsAtQuestion = D3D8::AsDevice(device)->DrawCallCount();
        }
        IDirect3DDevice8* device;
        int callsAtQuestion = -1;
    } renderer(d3d);
    Start();
    engine->SetTextRenderer(&renderer);
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    // Past the fade-in, which rightly covers everything.
    Frames(150);
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    Frames(1);
    ASSERT_GE(renderer.callsAtQuestion, 0);
    EXPECT_EQ(D3D8::AsDevice(d3d)->DrawCallCount(), renderer.callsAtQuestion);
}

namespace {

// The first object of the number that the world built for the course.
template <class Object>
Object* FirstNumbered(Engine::CEngine& engine, int number)
{
    Engine::CAmbientObjectList* all = engine.GetAllObjects();
    for (int i = 0; i < all->GetSize(); ++i) {
        if (all->PeekAt(i)->GetObjectNumber() == number)
            return dynamic_cast<Object*>(all->PeekAt(i));
    }
    return nullptr;
}

double GoalOf(Engine::CEngine& engine)
{
    return engine.GetRoad()->GetLength() - Engine::CEngine::GoalBeforeRoadEnd;
}

// The third order warns of its railroad crossing: on the autopilot, with the traffic kept off
// so that only the course stops it, the bike rides up to the crossing with time to spare; the
// gates are down before the train reaches the road and stay down until it has left, the bike
// waits before them, and once they rise it rides on.
TEST_F(EngineRun, OnTheAutopilotTheThirdCourseLeadsToACrossingWhoseGatesComeDown)
{
    seed = 34u;
    sequences = false;
    GameData::CScenarioData* scenario = scenarios->GetAt(2);
    scenario->UpCongestion.clear();
    scenario->DownCongestion.clear();
    Start(2);
    Engine::CBike* bike = engine->GetBike();
    bike->SetLogic(engine.get(), CString("CarLogic01.txt"), loader);
    auto* crossing = FirstNumbered<Engine::CSAO_RailroadCrossing>(*engine, 505);
    ASSERT_NE(crossing, nullptr);
    const double at = crossing->GetPosition().y;
    EXPECT_LE(at, GoalOf(*engine) - 100.0);
    Engine::CSAO_CrossingGate* gate = crossing->GetGate(0);
    ASSERT_LT(gate->GetPosition().y, at); // the gate of the bike's side
    auto* train = FirstNumbered<Engine::CAmbientObject>(*engine, 507);
    train = train ? train : FirstNumbered<Engine::CAmbientObject>(*engine, 508);
    ASSERT_NE(train, nullptr);
    const double edge = engine->GetRoad()->GetEdge(false);
    auto onRoad = [&] { return std::fabs(train->GetPosition().x) - train->GetHalfWidth() < edge; };
    auto ride = [this](double seconds, auto until) {
        for (int step = 0; step < seconds * 50 && !until() && !engine->IsEndLocked(); ++step)
            engine->Update();
        return until();
    };

    ASSERT_TRUE(ride(200.0, [&] { return bike->GetPosition().y >= at - 100.0; })) << bike->GetPosition().y;
    EXPECT_GT(engine->GetRemainingTime(), 60.0);

    // The train comes round every 40 s.
    using Gate = Engine::CSAO_CrossingGate;
    ASSERT_TRUE(ride(45.0, [&] { return onRoad() && bike->GetPosition().y > at - 50.0; }));
    int across = 0;
    for (; onRoad() && across < 10 * 50; ++across) {
        ASSERT_EQ(gate->GetGateState(), Gate::Closed) << "the train is " << across << " steps on the road";
        EXPECT_EQ(gate->GetState(), 2);
        EXPECT_FALSE(gate->GetWall()->IsPassThrough());
        ASSERT_LT(bike->GetPosition().y, gate->GetPosition().y) << "rode through the lowered gate";
        engine->Update();
    }
    EXPECT_GT(across, 50);
    EXPECT_GT(bike->GetPosition().y, at - 50.0) << "the crossing is out of sight";
    EXPECT_TRUE(ride(60.0, [&] { return bike->GetPosition().y > at + 20.0; })) << bike->GetPosition().y;
    EXPECT_FALSE(engine->IsEndLocked());
}

// A course may bend and climb as far as the road's readings hold to (each stretch just inside
// sixty degrees of z): on the autopilot the bike rides it through both bends, with the road
// upright under it all the way.
TEST_F(EngineRun, OnTheAutopilotACourseBentAsFarAsAllowedRidesUpright)
{
    seed = 41u;
    sequences = false;
    GameData::CScenarioData* scenario = scenarios->GetAt(0);
    scenario->UpCongestion.clear();
    scenario->DownCongestion.clear();
    scenario->TimeLimit = 600;
    scenario->Course->Coordinates = {0,   0,  0,   0, 0,   0,  300,  0, 519, 10, 600,  0, 519, 10, 900,  0,
                                     0,   0,  1200, 0, 0,   0,  1500, 0, 519, 0,  1800, 0, 519, 0,  2100, 0,
                                     519, 0,  3000, 0};
    Start();
    Engine::CBike* bike = engine->GetBike();
    bike->SetLogic(engine.get(), CString("CarLogic01.txt"), loader);
    const Engine::CRoad* road = engine->GetRoad();
    const double past = 2400.0; // road position of the second bend's end, the road being longer than z
    ASSERT_GT(GoalOf(*engine), past + 100.0);

    double lowest = 1.0;
    for (int step = 0; step < 400 * 50 && bike->GetPosition().y < past && !engine->IsEndLocked(); ++step) {
        engine->Update();
        const D3DXMATRIX turn = road->GetOrientation(bike->GetPosition().y, D3DXVECTOR3(0, 0, 0), false);
        lowest = std::min(lowest, static_cast<double>(turn._22));
    }
    EXPECT_GE(bike->GetPosition().y, past) << "stuck at " << bike->GetSpeed() << " km/h";
    EXPECT_GT(lowest, 0.99) << "the road under the bike leans over";
    EXPECT_FALSE(engine->IsEndLocked());
}

// On the steepest climb and descent a course may have, every shipped bike ridden with the mouse
// climbs from a stand at full throttle, and coming down at its top speed stops with the brake
// held and stays stopped.
TEST_F(EngineRun, EveryBikeClimbsTheSteepestClimbFromAStandAndStopsOnTheSteepestDescent)
{
    seed = 43u;
    sequences = false;
    GameData::CScenarioData* scenario = scenarios->GetAt(0);
    scenario->UpCongestion.clear();
    scenario->DownCongestion.clear();
    scenario->Events.RemoveAll();
    scenario->Course->Placements.RemoveAll();
    const double rise = std::tan(GameData::CCourseData::MaxPitch);
    for (double sense : {1.0, -1.0}) {
        std::vector<double>& points = scenario->Course->Coordinates;
        points.clear();
        for (double z = 0.0; z <= 1600.0; z += 400.0)
            points.insert(points.end(), {0.0, sense * rise * z, z, 0.0});
        for (bikeIndex = 0; bikeIndex < bikes->GetSize(); ++bikeIndex) {
            const double top = bikes->GetAt(bikeIndex)->TopSpeed;
            SCOPED_TRACE((sense > 0.0 ? "climbing on bike " : "descending on bike ") + std::to_string(bikeIndex));
            Start();
            Engine::CBike* bike = engine->GetBike();
            ASSERT_NEAR(engine->GetRoad()->GetSlope(bike->GetPosition().y), sense * GameData::CCourseData::MaxPitch,
                        1e-3);
            // Past the second in which the input is pulled back to the centre.
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            Frames(1);
            const double from = bike->GetPosition().y;
            if (sense > 0.0) {
                mouse.SetCursorPos(320, 288 - 80);
                Frames(50);
                EXPECT_GT(bike->GetSpeed(), 5.0) << "still standing after a second";
                for (int step = 0; step < 20 * 50; ++step)
                    engine->Update();
                EXPECT_GT(bike->GetSpeed(), 0.4 * top);
                EXPECT_GT(bike->GetPosition().y, from + 100.0);
            } else {
                bike->SetSpeed(top);
                mouse.SetCursorPos(320, 288 + 80);
                Frames(1);
                int steps = 0;
                for (; steps < 20 * 50 && bike->GetSpeed() > 0.0; ++steps)
                    engine->Update();
                EXPECT_EQ(bike->GetSpeed(), 0.0) << "still riding after 20 s";
                const double stopped = bike->GetPosition().y;
                for (int step = 0; step < 5 * 50; ++step)
                    engine->Update();
                EXPECT_EQ(bike->GetSpeed(), 0.0);
                EXPECT_EQ(bike->GetPosition().y, stopped);
            }
            EXPECT_FALSE(engine->IsEndLocked());
        }
    }
}

// Each speed trap of the shipped courses stands where a speeding bike meets it before the
// goal: ridden past flat out on the order's fastest bike, the bike is stopped, and on some
// order the excess takes the licence.
TEST_F(EngineRun, TheShippedSpeedTrapsStopTheFastestBikeBeforeTheGoal)
{
    bool suspension = false;
    int traps = 0;
    for (int order = 0; order < scenarios->GetSize(); ++order) {
        GameData::CScenarioData* scenario = scenarios->GetAt(order);
        bikeIndex = 0;
        for (int index : scenario->SelectableBikes)
            if (bikes->GetAt(index)->TopSpeed > bikes->GetAt(bikeIndex)->TopSpeed)
                bikeIndex = index;
        const double top = bikes->GetAt(bikeIndex)->TopSpeed;
        if (top <= scenario->Course->SpeedLimit + 20)
            continue;
        Start(order);
        auto* trap = FirstNumbered<Engine::CSAO_PolicemanRat>(*engine, 700);
        if (!trap)
            continue;
        ++traps;
        SCOPED_TRACE("order " + std::to_string(order + 1));
        engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
        Frames(2);
        ASSERT_EQ(engine->GetCurrentDirection(), nullptr);
        // Past the second in which the input is pulled back to the centre, then flat out.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        Frames(1);
        mouse.SetCursorPos(320, 288 - 80);
        Engine::CBike* bike = engine->GetBike();
        const double y = trap->GetPosition().y;
        bike->SetPosition({bike->GetPosition().x, y - 100.0});
        bike->SetSpeed(top);
        for (int step = 0; step < 20 * 50 && !engine->GetCurrentDirection(); ++step)
            Frames(1);
        ASSERT_NE(dynamic_cast<Engine::CArrestDirection*>(engine->GetCurrentDirection()), nullptr)
            << "at " << bike->GetPosition().y << " m, " << bike->GetSpeed() << " km/h";
        EXPECT_GT(bike->GetPosition().y, y);
        EXPECT_LT(bike->GetPosition().y, GoalOf(*engine) - 50.0);
        EXPECT_FALSE(engine->IsEndLocked());
        suspension = suspension || trap->IsLicenseSuspension();
    }
    EXPECT_GE(traps, 1);
    EXPECT_TRUE(suspension) << "no order lets a bike lose its licence";
}

} // namespace
