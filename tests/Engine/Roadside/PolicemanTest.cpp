/*
 * Tests the three policeman kinds against a bike held in a FakeWorld: the speed trap, the lane
 * policeman and the signal policeman. Arrests land in world.arrests. Afterwards each policeman
 * gives the message, the stop time taken from the scenario record, and whether the licence is
 * suspended. The fixture gives each offence its own stop time (3, 4 and 5), so GetValue shows
 * which offence was chosen. The policemen are stepped with AdvanceTime and read the bike, the
 * speed limit and the signal through the world.
 */
#include "Engine/FakeWorld.h"
#include "Engine/Roadside/SAO_Policeman.h"
#include "Engine/Roadside/SAO_Signal.h"
#include "Engine/Vehicles/Bike.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/BikeData.h"
#include "GameData/ScenarioData.h"

#include <gtest/gtest.h>

using EngineTest::Placement;

namespace {

class PolicemanTest : public ::testing::Test {
protected:
    // The bike is built from bikeData, which is declared before it and so is already constructed.
    PolicemanTest() : bike(nullptr, bikeData)
    {
        bike.SetSize(0.8, 2.0, 1.2);
        world.bike = &bike;
        scenarios.WrongWayStopTime = 3.0;
        scenarios.SignalIgnoreStopTime = 4.0;
        scenarios.SpeedingStopTime = 5.0;
        spec.SizeX = 1.0;
        spec.SizeZ = 1.0;
    }

    static void Steps(Engine::C3DObject& object, int count)
    {
        for (int i = 0; i < count; ++i) {
            object.AdvanceTime();
        }
    }

    GameData::CBikeData bikeData;
    Engine::CBike bike;
    EngineTest::FakeWorld world;
    GameData::CScenarioDatas scenarios;
    GameData::CAmbientObjectSpecData spec;
};

} // namespace

TEST_F(PolicemanTest, SpeedTrapStopsAtTwentyOneOverAndSuspendsBeyondFifty)
{
    // A bike 20 over the limit passes, and one 21 over is stopped. The overage in the message is
    // truncated, so 90.9 against 40 reads 50 and stops without suspension, while 71 over suspends.
    const struct {
        double speed;
        int limit;
        bool arrested;
        const char* message;
        bool suspended;
    } cases[] = {
        {60.0, 40, false, "", false},
        {61.0, 40, true, "法定速度21キロオーバーで強制停止", false},
        {90.9, 40, true, "法定速度50キロオーバーで強制停止", false},
        {111.0, 40, true, "法定速度71キロオーバーで免許停止", true},
    };
    for (const auto& c : cases) {
        world.arrests.clear();
        world.speedLimit = c.limit;
        // A fresh trap for each case, so an earlier arrest cannot hold off the next.
        Engine::CSAO_PolicemanRat trap(nullptr, spec, Placement(700, -12.0, 100.0), &world, scenarios);
        bike.SetPosition({-5.0, 105.0});
        bike.SetSpeed(c.speed);
        // Twenty-six steps get past the first check at step 25.
        Steps(trap, 26);
        ASSERT_EQ(world.arrests.size(), c.arrested ? 1u : 0u) << c.speed;
        if (c.arrested) {
            EXPECT_EQ(world.arrests[0], static_cast<Engine::IArrestEventSource*>(&trap));
            EXPECT_EQ(trap.GetMessage(), CString(c.message));
            EXPECT_EQ(trap.IsLicenseSuspension(), c.suspended);
            EXPECT_DOUBLE_EQ(trap.GetValue(), 5.0);
        }
    }
}

TEST_F(PolicemanTest, SpeedTrapWaitsUntilTheBikeHasPassedAndArrestsOnlyOnce)
{
    Engine::CSAO_PolicemanRat trap(nullptr, spec, Placement(700, -12.0, 100.0), &world, scenarios);
    bike.SetSpeed(100.0);
    // At y = 95 the bike has not yet passed the trap at y = 100, so there is no arrest even at
    // speed 100.
    bike.SetPosition({-5.0, 95.0});
    Steps(trap, 26);
    EXPECT_TRUE(world.arrests.empty());
    bike.SetPosition({-5.0, 101.0});
    Steps(trap, 26);
    ASSERT_EQ(world.arrests.size(), 1u);
    EXPECT_NE(trap.GetState(), Engine::CSAO_Policeman::Watching);
    Steps(trap, 100);
    // Once it has arrested, the trap goes on to Done and does not arrest again.
    EXPECT_EQ(trap.GetState(), Engine::CSAO_Policeman::Done);
    EXPECT_EQ(world.arrests.size(), 1u);
}

