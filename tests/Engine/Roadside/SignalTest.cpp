/*
 * Tests traffic lights, level-crossing gates and the railroad crossing that drives them, all
 * stepped by AdvanceTime in 0.02 s steps. A traffic light cycles blue, yellow and red, and during
 * red it reports the cross street's phases as states 3 and 4. State times are in milliseconds. A
 * gate moves from warning to closing to opening on calls, and carries a wall that blocks only
 * while the bar is down. The crossing creates its gates and train through world.make, loops the
 * train along its line, and works the gates by the train's distance.
 */
#include "Engine/FakeWorld.h"
#include "Engine/Road/Road.h"
#include "Engine/Roadside/SAO_RailroadCrossing.h"
#include "Engine/Roadside/SAO_Signal.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/GameDataException.h"
#include "GameData/ScenarioData.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::CSAO_CrossingGate;
using Engine::CSAO_TrafficLight;
using EngineTest::Placement;

namespace {

void Steps(Engine::C3DObject& object, int count)
{
    for (int i = 0; i < count; ++i) {
        object.AdvanceTime();
    }
}

// Lamp times are milliseconds, and the stop line sits 12 from the light.
GameData::CScenarioDatas Timing(int blue, int yellow, int red, int allRed, int crossYellow)
{
    GameData::CScenarioDatas scenarios;
    scenarios.GreenLampTime = blue;
    scenarios.YellowLampTime = yellow;
    scenarios.RedLampTime = red;
    scenarios.AllRedTime = allRed;
    scenarios.CrossYellowTime = crossYellow;
    scenarios.StopLinePosition = 12.0;
    return scenarios;
}

GameData::CSAO_CrossingGate GateSpec()
{
    GameData::CSAO_CrossingGate spec;
    spec.ObjectNumber = 506;
    spec.BlinkInterval = 0.5;
    spec.StopLinePosition = 8.0;
    spec.GateSpeed = 100.0; // not used: the bar always takes 5 s
    // Without a model the bar starts at height 0.
    spec.GateLowestPosition = -1.0;
    // This lies above the lowest position, so the bar passes the hit height on its way down.
    spec.GateHitHeight = -0.5;
    return spec;
}

} // namespace

TEST(TrafficLightTest, PhasesChangeTogetherAndRedHasTheCrossStreetsPhases)
{
    GameData::CSAO_TrafficLight spec;
    // Blue 2 s, yellow 1 s, red 10 s of which the first and last second are all red, then
    // the cross street's blue until 7 s and its yellow until 9 s.
    CSAO_TrafficLight light(nullptr, spec, Placement(501, -12.0, 300.0), Timing(2000, 1000, 10000, 1000, 2000));
    EXPECT_EQ(light.GetState(), 0);
    // In red, the state time counts from the start of red and not from the start of the sub-state.
    // Red begins at 3 s, so at 5 s, in state 3, it reads 2000, and at 12.5 s, back in all red, it
    // reads 9500.
    const struct {
        double at;
        int state;
        int stateTime;
    } timeline[] = {{1.0, 0, 1000}, {2.5, 1, 500},   {3.5, 2, 500},   {5.0, 3, 2000}, {9.9, 3, 6900},
                    {10.5, 4, 7500}, {12.5, 2, 9500}, {13.5, 0, 500}, {15.5, 1, 500}};
    int steps = 0;
    for (const auto& t : timeline) {
        // Rounding keeps 0.02 s steps from landing one short: 2.5 / 0.02 may fall just below 125.
        const int target = static_cast<int>(t.at / 0.02 + 0.5);
        Steps(light, target - steps);
        steps = target;
        EXPECT_EQ(light.GetState(), t.state) << t.at;
        // Within one step: a phase ends in the step that passes its time.
        EXPECT_NEAR(light.GetStateTime(), t.stateTime, 21) << t.at;
    }
}

TEST(TrafficLightTest, WithoutAllRedAndCrossYellowRedIsRedThroughout)
{
    GameData::CSAO_TrafficLight spec;
    CSAO_TrafficLight light(nullptr, spec, Placement(501, -12.0, 300.0), Timing(100, 100, 1000, 0, 0));
    while (light.GetPhase() != CSAO_TrafficLight::Red) {
        light.AdvanceTime();
    }
    // Red lasts 1000 ms, or 50 steps. With no all-red and no cross yellow, each of the next 49
    // steps shows state 2.
    for (int i = 0; i < 49; ++i) {
        EXPECT_EQ(light.GetState(), 2);
        light.AdvanceTime();
    }
}

