/*
 * Exercises the sequence directions (start, goal, hard crash, arrest and the three fade-out
 * endings) against a fake engine controller that counts each call and lets a test decide when a
 * fade is finished or the bike has stopped. Each test drives the lifecycle the directions expect:
 * construct, Begin, Update until IsDone, then Finish, or TakeNext to get the follow-up direction.
 * The assertions read the controller's counters and flags to see what a direction asked of the
 * engine, such as whether the world was updated or only refreshed. One fixture feeds misnamed
 * camera flights through an in-memory file loader, and a pixel test renders the goal text on an
 * offscreen device.
 */
#include "Engine/Roadside/ArrestEventSource.h"
#include "Engine/Sequences/FadeOutDirections.h"
#include "Engine/Sequences/GoalDirection.h"
#include "Engine/Sequences/HardCrashDirection.h"
#include "Engine/Sequences/StartDirection.h"
#include "Engine/Vehicles/Bike.h"

#include "DX8/DeviceFixture.h"
#include "DX8/XModelFixture.h"
#include "GameData/BikeData.h"
#include "GameData/GameDataException.h"
#include "WaveData/SoundPlayer.h"
#include "support/GLTest.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the sequences ask of the engine; the fade finishes when asked to.
class FakeController : public Engine::CEngineController {
public:
    // The bike gets a null first argument and default bike data; tests set its speed or position
    // directly where a direction reads them.
    FakeController() : bike(nullptr, GameData::CBikeData{}) {}

    // A fixed 0.02 s step means 50 Update calls make one second; the step counts asserted below
    // (50 of black, 1000 to reach 20 s, 150 for a 3 s stop) follow from it.
    double GetStepTime() override { return 0.02; }
    double GetElapsedTime() override { return elapsed; }
    Engine::CBike* GetBike() override { return &bike; }
    void SetCamera(const D3DXVECTOR3&, const D3DXVECTOR3&, const D3DXVECTOR3&) override { ++cameraSets; }
    void Update() override { ++updates; }
    void Refresh() override { ++refreshes; }
    void DrawWorld() override { ++draws; }
    // Returning the previous value lets a direction put back what it found; culling starts true,
    // the start direction clears it at Begin and its Finish restores true.
    bool SetFlag(bool value) override { return std::exchange(culling, value); }
    // The value passed to SetReevaluate is kept in curbLaneClosed, which the start test expects to
    // be true after Begin.
    void SetReevaluate(bool value) override { curbLaneClosed = value; }
    void PlaceObjects() override { ++placed; }
    void LoadGoal() override { goalLoaded = true; }
    bool IsBikeStopped() override { return bikeStopped; }
    void SetFlag2(bool value) override { overlays = value; }
    void SetInputEnabled(bool value) override { input = value; }
    void StartFadeIn() override { fades.push_back("in"); }
    void StartFadeOut() override { fades.push_back("out"); }
    // Because fadeFinished defaults to true, every fade ends on its first check unless a test
    // clears it first.
    bool IsFadeFinished() override { return fadeFinished; }
    void SetBikeSound(bool on) override { bikeSound = on; }
    void EndRun(int result) override { results.push_back(result); }

    Engine::CBike bike;
    double elapsed = 0.0;
    int cameraSets = 0, updates = 0, refreshes = 0, draws = 0, placed = 0;
    // These defaults are the opposite of what the directions set, so each assertion sees a real
    // change; overlays starts true, for example, and the fade-outs must clear it.
    bool culling = true, curbLaneClosed = false, goalLoaded = false, bikeStopped = false, overlays = true;
    bool input = false, fadeFinished = true, bikeSound = false;
    std::vector<std::string> fades;
    std::vector<int> results;
};

// A fixed arrest event: GetValue gives the stop length in seconds and IsLicenseSuspension picks
// whether the arrest hands over to the suspension ending.
class Policeman : public Engine::IArrestEventSource {
public:
    Policeman(double stop, bool suspension) : stop_(stop), suspension_(suspension) {}
    CString GetMessage() override { return CString("stop"); }
    double GetValue() override { return stop_; }
    bool IsLicenseSuspension() override { return suspension_; }

private:
    double stop_;
    bool suspension_;
};

