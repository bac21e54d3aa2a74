/*
 * Unit tests for the car base and its list, run on a CNormalCar that loads in-memory rule texts
 * and reports to a fake world that records the searches it is asked for. Each test builds a car
 * with MakeCar, which registers the rule text under a file name before the car is built. It then
 * moves the car with Steps, one AdvanceTime at a time, and checks speed, heading, velocity,
 * indicators, parts, lane turning or searches. The logic layer switch is static on CCar, so a test
 * that turns it off depends on TearDown turning it back on with the 0.2 s interval that the others
 * expect.
 */
#include "Engine/FakeWorld.h"
#include "Engine/Vehicles/CarList.h"
#include "Engine/Vehicles/NormalCar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Engine::CCar;
using Engine::CNormalCar;
using EngineTest::CarSpec;

namespace {

class CarTest : public ::testing::Test {
protected:
    // SetLogicLayer changes state shared by every car. Restoring it after each test stops one test
    // that switches thinking off from changing the timing of the tests that follow.
    void TearDown() override { CCar::SetLogicLayer(true, 0.2); }

    // A 2 m by 4 m car with top speed 100 and acceleration 50 on the given rules.
    std::unique_ptr<CNormalCar> MakeCar(const std::string& name, const std::string& rules)
    {
        // The text has to be registered before the constructor runs, because the car loads its
        // rules by this name through tree.Loader().
        tree.AddRules(name, rules);
        return std::make_unique<CNormalCar>(tree.Loader(), nullptr, CarSpec(2.0, 4.0, 100.0, 50.0), name.c_str(),
                                            &world);
    }

    // One call is one simulation step. The counts in these tests treat a step as 0.02 s: 25 steps
    // make the 500 that GetWinkerTime reports.
    static void Steps(CCar& car, int count)
    {
        for (int i = 0; i < count; ++i) {
            car.AdvanceTime();
        }
    }

    EngineTest::RuleTree tree;
    EngineTest::FakeWorld world;
};

} // namespace

// actionAcceleration(1) adds 1 on every pass of the rules, so the speed counts the passes. Passes
// fall on steps 1, 12 and 23, and the steps in between leave the speed alone.
TEST_F(CarTest, ThinksInItsFirstStepAndThenEveryEleventhStep)
{
    auto car = MakeCar("CarTiming.txt", "actionAcceleration(1).");
    Steps(*car, 1);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 1.0);
    Steps(*car, 10);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 1.0);
    Steps(*car, 1);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 2.0);
    Steps(*car, 11);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 3.0);
}

TEST_F(CarTest, WithTheLogicLayerOffTheCarKeepsItsSpeedAndHeading)
{
    // This is set before the car is built and stays off for the whole test. TearDown turns it back
    // on.
    CCar::SetLogicLayer(false, 0.2);
    auto car = MakeCar("CarDisabled.txt", "actionAcceleration(1). actionWheel(right, 0.5).");
    // Rules that would speed up and turn right never run, so 30 steps leave both the set speed and
    // the zero heading unchanged.
    car->SetSpeed(30.0);
    Steps(*car, 30);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 30.0);
    EXPECT_DOUBLE_EQ(car->GetHeading(), 0.0);
}

TEST_F(CarTest, RulesSteerAccelerateAndSetIndicatorsInPassOrder)
{
    auto car = MakeCar("CarDriven.txt", "actionWheel(right, 0.5). actionAcceleration(10). actionWinker(left, on).");
    // One step runs the rules once, in the order wheel, accelerator, indicator.
    Steps(*car, 1);
    // The wheel is asked before the accelerator: a standing car is not turned.
    EXPECT_DOUBLE_EQ(car->GetHeading(), 0.0);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 10.0);
    // Index 0 is the left indicator, the one the rule switched on.
    EXPECT_TRUE(car->IsWinkerOn(0));
    // Step 12 is the second pass. The wheel now acts at speed 10, and the accelerator then raises
    // the speed to 20.
    Steps(*car, 11);
    // 0.5 m of the 10 km/h x 0.2 s that one interval covers.
    EXPECT_DOUBLE_EQ(car->GetHeading(), -std::asin(0.25));
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 20.0);
    // The velocity uses the new speed and the turned heading: vx = -sin(-asin 0.25) x 20 = 0.25 x
    // 20 = 5, so turning right gives positive x.
    float vx = 0, vy = 0;
    car->GetVelocity(vx, vy);
    EXPECT_NEAR(vx, 0.25 * 20.0, 1e-5);
    EXPECT_NEAR(vy, std::cos(std::asin(0.25)) * 20.0, 1e-5);
}