TEST(TrafficLightTest, StopLineAndCrosswalkLieBeforeTheLightOnItsSide)
{
    GameData::CSAO_TrafficLight spec;
    const auto timing = Timing(1000, 1000, 1000, 0, 0);
    CSAO_TrafficLight right(nullptr, spec, Placement(502, 12.0, 300.0), timing);
    // On the positive side, the stop line is 12 past the light and the crosswalk 5 past it: 312
    // and 305.
    EXPECT_FLOAT_EQ(right.GetStopLinePosition(), 312.0f);
    EXPECT_FLOAT_EQ(right.GetCrosswalkPosition(), 305.0f);
    // Exactly on the centre line counts as the negative side.
    CSAO_TrafficLight centre(nullptr, spec, Placement(502, 0.0, 300.0), timing);
    EXPECT_FLOAT_EQ(centre.GetStopLinePosition(), 288.0f);
    EXPECT_FLOAT_EQ(centre.GetCrosswalkPosition(), 295.0f);
}

TEST(CrossingGateTest, WarnsThenLowersInFiveSecondsAndRaisesAgain)
{
    EngineTest::FakeWorld world;
    const auto spec = GateSpec();
    // x = -0.001 puts the gate on the negative side, so its stop line is 500 - 8 = 492.
    CSAO_CrossingGate gate(nullptr, spec, Placement(506, -0.001, 500.0), &world);
    ASSERT_EQ(world.added.size(), 1u);
    EXPECT_TRUE(gate.IsPassThrough());
    EXPECT_FALSE(gate.GetWall()->IsSolid());
    // Nor does a driver looking down its lane see it: traffic would queue before open gates.
    EXPECT_FALSE(gate.GetWall()->IsSearchable());
    EXPECT_DOUBLE_EQ(gate.GetWall()->GetPosition().x, -25.0);
    EXPECT_FLOAT_EQ(gate.GetStopLinePosition(), 492.0f);
    // A gate has no crosswalk and reports 0.
    EXPECT_FLOAT_EQ(gate.GetCrosswalkPosition(), 0.0f);

    gate.StartClosing(); // not from the open state
    EXPECT_EQ(gate.GetGateState(), CSAO_CrossingGate::Opened);
    gate.StartWarning();
    EXPECT_EQ(gate.GetState(), 1);
    Steps(gate, 60);
    // Milliseconds, as every signal's state time.
    EXPECT_NEAR(gate.GetStateTime(), 1200, 1);
    gate.StartClosing();
    EXPECT_EQ(gate.GetState(), 2);
    EXPECT_EQ(gate.GetStateTime(), 0);
    // 250 steps is exactly 5 s. The bar is at its lowest, -1, and the wall already blocks, yet the
    // state turns Closed only on the next step.
    Steps(gate, 250);
    EXPECT_EQ(gate.GetGateState(), CSAO_CrossingGate::Lowering);
    EXPECT_NEAR(gate.GetBarHeight(), -1.0, 1e-9);
    EXPECT_TRUE(gate.GetWall()->IsSolid());
    EXPECT_TRUE(gate.GetWall()->IsSearchable());
    Steps(gate, 1);
    EXPECT_EQ(gate.GetGateState(), CSAO_CrossingGate::Closed);
    EXPECT_EQ(gate.GetState(), 2);
    gate.StartOpening();
    // Raising takes about as long. After 200 steps the state is still 2 but the wall no longer
    // blocks, and 51 more steps bring state 0.
    Steps(gate, 200);
    EXPECT_EQ(gate.GetState(), 2);
    EXPECT_FALSE(gate.GetWall()->IsSolid());
    EXPECT_FALSE(gate.GetWall()->IsSearchable());
    Steps(gate, 51);
    EXPECT_EQ(gate.GetState(), 0);
}

TEST(CrossingGateTest, LampsAlternateOnlyWhileWarning)
{
    EngineTest::FakeWorld world;
    const auto spec = GateSpec();
    CSAO_CrossingGate gate(nullptr, spec, Placement(506, 0.001, 500.0), &world);
    EXPECT_FLOAT_EQ(gate.GetStopLinePosition(), 508.0f);
    Steps(gate, 10);
    EXPECT_FALSE(gate.IsLampOn(0));
    EXPECT_FALSE(gate.IsLampOn(1));
    gate.StartWarning();
    // At 0.2 s into warning lamp 0 is lit. At 0.7 s, past the 0.5 s blink interval, lamp 1 has
    // taken over.
    Steps(gate, 10);
    EXPECT_TRUE(gate.IsLampOn(0));
    EXPECT_FALSE(gate.IsLampOn(1));
    Steps(gate, 25);
    EXPECT_FALSE(gate.IsLampOn(0));
    EXPECT_TRUE(gate.IsLampOn(1));
    gate.StartClosing();
    Steps(gate, 260);
    // Both lamps are dark 10 steps into opening.
    gate.StartOpening();
    Steps(gate, 10);
    EXPECT_FALSE(gate.IsLampOn(0));
    EXPECT_FALSE(gate.IsLampOn(1));
}