TEST_F(PolicemanTest, NoArrestDuringASequenceButTheNextCheckMayCatch)
{
    Engine::CSAO_PolicemanLane policeman(nullptr, spec, Placement(720, 12.0, 100.0), &world, scenarios);
    bike.SetPosition({5.0, 110.0});
    // Checks come every 25 steps: 0.5 s of 0.02 s steps sums to a hair above 0.5.
    world.directionActive = true;
    // While a sequence is active, the check at step 25 arrests nobody.
    Steps(policeman, 25);
    EXPECT_TRUE(world.arrests.empty());
    world.directionActive = false;
    Steps(policeman, 24);
    EXPECT_TRUE(world.arrests.empty());
    // Step 50 is the second check, now with no sequence active.
    Steps(policeman, 1);
    ASSERT_EQ(world.arrests.size(), 1u);
    EXPECT_EQ(policeman.GetMessage(), CString("通行区分違反で強制停止"));
    EXPECT_DOUBLE_EQ(policeman.GetValue(), 3.0);
    EXPECT_FALSE(policeman.IsLicenseSuspension());
}

TEST_F(PolicemanTest, LanePolicemanWantsTheBikeOnTheWrongSideAndPastHim)
{
    // Only x = 5 at y = 110 is caught. At x = 0.5 the bike is not on the wrong side, y = 99 is
    // short of the policeman at 100, and y = 140 is too far past him.
    const struct {
        double x, y;
        bool arrested;
    } cases[] = {{5.0, 110.0, true}, {0.5, 110.0, false}, {5.0, 99.0, false}, {5.0, 140.0, false}};
    for (const auto& c : cases) {
        world.arrests.clear();
        Engine::CSAO_PolicemanLane policeman(nullptr, spec, Placement(720, 12.0, 100.0), &world, scenarios);
        bike.SetPosition({c.x, c.y});
        Steps(policeman, 26);
        EXPECT_EQ(world.arrests.size(), c.arrested ? 1u : 0u) << c.x << " " << c.y;
    }
}

TEST_F(PolicemanTest, SignalPolicemanReactsToRedButNotToYellow)
{
    GameData::CSAO_TrafficLight lightSpec;
    GameData::CScenarioDatas timing;
    timing.GreenLampTime = 100;
    timing.YellowLampTime = 1000;
    timing.RedLampTime = 1000;
    CSharedPtr<Engine::CSAO_TrafficLight> light(
        new Engine::CSAO_TrafficLight(nullptr, lightSpec, Placement(501, -12.0, 100.0), timing));
    world.signal = CSharedPtr<CarLogic::IAmbientObject>(light);
    Engine::CSAO_PolicemanSignal policeman(nullptr, spec, Placement(710, -12.0, 100.0), &world, scenarios);
    bike.SetPosition({-5.0, 101.0});
    // Green lasts 100 ms, so 10 steps (0.2 s) put the light in yellow, state 1.
    Steps(*light, 10);
    ASSERT_EQ(light->GetState(), 1);
    Steps(policeman, 10);
    EXPECT_TRUE(world.arrests.empty());
    // Fifty more steps end the 1000 ms yellow and turn the light red, state 2.
    Steps(*light, 50);
    ASSERT_EQ(light->GetState(), 2);
    // Out of the 3 m window nothing happens.
    bike.SetPosition({-5.0, 103.0});
    Steps(policeman, 10);
    EXPECT_TRUE(world.arrests.empty());
    bike.SetPosition({-5.0, 102.9});
    // At 102.9 the bike is inside the window, and the red light brings an arrest within three
    // steps.
    Steps(policeman, 3);
    ASSERT_EQ(world.arrests.size(), 1u);
    EXPECT_EQ(policeman.GetMessage(), CString("信号無視で強制停止"));
    EXPECT_DOUBLE_EQ(policeman.GetValue(), 4.0);
}