TEST_F(CarTest, VelocityIsTheSpeedAlongTheHeadingToTheBitAndToTheSignOfZero)
{
    // The rule text holds only a comment line, so the rules never act and the test drives the car
    // by hand.
    auto car = MakeCar("CarVelocity.txt", "% none\n");
    struct Case {
        double heading;
        double speed;
    } cases[] = {
        {0.0, 30.0}, {-0.0, 30.0}, {0.0, -30.0}, {-0.0, -30.0}, {0.0, 0.0},
        {-std::asin(0.25), 20.0}, {1e-300, 50.0}, {-std::asin(1.0), 7.0},
    };
    for (const Case& c : cases) {
        car->SetSpeed(c.speed);
        car->SetHeading(c.heading);
        float vx = 0, vy = 0;
        car->GetVelocity(vx, vy);
        // Each expected value is worked out in double and rounded once to float, so an exact match
        // needs the same formula. With heading 0 and speed 30, -sin(0) x 30 is -0.0. With heading
        // -0.0 it is +0.0. Heading 1e-300 at speed 50 gives a double below float range, which
        // rounds to -0.0f. The signbit check tells those zeros apart.
        const float x = static_cast<float>(-std::sin(c.heading) * c.speed);
        const float y = static_cast<float>(std::cos(c.heading) * c.speed);
        EXPECT_EQ(vx, x) << c.heading << " " << c.speed;
        EXPECT_EQ(std::signbit(vx), std::signbit(x)) << c.heading << " " << c.speed;
        EXPECT_EQ(vy, y) << c.heading << " " << c.speed;
    }
}

TEST_F(CarTest, SteeringCasesFollowSpeedAndInterval)
{
    auto car = MakeCar("CarSteer.txt", "% none\n");
    struct Case {
        double speed;
        int side;
        float amount;
        double heading;
    } cases[] = {
        {0.0, 1, 1.0f, 0.0},                     // standing: straight
        {10.0, 1, 0.5f, -std::asin(0.25)},       // right: positive lateral velocity
        {10.0, 0, 0.5f, std::asin(0.25)},        // left
        {10.0, 1, 5.0f, -std::asin(1.0)},        // capped at a quarter turn
        {10.0, 1, 0.0f, 0.0},                    // no amount
        {10.0, 0, -5.0f, -std::asin(1.0)},       // a negative amount is capped too: right
        {10.0, 1, -0.5f, std::asin(0.25)},       // and within the cap turns the other way
    };
    // Each case expects the heading from its own Steer call alone: the zero amount gives 0 right
    // after a quarter turn. So Steer replaces the heading rather than adding to it. A negative
    // amount turns to the opposite side, and the quarter-turn cap applies to either sign.
    for (const Case& c : cases) {
        car->SetSpeed(c.speed);
        car->Steer(c.side, c.amount);
        EXPECT_DOUBLE_EQ(car->GetHeading(), c.heading) << c.speed << " " << c.side << " " << c.amount;
    }
}

TEST_F(CarTest, AccelerationStaysWithinZeroAndTheTopSpeedAndNegativeLightsTheBrakes)
{
    auto car = MakeCar("CarAccelerate.txt", "% none\n");
    // The amount is added to the speed directly: 0 + 150 is held at the top speed 100, and 100 -
    // 250 is held at 0 rather than going to -150.
    car->Accelerate(150.0f);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 100.0);
    EXPECT_FALSE(car->IsBraking());
    car->Accelerate(-250.0f);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 0.0);
    EXPECT_TRUE(car->IsBraking());
    // Braking at a standstill still lights the brakes, although the speed cannot fall below zero.
    car->Accelerate(-1.0f);
    EXPECT_DOUBLE_EQ(car->GetSpeed(), 0.0);
    EXPECT_TRUE(car->IsBraking());
    EXPECT_FLOAT_EQ(car->GetMaxAccelerationPerformance(), 10.0f);
}

