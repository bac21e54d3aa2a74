#include "Engine/WorldObject/2DObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Engine::C2DObject;
using Engine::C2DPoint;

namespace {

C2DObject Box(double x, double y, double width, double length)
{
    C2DObject box;
    box.SetSize(width, length, 1.0);
    box.SetPosition({x, y});
    return box;
}

} // namespace

TEST(FootprintTest, CornersAndDistanceFollowTheCentreAndSize)
{
    const C2DObject box = Box(1.0, 10.0, 2.0, 4.0);
    EXPECT_DOUBLE_EQ(box.GetFrontLeft().x, 0.0);
    EXPECT_DOUBLE_EQ(box.GetFrontLeft().y, 12.0);
    EXPECT_DOUBLE_EQ(box.GetRearRight().x, 2.0);
    EXPECT_DOUBLE_EQ(box.GetRearRight().y, 8.0);
    EXPECT_DOUBLE_EQ(box.GetDistance(Box(4.0, 14.0, 1, 1)), 5.0);
}

TEST(FootprintTest, TouchingBoxesDoNotOverlapButAMarginMakesThemSo)
{
    const C2DObject a = Box(0.0, 0.0, 2.0, 4.0);
    EXPECT_FALSE(a.Overlaps(Box(2.0, 0.0, 2.0, 4.0)));
    EXPECT_FALSE(a.Overlaps(Box(0.0, 4.0, 2.0, 4.0)));
    EXPECT_TRUE(a.Overlaps(Box(1.9, 3.9, 2.0, 4.0)));
    EXPECT_TRUE(a.OverlapsWithMargin(Box(0.0, 20.0, 2.0, 4.0), 16.5));
    EXPECT_FALSE(a.OverlapsWithMargin(Box(0.0, 20.0, 2.0, 4.0), 16.0));
}

TEST(FootprintTest, ChildPositionIsAnOffsetFromItsParentAndSharesItsSpeed)
{
    C2DObject parent = Box(3.0, 50.0, 2.0, 4.0);
    Engine::CChild2DObject child(&parent);
    child.SetPosition({-1.0, 0.5});
    EXPECT_DOUBLE_EQ(child.GetPosition().x, 2.0);
    EXPECT_DOUBLE_EQ(child.GetPosition().y, 50.5);
    child.SetSpeed(30.0);
    EXPECT_DOUBLE_EQ(parent.GetSpeed(), 30.0);
}

struct ClipCase {
    const char* name;
    double moverX, moverY, obstacleX, obstacleY;
    C2DPoint move;
    C2DPoint expected;
};

class ClipMoveTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipMoveTest, ClipsAsExpected)
{
    const ClipCase& c = GetParam();
    const C2DObject mover = Box(c.moverX, c.moverY, 2.0, 4.0);
    const C2DObject obstacle = Box(c.obstacleX, c.obstacleY, 2.0, 4.0);
    const C2DPoint result = mover.ClipMove(c.move, obstacle);
    EXPECT_NEAR(result.x, c.expected.x, 1e-9) << c.name;
    EXPECT_NEAR(result.y, c.expected.y, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipMoveTest,
    ::testing::Values(
        // Zero movement stays zero even inside another box.
        ClipCase{"zero", 0, 0, 0.5, 0.5, {0, 0}, {0, 0}},
        // Stopping exactly at the gap is not clipped.
        ClipCase{"exactGap", 0, 0, 0, 10, {0, 6}, {0, 6}},
        // Behind a slower car: stopped 0.001 short, lateral part kept.
        ClipCase{"behind", 0, 0, 0, 10, {0.5, 8}, {0.5, 5.999}},
        // Side by side: lateral movement stops short.
        ClipCase{"sideBySide", 0, 0, 3, 1, {2, 0.5}, {0.999, 0.5}},
        // Diagonal approach scales both components.
        ClipCase{"diagonal", 0, 0, 4, 6, {4, 4}, {2, 2}},
        // Overlapping boxes are pushed out along the smaller penetration, away from the obstacle.
        ClipCase{"pushOutX", 0, 0, 1.5, 0.5, {0.2, 0.3}, {-0.5, 0.3}},
        ClipCase{"pushOutY", 0, 0, 0.2, -3.5, {0.2, 0.3}, {0.2, 0.5}},
        // A step much longer than the obstacle is still caught.
        ClipCase{"longStep", 0, 0, 0, 50, {0, 200}, {0, 45.999}},
        // A miss passes.
        ClipCase{"miss", 0, 0, 10, 10, {0, 20}, {0, 20}},
        // The same cases moving the other way clip the same.
        ClipCase{"behindDown", 0, 0, 0, -10, {-0.5, -8}, {-0.5, -5.999}},
        ClipCase{"sideBySideLeft", 0, 0, -3, -1, {-2, -0.5}, {-0.999, -0.5}},
        ClipCase{"diagonalDown", 0, 0, -4, -6, {-4, -4}, {-2, -2}},
        ClipCase{"diagonalMixed", 0, 0, 4, -6, {4, -4}, {2, -2}},
        ClipCase{"longStepDown", 0, 0, 0, -50, {0, -200}, {0, -45.999}},
        // Moving away from a close obstacle is not clipped.
        ClipCase{"away", 0, 0, 0, 4.5, {0, -8}, {0, -8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FootprintTest, AnObstacleWithoutSizeIsSweptToTheEndOfTheMove)
{
    const C2DObject mover = Box(0, 0, 2, 4);
    const C2DObject post = Box(0, 10, 0, 0);
    const C2DPoint result = mover.ClipMove({0, 20}, post);
    EXPECT_NEAR(result.x, 0.0, 1e-9);
    EXPECT_NEAR(result.y, 7.999, 1e-9);
}

TEST(FootprintTest, ADisplacementThatIsNotANumberGoesNowhere)
{
    const C2DObject mover = Box(0, 0, 2, 4);
    const C2DObject obstacle = Box(10, 10, 2, 4);
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (const C2DPoint d : {C2DPoint{nan, 1.0}, C2DPoint{1.0, nan}, C2DPoint{inf, 0.0}, C2DPoint{0.0, -inf}}) {
        const C2DPoint result = mover.ClipMove(d, obstacle);
        EXPECT_EQ(result.x, 0.0);
        EXPECT_EQ(result.y, 0.0);
    }
}

TEST(FootprintTest, PassThroughObstacleNeverClips)
{
    const C2DObject mover = Box(0, 0, 2, 4);
    C2DObject sign = Box(0, 10, 2, 4);
    sign.SetPassThrough(true);
    const C2DPoint result = mover.ClipMove({0, 8}, sign);
    EXPECT_DOUBLE_EQ(result.y, 8.0);
}

namespace {

// A footprint with one attached part, as a car with its door open.
class WithPart : public C2DObject {
public:
    WithPart() : part_(this) {}
    C2DObject* const* GetParts(int& count) const override
    {
        count = 1;
        return parts_;
    }
    Engine::CChild2DObject part_;
    C2DObject* parts_[1] = {&part_};
};

} // namespace

TEST(FootprintTest, PartsOfTheMoverAndOfTheObstacleClipToo)
{
    WithPart car;
    car.SetSize(2.0, 4.0, 1.5);
    car.SetPosition({0.0, 0.0});
    // The door sticks out 1 m on the left.
    car.part_.SetSize(1.0, 1.0, 1.0);
    car.part_.SetPosition({-1.5, 1.0});
    // A post ahead on the left misses the body but not the door.
    const C2DObject post = Box(-1.5, 5.0, 0.5, 0.5);
    const C2DPoint moved = car.ClipMove({0.0, 10.0}, post);
    EXPECT_NEAR(moved.y, 5.0 - 0.25 - 1.5 - 0.001, 1e-9);
    // Seen from the post moving back, the car's door is an obstacle part.
    const C2DObject mover = Box(-1.5, 5.0, 0.5, 0.5);
    const C2DPoint back = mover.ClipMove({0.0, -10.0}, car);
    EXPECT_NEAR(back.y, -(5.0 - 0.25 - 1.5 - 0.001), 1e-9);
}