// Checks IsDone before each Update, so a direction that is already done yields 0; the limit ends
// the loop on a direction that never finishes, and then the limit itself is returned.
int StepsUntilDone(Engine::CDirection& direction, int limit = 100000)
{
    int steps = 0;
    while (!direction.IsDone() && steps < limit) {
        direction.Update();
        ++steps;
    }
    return steps;
}

TEST(FadeOutDirections, FadeOutThenReportTheirResult)
{
    struct Case {
        std::unique_ptr<Engine::CDirection> (*make)(FakeController*);
        int result;
    };
    // Each fade-out ending paired with the code it passes to EndRun: time up 1, bike crash 2,
    // licence deprivation 3.
    const Case cases[] = {
        {[](FakeController* c) -> std::unique_ptr<Engine::CDirection> {
             return std::make_unique<Engine::CTimeUpDirection>(c);
         },
         1},
        {[](FakeController* c) -> std::unique_ptr<Engine::CDirection> {
             return std::make_unique<Engine::CBikeCrashDirection>(c);
         },
         2},
        {[](FakeController* c) -> std::unique_ptr<Engine::CDirection> {
             return std::make_unique<Engine::CLicenseDeprivationDirection>(c);
         },
         3},
    };
    for (const Case& c : cases) {
        FakeController controller;
        // Holding the fade open shows that the first Update cannot end the direction on its own.
        controller.fadeFinished = false;
        std::unique_ptr<Engine::CDirection> direction = c.make(&controller);
        direction->Begin();
        EXPECT_FALSE(controller.overlays);
        EXPECT_EQ(controller.fades, std::vector<std::string>{"out"});
        direction->Update();
        EXPECT_FALSE(direction->IsDone());
        controller.fadeFinished = true;
        direction->Update();
        EXPECT_TRUE(direction->IsDone());
        // The world keeps moving under the fade.
        EXPECT_EQ(controller.updates, 2);
        direction->Finish();
        EXPECT_EQ(controller.results, std::vector<int>{c.result});
        // A fade-out ending has no follow-up direction.
        EXPECT_EQ(direction->TakeNext(), nullptr);
    }
}

TEST(StartDirection, EnterSkipsToTheRide)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    // With a null device wrapper there is no camera flight to play, which is the case the next
    // tests rely on.
    Engine::CStartDirection start(&controller, nullptr, &sound);
    start.Begin();
    EXPECT_TRUE(controller.curbLaneClosed);
    EXPECT_FALSE(controller.culling);
    EXPECT_FALSE(controller.overlays);
    EXPECT_EQ(controller.fades, std::vector<std::string>{"in"});
    // Key code 13 is Enter; the direction acts on it at the next Update, not inside OnKey.
    start.OnKey(13);
    start.Update();
    EXPECT_TRUE(start.IsDone());
    EXPECT_TRUE(controller.input);
    EXPECT_TRUE(controller.bikeSound);
    // The clock stands: the traffic is refreshed, never updated.
    EXPECT_EQ(controller.refreshes, 1);
    EXPECT_EQ(controller.updates, 0);
    start.Finish();
    EXPECT_TRUE(controller.culling);
    EXPECT_TRUE(controller.overlays);
}

TEST(StartDirection, WithoutFlightTheStarterEndsTheStart)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    Engine::CStartDirection start(&controller, nullptr, &sound);
    start.Begin();
    // Without a flight the first Update does not end the start and the second does.
    start.Update();
    EXPECT_FALSE(start.IsDone());
    start.Update();
    EXPECT_TRUE(start.IsDone());
    start.Render();
    EXPECT_EQ(controller.draws, 1);
}

