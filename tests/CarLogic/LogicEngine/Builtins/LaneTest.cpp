/*
 * Tests the lane and strip built-ins against a fake two-lane road, checking the objects found and
 * the exact queries sent to the fake world, lane or car. SetUp builds the road and puts Self in
 * the up lane at x -2; DriveUp and DriveDown flip the direction between cases, and LoadClean drops
 * the calls that Load makes while binding Self and CurrentLane, so only the built-in's own queries
 * are compared. Found objects are compared by identity through ObjectOf against the world's lanes
 * and sidewalks.
 */
#include "BuiltinFixture.h"

using namespace BuiltinTest;

namespace {

class LaneBuiltins : public BuiltinFixture {
protected:
    void SetUp() override
    {
        // Lanes at x -5, -2 (up) and 2, 5 (down); sidewalks at -8 and 8.
        world.BuildTwoLaneRoad();
        // Every test starts as an up-lane car at x -2, y 100.
        DriveUp();
    }
    // Self as an up-lane object in the lane at x -2.
    void DriveUp()
    {
        car.up = true;
        car.x = -2;
        car.y = 100;
    }
    // Self as a down-lane object in the lane at x 2.
    void DriveDown()
    {
        car.up = false;
        // y is left at 100, so both directions look from the same height on the road.
        car.x = 2;
    }
    // Indices 0 to 3 run from the lane at x -5 to the one at x 5.
    const IBindable* LaneAt(int index) const { return world.lanes[static_cast<std::size_t>(index)].Get(); }
    const IBindable* SidewalkAt(int side) const { return world.sidewalks[side].Get(); }
    // Loads goal and forgets the calls that binding Self and CurrentLane made.
    void LoadClean(const char* goal)
    {
        Load(goal);
        // Load calls GetPosition and asks the world for the current lane, and those calls would
        // otherwise appear in the comparisons.
        world.calls.clear();
        car.calls.clear();
    }
};

// Sides are taken from the driver's seat: an up car's left lane is GetLane(x, 1), a down car's
// left is GetLane(x, 2), and the sidewalk indices swap the same way.
TEST_F(LaneBuiltins, LanesAndSidewalksOnTheDriversSides)
{
    const struct {
        bool up;
        const char* goal;
        const char* asked;
        int found; // the lane or sidewalk index found
    } cases[] = {
        {true, "lane(Self, current, L)", "GetLane(-2, 0)", 1},
        {true, "lane(Self, left, L)", "GetLane(-2, 1)", 0},
        {true, "lane(Self, right, L)", "GetLane(-2, 2)", 2},
        {false, "lane(Self, current, L)", "GetLane(2, 0)", 2},
        {false, "lane(Self, left, L)", "GetLane(2, 2)", 3},
        {false, "lane(Self, right, L)", "GetLane(2, 1)", 1},
        {true, "sidewalk(Self, left, S)", "GetSidewalk(0)", 0},
        {true, "sidewalk(Self, right, S)", "GetSidewalk(1)", 1},
        {false, "sidewalk(Self, left, S)", "GetSidewalk(1)", 1},
        {false, "sidewalk(Self, right, S)", "GetSidewalk(0)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        if (c.up)
            DriveUp();
        else
            DriveDown();
        LoadClean(c.goal);
        ASSERT_TRUE(Run());
        EXPECT_EQ(world.calls, std::vector<std::string>{c.asked});
        // Goals beginning with 'l' are lane goals; the rest are sidewalk goals.
        bool isLane = c.goal[0] == 'l';
        EXPECT_EQ(ObjectOf(0, 2), isLane ? LaneAt(c.found) : SidewalkAt(c.found));
    }
}

TEST_F(LaneBuiltins, LaneFailures)
{
    // CurrentLane is already bound by Load to lane 1, and the goal still holds because the lane
    // found is that same lane.
    EXPECT_TRUE(Prove("lane(Self, current, CurrentLane)")); // the lane resolution names
    // An unknown side, a number, an unbound side, or current for a sidewalk all fail before the
    // world is asked.
    for (const char* goal : {"lane(Self, middle, L)", "lane(Self, 1, L)", "lane(Self, S, L)", "sidewalk(Self, current, S)"}) {
        LoadClean(goal);
        EXPECT_FALSE(Run()) << goal;
        EXPECT_TRUE(world.calls.empty()) << goal;
    }
    // At x -5 the up car's left has no lane, so the goal fails.
    car.x = -5;
    EXPECT_FALSE(Prove("lane(Self, left, L)")); // no lane beyond the outermost
    // Removing the right-hand sidewalk makes the up car's right-sidewalk goal fail.
    world.sidewalks[1] = CSharedPtr<Fakes::FakeSidewalk>();
    EXPECT_FALSE(Prove("sidewalk(Self, right, S)"));
    Fakes::FakeSignal signal;
    Load("lane(G, current, L)");
    // A signal bound as the object fails the lane goal.
    BindObject(0, 0, Fakes::Borrow(signal));
    EXPECT_FALSE(Run());
}

TEST_F(LaneBuiltins, NearestSidewalk)
{
    ASSERT_TRUE(Prove("nearestSidewalk(Self, S)"));
    // From x -2 the sidewalks lie 6 and 10 away, so index 0 is nearest; from x 3 they lie 11 and 5
    // away, giving index 1.
    EXPECT_EQ(ObjectOf(0, 1), SidewalkAt(0));
    car.x = 3;
    ASSERT_TRUE(Prove("nearestSidewalk(Self, S)"));
    EXPECT_EQ(ObjectOf(0, 1), SidewalkAt(1));
    car.x = 0; // exactly between: the right-hand one
    ASSERT_TRUE(Prove("nearestSidewalk(Self, S)"));
    EXPECT_EQ(ObjectOf(0, 1), SidewalkAt(1));
    // A course without one of the sidewalks has no nearest.
    world.sidewalks[0] = CSharedPtr<Fakes::FakeSidewalk>();
    // This fails even though the sidewalk at index 1 is still present.
    EXPECT_FALSE(Prove("nearestSidewalk(Self, S)"));
}

TEST_F(LaneBuiltins, WhereThingsLieAsSeenBySelf)
{
    const struct {
        bool up;
        const char* goal;
        int lane; // bound to the first argument; -1 for none
        bool proved;
    } cases[] = {
        {true, "locateOn(L, left)", 0, true},     {true, "locateOn(L, right)", 2, true},
        {true, "locateOn(L, left)", 1, true},     // the same x counts as left
        {false, "locateOn(L, left)", 3, true},    {false, "locateOn(L, right)", 1, true},
        {false, "locateOn(L, left)", 2, true},    {true, "locateOn(Self, S)", -1, false},
        {true, "locateOnY(Self, 120, front)", -1, true}, {true, "locateOnY(Self, 80, rear)", -1, true},
        {true, "locateOnY(Self, 100, rear)", -1, true},  {false, "locateOnY(Self, 80, front)", -1, true},
        {false, "locateOnY(Self, 100, rear)", -1, true}, {true, "locateOnY(Self, X, W)", -1, false},
        {true, "sameDirection(Self, L)", 0, true},       {true, "sameDirection(Self, L)", 2, false},
        {false, "sameDirection(Self, L)", 3, true},
    };
    for (const auto& c : cases) {
        if (c.up)
            DriveUp();
        else
            DriveDown();
        Load(c.goal);
        // The strip is sameDirection's second argument, locateOn's first.
        if (c.lane >= 0)
            BindObject(0, c.goal[0] == 's' ? 1 : 0, world.lanes[static_cast<std::size_t>(c.lane)]);
        EXPECT_EQ(Run(), c.proved) << c.goal << " lane " << c.lane << (c.up ? " up" : " down");
    }
    DriveUp();
    Fakes::FakeSignal signal;
    // A signal at y 130 lies ahead of the up car at y 100, so W binds front.
    signal.y = 130;
    Load("locateOnY(Self, G, W)");
    BindObject(0, 1, Fakes::Borrow(signal));
    ASSERT_TRUE(Run());
    EXPECT_EQ(Value(0, 2), "front");
    Load("sameDirection(Self, S)");
    BindObject(0, 1, world.sidewalks[0]); // a road strip, but not a lane
    EXPECT_FALSE(Run());
}

TEST_F(LaneBuiltins, LateralDistanceToAStrip)
{
    Load("distance(L, X), distance(S, Y)");
    BindObject(0, 0, world.lanes[0]);
    BindObject(1, 0, world.sidewalks[1]);
    ASSERT_TRUE(Run());
    // From x -2, lane 0 at -5 is 3 away and sidewalk 1 at 8 is 10 away.
    EXPECT_EQ(Value(0, 1), "3.0");
    EXPECT_EQ(Value(1, 1), "10.0");
    Load("distance(L, 3)");
    BindObject(0, 0, world.lanes[0]);
    EXPECT_FALSE(Run()); // bound output
    // Self is not a strip, so the goal fails.
    EXPECT_FALSE(Prove("distance(Self, X)"));
}

TEST_F(LaneBuiltins, AmbientObjectSearchesTheLaneAroundSelf)
{
    Fakes::FakeCar other;
    // Lane 1, at x -2, is the lane Load binds to CurrentLane.
    Fakes::FakeLane& current = *world.lanes[1];
    current.found = Fakes::Borrow(other);
    ASSERT_TRUE(Prove("ambientObject(CurrentLane, 30, 0, O)"));
    // The up car at y 100 with 30 ahead and 0 behind searches from 100 to 130, asking as Self.
    EXPECT_EQ(current.CallsOf("FindAmbientObject"), std::vector<std::string>{"FindAmbientObject(100, 130)"});
    EXPECT_EQ(current.lastAsker, &car);
    EXPECT_EQ(ObjectOf(0, 3), AsBindable(other));

    current.calls.clear();
    // A window of -5 ahead and 0 behind is empty, so the lane is not searched; the check below
    // shows no calls from these three goals.
    EXPECT_FALSE(Prove("ambientObject(CurrentLane, -5, 0, O)")); // empty window: no search
    EXPECT_FALSE(Prove("ambientObject(CurrentLane, 30, 0, Self)")); // bound output
    EXPECT_FALSE(Prove("ambientObject(CurrentLane, A, 0, O)"));
    EXPECT_TRUE(current.CallsOf("FindAmbientObject").empty());

    // A lane that finds nothing makes the goal fail.
    current.found = CSharedPtr<CarLogic::IAmbientObject>();
    EXPECT_FALSE(Prove("ambientObject(CurrentLane, 30, 0, O)"));

    // Down the road ahead lies below y.
    Fakes::FakeLane& down = *world.lanes[2];
    down.found = Fakes::Borrow(other);
    DriveDown();
    ASSERT_TRUE(Prove("ambientObject(CurrentLane, 30, 5, O)"));
    // The down car at y 100 with 30 ahead and 5 behind searches from 70 to 105.
    EXPECT_EQ(down.CallsOf("FindAmbientObject"), std::vector<std::string>{"FindAmbientObject(70, 105)"});
}

TEST_F(LaneBuiltins, ObstaclePassesTheSideUnexchanged)
{
    Fakes::FakeCar other;
    // The car's neighbour query answers with other whatever window it is given.
    car.neighbour = Fakes::Borrow(other);
    ASSERT_TRUE(Prove("obstacle(Self, right, 20, 5, O)"));
    EXPECT_EQ(ObjectOf(0, 4), AsBindable(other));
    DriveDown();
    ASSERT_TRUE(Prove("obstacle(Self, right, 20, 5, O)"));
    ASSERT_TRUE(Prove("obstacle(Self, current, -20, 5, O)")); // no check of an empty window
    // The side is passed as 2 for right in both directions and 0 for current; windows are 95 to
    // 120 up and 80 to 105 down, and the down car's -20 ahead gives 120 to 105, still searched.
    EXPECT_EQ(car.CallsOf("FindAmbientObject"),
              (std::vector<std::string>{"FindAmbientObject(2, 95, 120)", "FindAmbientObject(2, 80, 105)",
                                        "FindAmbientObject(0, 120, 105)"}));
    car.calls.clear();
    // An unknown side or an unbound distance fails before the car is searched.
    EXPECT_FALSE(Prove("obstacle(Self, middle, 20, 5, O)"));
    EXPECT_FALSE(Prove("obstacle(Self, left, 20, B, O)"));
    EXPECT_TRUE(car.CallsOf("FindAmbientObject").empty());
    EXPECT_FALSE(Prove("obstacle(Self, left, 20, 5, Self)")); // unified: another object
    // A null neighbour makes the goal fail.
    car.neighbour = CSharedPtr<CarLogic::IAmbientObject>();
    EXPECT_FALSE(Prove("obstacle(Self, left, 20, 5, O)"));
}

} // namespace