TEST_F(CarTest, MaxMovePerformanceDependsOnSpeed)
{
    auto car = MakeCar("CarMove.txt", "% none\n");
    const struct {
        double speed;
        double metres;
    } cases[] = {{0, 0}, {2.9, 0}, {3, 20}, {9.9, 20}, {10, 40}, {19.9, 40}, {20, 40}, {30, 30}, {39, 21}, {40, 20}, {90, 20}};
    // The table steps with speed: 0 below 3, 20 from 3 to under 10, 40 from 10 to 20, then 60
    // minus the speed down to a floor of 20, as with 30 giving 30 and 39 giving 21. Each figure is
    // multiplied by 0.2/3.6, the metres that many km/h cover in 0.2 s. For example 40 gives 2.22
    // m.
    for (const auto& c : cases) {
        car->SetSpeed(c.speed);
        EXPECT_NEAR(car->GetMaxMovePerformance(), c.metres * 0.2 / 3.6, 1e-5) << c.speed;
    }
}

TEST_F(CarTest, IndicatorTimeRunsWhileOnAndRestartsOnlyOnAChange)
{
    // The logic is off so that the rules cannot touch the indicators while the test steps the car.
    CCar::SetLogicLayer(false, 0.2);
    auto car = MakeCar("CarWinker.txt", "% none\n");
    EXPECT_EQ(car->GetWinkerTime(1), 0);
    car->SetWinker(1, true);
    Steps(*car, 25);
    EXPECT_EQ(car->GetWinkerTime(1), 500);
    // Switching on an indicator that is already on keeps its time running: 5 more steps take 500
    // to 600 rather than restarting from 0.
    car->SetWinker(1, true);
    Steps(*car, 5);
    EXPECT_EQ(car->GetWinkerTime(1), 600);
    car->SetWinker(1, false);
    EXPECT_EQ(car->GetWinkerTime(1), 0);
    EXPECT_EQ(car->GetWinkerTime(0), 0);
}