// A replay: the starter's end (here a silent one) must not end the start before the
// recorded Enter does.
TEST(StartDirection, EndingOnlyBySkipWaitsForEnter)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    Engine::CStartDirection start(&controller, nullptr, &sound);
    // Must be called before Begin; afterwards only the Enter key can end the start.
    start.EndOnlyBySkip();
    start.Begin();
    for (int step = 0; step < 10; ++step)
        start.Update();
    EXPECT_FALSE(start.IsDone());
    EXPECT_FALSE(controller.input);
    start.OnKey(13);
    start.Update();
    EXPECT_TRUE(start.IsDone());
    EXPECT_TRUE(controller.input);
    // Ten idle steps plus the Enter step, one refresh for each Update.
    EXPECT_EQ(controller.refreshes, 11);
}

TEST(GoalDirection, RunTimeTextAndItsSlide)
{
    // 83.456 s splits into 1 minute, 23 seconds and 456 milliseconds; seconds are not padded,
    // milliseconds are padded to three digits, so 5.0 gives 5秒000.
    EXPECT_EQ(Engine::CGoalDirection::FormatRunTime(83.456), "所要時間:1分23秒456");
    EXPECT_EQ(Engine::CGoalDirection::FormatRunTime(5.0), "所要時間:0分5秒000");
    // Screen 640, text 240: centre 200, 293.33 pixels per second.
    EXPECT_DOUBLE_EQ(Engine::CGoalDirection::TextX(0.0, 640, 240), 640.0);
    EXPECT_NEAR(Engine::CGoalDirection::TextX(1.5, 640, 240), 200.0, 1e-9);
    // 0.0001 s before the slide ends the text lies 0.0001 × 293.33 ≈ 0.03 pixels right of the
    // centre, at 200.03.
    EXPECT_NEAR(Engine::CGoalDirection::TextX(1.4999, 640, 240), 200.03, 0.01);
    EXPECT_DOUBLE_EQ(Engine::CGoalDirection::TextX(3.0, 640, 240), 200.0);
    // At six seconds the text sits at minus its own width, wholly off the left edge.
    EXPECT_NEAR(Engine::CGoalDirection::TextX(6.0, 640, 240), -240.0, 1e-9);
}

TEST(GoalDirection, BikeThatPullsOverStopsAndTheRunEndsAsGoal)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    // A moving bike makes the stop visible: stage 1 must set the speed to zero.
    controller.bike.SetSpeed(30.0);
    Engine::CGoalDirection goal(&controller, nullptr, &sound);
    goal.Begin();
    EXPECT_TRUE(controller.goalLoaded);
    goal.Update();
    // While IsBikeStopped is false the goal stays in stage 0.
    EXPECT_EQ(goal.GetStage(), 0);
    controller.bikeStopped = true;
    goal.Update();
    EXPECT_EQ(goal.GetStage(), 1);
    EXPECT_EQ(controller.bike.GetSpeed(), 0.0);
    int steps = StepsUntilDone(goal);
    EXPECT_EQ(steps, 4); // stages 1, 2, 3 and the finished fade
    EXPECT_FALSE(controller.overlays);
    EXPECT_FALSE(controller.bikeSound);
    // Two Updates before StepsUntilDone and four inside it, each one updating the world.
    EXPECT_EQ(controller.updates, 2 + 4);
    goal.Finish();
    EXPECT_EQ(controller.results, std::vector<int>{0});
}

TEST(GoalDirection, BikeThatNeverStopsFadesOutAfterTwentySeconds)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    // Set beforehand so the test can see the goal turn the bike sound off.
    controller.bikeSound = true;
    Engine::CGoalDirection goal(&controller, nullptr, &sound);
    goal.Begin();
    int steps = StepsUntilDone(goal);
    // 1000 steps reach 20 s (within rounding), then the fade out and its end.
    EXPECT_NEAR(steps, 1002, 1);
    EXPECT_FALSE(controller.bikeSound);
    EXPECT_EQ(controller.fades, std::vector<std::string>{"out"});
}

