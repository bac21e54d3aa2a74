/*
 * Tests the motion built-ins, which read Self's performance, velocity, position and size from a
 * fake car and the road's figures from the fake world. Each Case loads one goal, expects Run to
 * match proved and, when argument is set, compares that argument's printed value. The cases cover
 * clamps by performance, the acceleration needed to stop, speeds, positions, sizes and distances,
 * and show that bound outputs fail before the world is queried and that a failed objectSize leaves
 * its width bound.
 */
#include "BuiltinFixture.h"

using namespace BuiltinTest;

namespace {

// A goal, whether it is proved, and then the printed value of one of its arguments.
struct Case {
    const char* goal;
    bool proved;
    // -1 skips the value check.
    int argument = -1;
    const char* value = "";
};

class MotionBuiltins : public BuiltinFixture {
protected:
    void Check(const Case& c)
    {
        Load(c.goal);
        // A failing ASSERT returns from Check only, so the caller's loop goes on to the next case.
        ASSERT_EQ(Run(), c.proved) << c.goal;
        if (c.argument >= 0) {
            EXPECT_EQ(Value(0, c.argument), c.value) << c.goal;
        }
    }
};

TEST_F(MotionBuiltins, ClampsByPerformance)
{
    // The wheel is limited to 0.3 times the factor, which must lie in 0 to 1, and acceleration to
    // 2 times the factor, so (3, 0.5) gives 1.0.
    car.maxMove = 0.3f;
    car.maxAcceleration = 2;
    const Case cases[] = {
        {"limitedWheelByPerformance(0.5, 1, R)", true, 2, "0.3"},
        {"limitedWheelByPerformance(-0.5, 1, R)", true, 2, "-0.3"},
        {"limitedWheelByPerformance(0.1, 1, R)", true, 2, "0.1"},
        {"limitedWheelByPerformance(0.5, 0, R)", true, 2, "0.0"},
        {"limitedWheelByPerformance(0.5, 1, 0.3)", true}, // unified: compared
        {"limitedWheelByPerformance(0.5, 1, 0.5)", false},
        {"limitedWheelByPerformance(0.5, 1.5, R)", false},
        {"limitedWheelByPerformance(0.5, -0.1, R)", false},
        {"limitedWheelByPerformance(W, 1, R)", false},
        {"limitedAccelByPerformance(3, 0.5, R)", true, 2, "1.0"},
        {"limitedAccelByPerformance(-3, 1, R)", true, 2, "-2.0"},
        {"maxMovePerformance(X)", true, 0, "0.3"},
        {"maxMovePerformance(0.3)", false}, // bound output
        {"maxAccelerationPerformance(X)", true, 0, "2.0"},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(MotionBuiltins, AccelerationToStop)
{
    car.velocityY = 10;
    car.y = 0;
    world.logicInterval = 0.2;
    Fakes::FakeSignal signal;
    signal.y = 20;

    // p = 0.2 × 10 = 2 and w = 2² / (20 × 2) = 0.1: the limit decides between -w and -p.
    car.maxAcceleration = 1;
    Check({"accelerationToStop(Self, 20, A)", true, 2, "-0.1"});
    Load("accelerationToStop(Self, G, A)");
    // A signal at y 20 as the target gives the same answer as the number 20.
    BindObject(0, 1, Fakes::Borrow(signal));
    ASSERT_TRUE(Run());
    EXPECT_EQ(Value(0, 2), "-0.1");
    car.maxAcceleration = 3;
    // With a limit of 3 the answer is -p, -2.0, instead of -w.
    Check({"accelerationToStop(Self, 20, A)", true, 2, "-2.0"});
    Check({"accelerationToStop(Self, -500, A)", true, 2, "-2.0"}); // behind: -p whatever the distance
    Check({"accelerationToStop(Self, Self, A)", true, 2, "-2.0"}); // level counts as behind
    Check({"accelerationToStop(Self, 20, -2)", false});
    Check({"accelerationToStop(Self, X, A)", false});

    // Down the road the same stretch lies below y.
    car.up = false;
    car.y = 100;
    car.velocityY = -10;
    car.maxAcceleration = 1;
    // Down the road, p = 0.2 × -10 = -2; the stretch 100 to 80 lies ahead and gives -0.1, while
    // 120 lies behind and gives -p = 2.0.
    Check({"accelerationToStop(Self, 80, A)", true, 2, "-0.1"});
    Check({"accelerationToStop(Self, 120, A)", true, 2, "2.0"});

    Load("accelerationToStop(G, 20, A)");
    BindObject(0, 0, Fakes::Borrow(signal));
    EXPECT_FALSE(Run()); // a signal is not drivable
}

TEST_F(MotionBuiltins, SpeedsAlongTheRoad)
{
    car.velocityY = -5.05f;
    // The speed is the magnitude of velocityY compared with a tolerance: 5.05 matches 5 but 5.2
    // does not.
    Check({"absoluteSpeedY(Self, 5)", true});
    car.velocityY = -5.2f;
    Check({"absoluteSpeedY(Self, 5)", false});
    Check({"absoluteSpeedY(Self, S)", true, 1, "5.2"});
    Check({"absoluteSpeedY(Self, fast)", false}); // 'fast' reads as 0

    Fakes::FakeCar other;
    const struct {
        float self, other;
        const char* relative;
    } speeds[] = {{-10, -6, "4.0"}, {10, 6, "4.0"}, {6, 10, "-4.0"}, {0, 3, "-3.0"}};
    for (const auto& s : speeds) {
        car.velocityY = s.self;
        other.velocityY = s.other;
        Load("relativeSpeedY(Self, O, R)");
        BindObject(0, 1, Fakes::Borrow(other));
        ASSERT_TRUE(Run());
        EXPECT_EQ(Value(0, 2), s.relative) << s.self << " " << s.other;
    }
    car.velocityY = -10;
    other.velocityY = -6;
    // A bound 4.05 is accepted against the computed 4.
    Load("relativeSpeedY(Self, O, 4.05)");
    BindObject(0, 1, Fakes::Borrow(other));
    EXPECT_TRUE(Run());
    Check({"relativeSpeedY(Self, O, R)", false}); // O unbound
}

TEST_F(MotionBuiltins, PositionsAndSizes)
{
    car.x = -2;
    car.y = 100;
    // Self is at x -2, y 100 with width 2 and length 4; the world gives goal position 750 and
    // speed limit 40, and a bound goalPosition is compared while a bound speedLimit fails.
    const Case cases[] = {
        {"forward(Self, 100, 20, R)", true, 3, "120.0"},
        {"forward(Self, 100, -20, R)", true, 3, "80.0"},
        {"forward(Self, 100, 20, 120)", false},
        {"forward(Self, Y, 20, R)", false},
        {"position(Self, X, Y)", true, 1, "-2.0"},
        {"position(Self, X, Y)", true, 2, "100.0"},
        {"position(Self, X, X)", true},
        {"position(Self, X, X)", true, 1, "-2.0"}, // the second binding goes past the first
        {"position(Self, 1, Y)", false},
        {"position(Self, X, 100)", false},
        {"position(f(Self), X, Y)", false},
        {"objectSize(Self, W, L)", true, 2, "4.0"},
        {"objectSize(Self, 2, 4)", true},
        {"objectSize(Self, 3, L)", false},
        {"objectSize(Self, W, L)", true, 1, "2.0"},
        {"objectSize(Self, W, W)", false}, // the length is compared with the width just bound
        {"objectSize(Self, f(W), L)", false},
        {"distanceY(Self, 30, D)", true, 2, "70.0"},
        {"distanceY(130, Self, D)", true, 2, "30.0"},
        {"distanceY(Self, 30, 70)", false},
        {"distanceY(Self, X, D)", false},
        {"goalPosition(G)", true, 0, "750.0"},
        {"goalPosition(750)", true},
        {"goalPosition(10)", false},
        {"speedLimit(X)", true, 0, "40.0"},
        {"speedLimit(40)", false},
    };
    for (const Case& c : cases)
        Check(c);
    car.up = false;
    // Down the road, forward subtracts, so 100 with 20 gives 80.
    Check({"forward(Self, 100, 20, R)", true, 3, "80.0"});
}

TEST_F(MotionBuiltins, TheWorldIsAskedOnlyAfterTheInputsPassed)
{
    car.y = 100;
    // The bound output fails before GetSpeedLimit is called; once unbound, the limit is asked at
    // Self's y.
    Check({"speedLimit(40)", false});
    EXPECT_TRUE(world.CallsOf("GetSpeedLimit").empty());
    Check({"speedLimit(X)", true});
    EXPECT_EQ(world.CallsOf("GetSpeedLimit"), std::vector<std::string>{"GetSpeedLimit(100)"});
    world.calls.clear();
    // The bound acceleration fails before the logic interval is read.
    Check({"accelerationToStop(Self, 20, 3)", false});
    EXPECT_TRUE(world.CallsOf("GetLogicInterval").empty());
}

TEST_F(MotionBuiltins, ObjectSizeLeavesTheWidthBoundWhenTheLengthFails)
{
    // The documented bind-then-fail: resolution's snapshot undoes it.
    Check({"objectSize(Self, W, 5)", false, 1, "2.0"});
}

} // namespace