TEST_F(CarTest, AtMostFourPartsEachOnce)
{
    auto car = MakeCar("CarParts.txt", "% none\n");
    Engine::C2DObject parts[5];
    for (int i = 0; i < 4; ++i) {
        // Each new part takes the next index, 0 to 3.
        EXPECT_EQ(car->AddPart(&parts[i]), i);
    }
    // Adding a part the car already holds returns its existing index and takes no second slot. A
    // fifth distinct part is refused with -1.
    EXPECT_EQ(car->AddPart(&parts[2]), 2);
    EXPECT_EQ(car->AddPart(&parts[4]), -1);
    car->RemovePart(&parts[1]);
    int count = 0;
    // Removing index 1 closes the gap while keeping the order of the others, so three parts remain
    // in indices 0 to 2.
    Engine::C2DObject* const* held = car->GetParts(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(held[0], &parts[0]);
    EXPECT_EQ(held[1], &parts[2]);
    EXPECT_EQ(held[2], &parts[3]);
}

TEST_F(CarTest, NeighbourSearchProbesBesideTheCarInItsDirection)
{
    auto car = MakeCar("CarSearch.txt", "% none\n");
    car->SetPosition({-5.0, 100.0});
    for (bool up : {true, false}) {
        car->SetUpLane(up);
        world.searches.clear();
        // Choice 0 probes the car's own x. Choices 1 and 2 probe one car width, 2 m, to its left
        // and its right. In the up lane left is -7. In the down lane the sides swap, so left is
        // -3.
        for (int choice = 0; choice < 3; ++choice) {
            car->FindAmbientObject(choice, 90.0f, 130.0f);
        }
        ASSERT_EQ(world.searches.size(), 3u);
        const double left = up ? -7.0 : -3.0;
        const double right = up ? -3.0 : -7.0;
        EXPECT_DOUBLE_EQ(world.searches[0].x, -5.0);
        EXPECT_DOUBLE_EQ(world.searches[1].x, left);
        EXPECT_DOUBLE_EQ(world.searches[2].x, right);
        EXPECT_EQ(world.searches[0].up, up);
        EXPECT_DOUBLE_EQ(world.searches[0].width, 2.0);
        EXPECT_DOUBLE_EQ(world.searches[0].y1, 90.0);
        EXPECT_DOUBLE_EQ(world.searches[0].y2, 130.0);
        // The world receives the car through its IAmbientObject interface, and the test compares
        // against that converted pointer.
        EXPECT_EQ(world.searches[0].searcher, static_cast<CarLogic::IAmbientObject*>(car.get()));
    }
}

TEST_F(CarTest, TurningToTheOtherDirectionTurnsTheModelOnce)
{
    auto car = MakeCar("CarTurn.txt", "% none\n");
    car->SetUpLane(true);
    // In the up lane the model matrix is the identity.
    EXPECT_TRUE(D3DXMatrixIsIdentity(&car->GetModelMatrix()));
    car->SetUpLane(false);
    // In the down lane _11 and _33 are both -1, a half turn about the vertical axis.
    EXPECT_NEAR(car->GetModelMatrix()._11, -1.0f, 1e-6);
    EXPECT_NEAR(car->GetModelMatrix()._33, -1.0f, 1e-6);
    // Asking for the down lane again leaves the matrix as it is rather than turning the model
    // back.
    car->SetUpLane(false);
    EXPECT_NEAR(car->GetModelMatrix()._11, -1.0f, 1e-6);
}

TEST_F(CarTest, SizesAndSpecialStateReachTheRules)
{
    auto car = MakeCar("CarSize.txt", "% none\n");
    float width = 0, length = 0;
    car->GetSize(width, length);
    EXPECT_FLOAT_EQ(width, 2.0f);
    EXPECT_FLOAT_EQ(length, 4.0f);
    // A new car has special state 0 and runs in the up lane.
    EXPECT_EQ(car->GetSpecialState(), 0);
    EXPECT_TRUE(car->IsRunningInUpLane());
}

TEST(CarListTest, SortsByRoadPositionAndUpdatesEveryCar)
{
    EngineTest::RuleTree tree;
    EngineTest::FakeWorld world;
    tree.AddRules("ListCar.txt", "actionAcceleration(5).");
    Engine::CCarList list;
    const double positions[] = {30.0, -10.0, 120.0, 55.0};
    for (double y : positions) {
        CSharedPtr<CCar> car(
            new CNormalCar(tree.Loader(), nullptr, CarSpec(2.0, 4.0, 100.0, 50.0), "ListCar.txt", &world));
        car->SetPosition({-2.0, y});
        list.Add(car);
    }
    // Sort(true) orders the cars by descending y and Sort(false) by ascending y.
    list.Sort(true);
    EXPECT_DOUBLE_EQ(list.GetAt(0)->GetPosition().y, 120.0);
    EXPECT_DOUBLE_EQ(list.GetAt(3)->GetPosition().y, -10.0);
    list.Sort(false);
    EXPECT_DOUBLE_EQ(list.GetAt(0)->GetPosition().y, -10.0);
    EXPECT_DOUBLE_EQ(list.GetAt(1)->GetPosition().y, 30.0);
    EXPECT_DOUBLE_EQ(list.GetAt(3)->GetPosition().y, 120.0);
    // UpdateAll gives every car one pass of its rules, so each speed becomes 5.
    list.UpdateAll();
    for (int i = 0; i < list.GetSize(); ++i) {
        EXPECT_DOUBLE_EQ(list.GetAt(i)->GetSpeed(), 5.0);
    }
    // Removal takes the raw pointer held by the shared pointer that GetAt returns.
    list.Remove(list.GetAt(1).Get());
    EXPECT_EQ(list.GetSize(), 3);
}