TEST(GoalDirection, EnterEndsItWithoutAWorldUpdate)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    Engine::CGoalDirection goal(&controller, nullptr, &sound);
    goal.Begin();
    // Enter ends the goal at the next Update, before any world update is made.
    goal.OnKey(13);
    goal.Update();
    EXPECT_TRUE(goal.IsDone());
    EXPECT_EQ(controller.updates, 0);
}

TEST(HardCrashDirection, InputComesBackAfterBlackFadeInAndTheStop)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    controller.input = true;
    // The third argument is the stop in seconds: 3.0 s gives the 150 steps of stop counted below.
    Engine::CHardCrashDirection crash(&controller, &sound, 3.0);
    crash.Begin();
    EXPECT_FALSE(controller.input);
    EXPECT_EQ(controller.fades, std::vector<std::string>{"out"});
    int steps = StepsUntilDone(crash);
    EXPECT_EQ(controller.placed, 1);
    EXPECT_EQ(controller.fades, (std::vector<std::string>{"out", "in"}));
    // One step to place the bike, 50 of black (the summed steps pass 1.0 in floating point
    // at the 50th), one for the fade in, then 150 of stop.
    EXPECT_EQ(steps, 1 + 50 + 1 + 150);
    EXPECT_TRUE(controller.input);
    EXPECT_TRUE(controller.bikeSound);
    // Every step of the crash updates the world, including the black and the stop.
    EXPECT_EQ(controller.updates, steps);
    EXPECT_EQ(crash.TakeNext(), nullptr);
    // A hard crash ends no run: EndRun is never called, and input and bike sound come back
    // instead.
    EXPECT_TRUE(controller.results.empty());
}

TEST(ArrestDirection, SuspensionHandsOverToTheSuspensionEnding)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    Policeman suspension(2.0, true);
    Engine::CArrestDirection arrest(&controller, &sound, nullptr, &suspension);
    // With a suspension the arrest is not over even before it begins.
    EXPECT_FALSE(arrest.IsOver());
    arrest.Begin();
    int steps = StepsUntilDone(arrest);
    // The second in black already counts toward the stop.
    EXPECT_EQ(steps, 1 + 50 + 1 + 50);
    EXPECT_FALSE(controller.input);
    // The follow-up direction is owned by the test from here on.
    std::unique_ptr<Engine::CDirection> next(arrest.TakeNext());
    ASSERT_NE(next, nullptr);
    next->Begin();
    StepsUntilDone(*next);
    next->Finish();
    // The suspension ending reports 3, the same code as the licence deprivation fade-out.
    EXPECT_EQ(controller.results, std::vector<int>{3});
}

TEST(ArrestDirection, PlainArrestGivesTheInputBack)
{
    GameData::CSoundPlayer sound;
    FakeController controller;
    Policeman stop(1.0, false);
    Engine::CArrestDirection arrest(&controller, &sound, nullptr, &stop);
    // A plain arrest with no suspension reports IsOver as true before Begin.
    EXPECT_TRUE(arrest.IsOver());
    arrest.Begin();
    StepsUntilDone(arrest);
    EXPECT_TRUE(controller.input);
    EXPECT_EQ(arrest.TakeNext(), nullptr);
}

class FlightFilesTest : public NullWrapperTest {
protected:
    // Routes every file read of the wrapper to the in-memory files, so each case chooses which
    // flight files exist.
    FlightFilesTest() { wrapper->SetFileLoader(&files); }
    MemoryFileLoader files;
};

