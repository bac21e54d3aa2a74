/*
 * Checks the bike's driving model on one record (top speed 60, acceleration 30, brake 60, steering
 * 720): how gradient and drag reshape throttle and brake, the step-limited speed response, the
 * handle's turn and lean, damage with its camera shake, and driving by a rule program. Each
 * ApplyInput or AdvanceTime call is one 0.02 s step, so expected values are per-step sums such as
 * 30 × 0.02 = 0.6 from a standstill. The rule-program tests load rule text into a tree and attach
 * it as the bike's logic before stepping.
 */
#include "Engine/Vehicles/Bike.h"

#include "Engine/FakeWorld.h"
#include "GameData/BikeData.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::CBike;

namespace {

// The bike's step: one ApplyInput or AdvanceTime advances this many seconds.
constexpr double Step = 0.02;

GameData::CBikeData Record()
{
    GameData::CBikeData data;
    data.TopSpeed = 60;
    data.Durability = 100;
    data.SteeringSpeed = 720;
    data.AccelerationPerformance = 30;
    data.BrakePerformance = 60;
    data.Size = {0.8, 1.2, 2.0};
    data.EyePosition = {0.0, 1.5, 0.2};
    return data;
}

TEST(Bike, GradientTurnsThrottleIntoBrakeAndWeakensBraking)
{
    struct Case {
        double input, gradient;
        double accelerator, brake, brakeFactor;
    };
    const Case cases[] = {
        {1.0, 0.1, 0.9, 0.0, 1.0},  // uphill: at most 0.9 throttle
        {1.0, 1.5, 0.0, 0.5, 1.0},  // steep: the throttle becomes braking
        {-0.5, -0.2, 0.0, 0.5, 0.8}, // downhill: braking is weaker
        {0.5, 0.0, 0.5, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        CBike bike(nullptr, Record());
        // The arguments used here are throttle, steering offset, gradient and then drag.
        bike.ApplyInput(c.input, 0.0, c.gradient, 0.0, 0.0);
        EXPECT_NEAR(bike.GetAccelerator(), c.accelerator, 1e-12) << c.gradient;
        EXPECT_NEAR(bike.GetBrake(), c.brake, 1e-12) << c.gradient;
        EXPECT_NEAR(bike.GetBrakeFactor(), c.brakeFactor, 1e-12) << c.gradient;
    }
}

TEST(Bike, SpeedFollowsThrottleWithinItsLimits)
{
    CBike bike(nullptr, Record());
    bike.ApplyInput(1.0, 0.0, 0.0, 0.0, 0.0);
    // From a standstill the change is limited by the acceleration: A km/h per second.
    EXPECT_NEAR(bike.GetSpeed(), 30.0 * Step, 1e-9);
    EXPECT_NEAR(bike.GetLastAcceleration(), 30.0, 1e-9);
    for (int i = 0; i < 2000; ++i)
        bike.ApplyInput(1.0, 0.0, 0.0, 0.0, 0.0);
    // 2000 steps is 40 s, long enough to settle at top speed without going over it.
    EXPECT_NEAR(bike.GetSpeed(), 60.0, 1e-6);
    EXPECT_LE(bike.GetSpeed(), 60.0);

    // Half throttle settles at half the top speed.
    for (int i = 0; i < 2000; ++i)
        bike.ApplyInput(0.5, 0.0, 0.0, 0.0, 0.0);
    EXPECT_NEAR(bike.GetSpeed(), 30.0, 1e-3);

    // Drag lowers the top speed: v = 60 (1 - sin(d / 3)).
    for (int i = 0; i < 4000; ++i)
        bike.ApplyInput(1.0, 0.0, 0.0, 0.3, 0.0);
    EXPECT_NEAR(bike.GetSpeed(), 60.0 * (1.0 - std::sin(0.1)), 1e-3);
}

TEST(Bike, BrakingNeverGoesBelowZero)
{
    CBike bike(nullptr, Record());
    bike.ApplyInput(-1.0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(bike.GetSpeed(), 0.0);
    bike.SetSpeed(40.0);
    bike.ApplyInput(-1.0, 0.0, 0.0, 0.0, 0.0);
    // Full brake: the throttle term (-40/60, limited to -a) and the brake B.
    EXPECT_NEAR(bike.GetSpeed(), 40.0 - (30.0 + 60.0) * Step, 1e-9);
}

TEST(Bike, HandleTurnsTowardsTheInputAtItsSpeed)
{
    CBike bike(nullptr, Record());
    // A full offset to the right turns the target 20 degrees to the right (negative).
    bike.ApplyInput(0.0, 1.0, 0.0, 0.0, 0.0);
    bike.AdvanceTime();
    // 720 degrees per second is about 0.2513 radians per step, so the second step already reaches
    // MaxHandle.
    double perStep = 720 * 0.017453292 * Step;
    EXPECT_NEAR(bike.GetHeading(), -perStep, 1e-9);
    bike.AdvanceTime();
    EXPECT_NEAR(bike.GetHeading(), -CBike::MaxHandle, 1e-12);
    // The lean widens the footprint and tilts the viewpoint.
    EXPECT_NEAR(bike.GetWidth(), 0.8 + std::tan(CBike::MaxHandle * 0.5235988) * 1.2, 1e-6);
    EXPECT_NE(bike.GetViewpoint().x, 0.0f);
    // Stopping the bike resets the heading, the footprint width and the viewpoint height.
    bike.StopBike();
    EXPECT_EQ(bike.GetHeading(), 0.0);
    EXPECT_NEAR(bike.GetWidth(), 0.8, 1e-12);
    EXPECT_FLOAT_EQ(bike.GetViewpoint().y, 1.5f);
}

TEST(Bike, DamageCostsDurabilityAndShakesTheCamera)
{
    CBike bike(nullptr, Record());
    EXPECT_EQ(bike.GetShakeOffset().x, 0.0f);
    // The first argument is taken from durability directly (100 - 0.3) and starts a 0.5 s shake;
    // the second argument is also taken away, leaving 79.7.
    bike.TakeDamage(0.3, 0.0);
    EXPECT_NEAR(bike.GetDurability(), 99.7, 1e-12);
    EXPECT_EQ(bike.GetShakeTime(), 0.5);
    bike.TakeDamage(0.0, 20.0);
    EXPECT_NEAR(bike.GetDurability(), 79.7, 1e-12);
    bike.TakeDamage(60.0, 80.0);
    // Durability is held at zero instead of going negative.
    EXPECT_EQ(bike.GetDurability(), 0.0);
    // The shake dies away with the bike's own clock.
    for (int i = 0; i < 30; ++i)
        bike.AdvanceTime();
    EXPECT_EQ(bike.GetShakeTime(), 0.0);
    EXPECT_EQ(bike.GetShakeOffset().y, 0.0f);
}

TEST(Bike, EveryCameraShakeOffsetStaysWithinThirtyPerCentOfTheAmplitude)
{
    CBike bike(nullptr, Record());
    // A scrape of 0.3 m shakes by 0.03 m, fading over half a second.
    bike.TakeDamage(0.3, 0.0);
    for (int i = 0; i < 25; ++i) {
        bike.AdvanceTime();
        // The amplitude falls linearly with the shake time left, from 0.03 at 0.5 s down to zero.
        const double amplitude = 0.03 * bike.GetShakeTime() / 0.5;
        const D3DXVECTOR3 offset = bike.GetShakeOffset();
        EXPECT_LE(std::fabs(offset.x), 1.3 * amplitude + 1e-7) << i;
        EXPECT_LE(std::fabs(offset.y), 1.3 * amplitude + 1e-7) << i;
        EXPECT_EQ(offset.z, 0.0f);
    }
}

class BikeProgram : public ::testing::Test {
protected:
    // Adds the rule text under the given name, then makes it the bike's logic.
    void Drive(CBike& bike, const std::string& name, const std::string& rules)
    {
        tree.AddRules(name, rules);
        bike.SetLogic(&world, name.c_str(), tree.Loader());
    }
    static void Steps(CBike& bike, int count)
    {
        for (int i = 0; i < count; ++i)
            bike.AdvanceTime();
    }
    EngineTest::RuleTree tree;
    EngineTest::FakeWorld world;
};

TEST_F(BikeProgram, AProgramNeverTakesTheBikeBeyondItsTopSpeed)
{
    CBike bike(nullptr, Record());
    Drive(bike, "BikeFlat.txt", "actionAcceleration(100).");
    ASSERT_TRUE(bike.IsDrivenByLogic());
    // Twelve steps at a requested acceleration of 100 already reach exactly 60 and stop there.
    Steps(bike, 12);
    EXPECT_EQ(bike.GetSpeed(), 60.0);
    bike.Accelerate(30.0f);
    EXPECT_EQ(bike.GetSpeed(), 60.0);
}

TEST_F(BikeProgram, TheHandleGoesStraightOnceTheProgramStopsSteering)
{
    CBike bike(nullptr, Record());
    bike.SetSpeed(30.0);
    Drive(bike, "BikeSteer.txt", "actionWheel(right, 1.5).");
    Steps(bike, 11);
    EXPECT_LT(bike.GetHeading(), -0.1);
    Drive(bike, "BikeStraight.txt", "% none\n");
    // Twenty-one steps under a program without rules bring the heading back to exactly zero.
    Steps(bike, 11 + 10);
    EXPECT_EQ(bike.GetHeading(), 0.0);
}

TEST(Bike, IsKindFiveRunningUp)
{
    CBike bike(nullptr, Record());
    EXPECT_EQ(bike.GetKind(), Engine::CCar::KindBike);
    // A new bike is of kind KindBike, in special state 2, in the up lane, not driven by logic, and
    // takes its top speed from the record.
    EXPECT_EQ(bike.GetSpecialState(), 2);
    EXPECT_TRUE(bike.IsUpLane());
    EXPECT_FALSE(bike.IsDrivenByLogic());
    EXPECT_EQ(bike.GetMaxSpeed(), 60.0);
}

} // namespace