TEST(RailroadCrossingTest, TrainLoopsAcrossTheRoadAndDrivesTheGates)
{
    EngineTest::FakeWorld world;
    const auto gateSpec = GateSpec();
    GameData::CSAO_Train trainSpec;
    // Type 506 gets a real gate; every other type gets a plain object with the train spec.
    world.make = [&](int type, double x, double y, double) -> CSharedPtr<Engine::CAmbientObject> {
        if (type == 506) {
            return CSharedPtr<Engine::CAmbientObject>(new CSAO_CrossingGate(nullptr, gateSpec, Placement(506, x, y), &world));
        }
        return CSharedPtr<Engine::CAmbientObject>(new Engine::CAmbientObject(nullptr, trainSpec, Placement(type, x, y)));
    };
    GameData::CSAO_RailroadCrossing spec;
    spec.SizeX = 20.0;
    spec.SizeZ = 10.0;
    spec.RailCenterPosition = 2.0;
    spec.GatePosition = 6.0;
    spec.LineLength = 400.0;
    spec.InitialTrainPosition = 0.0;
    spec.TrainSpeed = 20.0;
    spec.AlarmStartDistance = 100.0;
    spec.GateOpenDistance = 40.0;
    spec.GateCloseDistance = 10.0;
    Engine::CRoad road;
    Engine::CSAO_RailroadCrossing crossing(nullptr, spec, Placement(505, 0.0, 600.0), &road, &world, nullptr);

    ASSERT_EQ(world.created.size(), 3u);
    EXPECT_EQ(world.created[0].type, 506);
    // The first gate stands at x = -0.001, 6 (GatePosition) before the centre. The second stands 6
    // after the centre, turned 180. The third object lies on the rail at 600 - 2.
    EXPECT_DOUBLE_EQ(world.created[0].x, -0.001);
    EXPECT_DOUBLE_EQ(world.created[0].y, 594.0);
    EXPECT_DOUBLE_EQ(world.created[1].y, 606.0);
    EXPECT_DOUBLE_EQ(world.created[1].parameter, 180.0);
    EXPECT_TRUE(world.created[2].type == 507 || world.created[2].type == 508);
    EXPECT_DOUBLE_EQ(world.created[2].y, 598.0);
    EXPECT_TRUE(road.IsAtRailroadCrossing(595.0));

    Engine::CSAO_CrossingGate* gate = crossing.GetGate(0);
    ASSERT_NE(gate, nullptr);
    // The train starts 200 m out (x = -200): beyond the alarm distance of 100 + 10.
    crossing.AdvanceTime();
    EXPECT_EQ(gate->GetGateState(), CSAO_CrossingGate::Opened);
    // x = -110 after 4.5 s more: warning until x reaches -50.
    Steps(crossing, 225);
    EXPECT_EQ(gate->GetGateState(), CSAO_CrossingGate::Warning);
    // After 376 steps x = -49.6, and the gate is closing, state 2.
    Steps(crossing, 150);
    EXPECT_EQ(gate->GetState(), 2);
    // Past the far edge plus the clearing distance (x >= 20): raised again.
    Steps(crossing, 175);
    EXPECT_EQ(gate->GetGateState(), CSAO_CrossingGate::Raising);
    EXPECT_EQ(crossing.GetGate(1)->GetGateState(), CSAO_CrossingGate::Raising);
    // The train runs from -L/2 to +L/2 and starts again.
    EXPECT_NEAR(crossing.GetTrainPosition(), 551 * 0.4, 1e-6);
    Steps(crossing, 500);
    EXPECT_NEAR(crossing.GetTrainPosition(), std::fmod(1051 * 0.4, 400.0), 1e-6);
}

TEST(RailroadCrossingTest, SoundVolumeFollowsDistance)
{
    // Full volume up to 20, falling linearly to 0 at 80, so 50 gives half volume. Beyond 80 it
    // stays 0.
    const struct {
        double distance, volume;
    } cases[] = {{0, 1.0}, {20, 1.0}, {50, 0.5}, {80, 0.0}, {80.5, 0.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Engine::CSAO_RailroadCrossing::SoundVolume(c.distance), c.volume) << c.distance;
    }
}