TEST_F(FlightFilesTest, AMissingOrMisnamedCameraFlightIsADataError)
{
    // A camera path whose one animation has another name than the sequence asks for.
    XFile::XModel misnamed;
    misnamed.frames.push_back({"Camera", Translation(0, 0, 0), {}, {}});
    // The single animation is named Other, while the sequences ask for Animation1 (start) or
    // Animation0 (goal), so a present file is still wrong.
    misnamed.animationSets.push_back({"Set", {{"Other", "Camera", {{2, {{0, {0, 0, 0}}, {30, {0, 0, 1}}}}}}}});
    struct Case {
        const char* file;
        bool present;
        bool leftOfCentre;
        bool goal;
        const char* animation;
    };
    const Case cases[] = {
        {"StartAnimation.x", false, true, false, "Animation1"},
        {"StartAnimation.x", true, true, false, "Animation1"},
        {"GoalAnimation_1.x", false, true, true, "Animation0"},
        {"GoalAnimation_2.x", true, false, true, "Animation0"},
    };
    for (const Case& c : cases) {
        files.files.clear();
        if (c.present)
            files.Add(c.file, misnamed);
        FakeController controller;
        // The bike's x chooses the goal flight: left of centre (-3) reads GoalAnimation_1.x and
        // right (3) reads GoalAnimation_2.x, as the case table expects.
        controller.bike.SetPosition({c.leftOfCentre ? -3.0 : 3.0, 100.0});
        GameData::CSoundPlayer sound;
        try {
            if (c.goal)
                Engine::CGoalDirection goal(&controller, wrapper.get(), &sound);
            else
                Engine::CStartDirection start(&controller, wrapper.get(), &sound);
            // Reached only when the constructor did not throw; the object goes out of scope at
            // once, since only its construction is under test.
            ADD_FAILURE() << c.file << " built";
        } catch (GameData::CGameDataException* e) {
            // The exception is thrown as a pointer and must be released with Delete; code 20 names
            // the file and the missing animation in both the absent and the misnamed case.
            EXPECT_EQ(e->Code, 20) << c.file;
            EXPECT_EQ(e->FileName, c.file);
            EXPECT_EQ(e->ItemName, c.animation);
            e->Delete();
        }
    }
}

TEST(GoalDirectionPixels, TheRunTimeReadsOnANightSky)
{
    KeepMesaMapped();
    OffscreenDevice gl;
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    RecordingHandler handler;
    MemoryFileLoader files;
    // The real goal flight is read from the source tree, so the camera and text follow the shipped
    // data.
    std::ifstream in(SourceDirectory() + "/data/GameData/Object/binary/GoalAnimation_1.x", std::ios::binary);
    files.files["GoalAnimation_1.x"].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    {
        DX8::CDirect3DDevice wrapper(gl.Direct3D(), gl.Device(), &handler);
        wrapper.SetFileLoader(&files);
        FakeController controller;
        // x of -3 selects GoalAnimation_1.x, the only file loaded.
        controller.bike.SetPosition({-3.0, 100.0});
        // The elapsed time becomes the run time text, here 1分23秒456.
        controller.elapsed = 83.456;
        GameData::CSoundPlayer sound;
        Engine::CGoalDirection goal(&controller, &wrapper, &sound);
        // Two seconds in, the text holds at the centre.
        for (int i = 0; i < 100; ++i)
            goal.Update();
        // An opaque dark blue background in ARGB, against which the text must stand out.
        const std::uint32_t night = 0xFF0A0C28;
        gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, night, 1, 0);
        wrapper.BeginScene();
        goal.Render();
        gl.Device()->EndScene();
        const Frame frame = gl.ReadBack();
        // The text's own blue is dark against the night; some of its pixels must stand out.
        int bright = 0;
        int blue = 0;
        // Only rows 270 to 339 are counted, across the full width.
        for (std::uint32_t y = 270; y < 340; ++y) {
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                const std::uint32_t p = frame.At(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Near-white pixels, each channel above 180.
                bright += r > 180 && g > 180 && b > 180;
                // Strongly blue pixels: blue above 150 with red and green below 100.
                blue += b > 150 && r < 100 && g < 100;
            }
        }
        EXPECT_GT(bright, 100);
        EXPECT_GT(blue, 100);
    }
    // The wrapper's scope has ended by here, so errors reported while it was released are counted
    // too.
    EXPECT_TRUE(handler.errors.empty());
}

} // namespace
