#include "DX8/DeviceFixture.h"
#include "DX8/VertexBuffer.h"
#include "Engine/Engine.h"
#include "Engine/FakeWorld.h"
#include "Engine/Road/Road.h"
#include "GameData/CourseData.h"
#include "GameData/CourseLine.h"
#include "GameData/ScenarioData.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

using Engine::CRoad;

namespace {

// A straight course along z through control points at the given z, with their part kinds.
void BuildStraight(CRoad& road, const std::vector<std::pair<double, int>>& points)
{
    GameData::CCourseData course;
    for (const auto& [z, kind] : points) {
        course.Coordinates.insert(course.Coordinates.end(), {0.0, 0.0, z, static_cast<double>(kind)});
    }
    GameData::CScenarioData scenario;
    scenario.RoadTexture = "road.bmp";
    road.Build(course, scenario);
}

// The game's road texture, read as an 8-bit palette picture: texel (column, row) as r, g, b.
class RoadTexture {
public:
    RoadTexture()
    {
        std::ifstream in(SourceDirectory() + "/data/GameData/Object/Texture/Road_Asphalt.bmp", std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool Loaded() const { return bytes_.size() > 54 && Word(28, 2) == 8; }
    int Width() const { return static_cast<int>(Word(18, 4)); }
    int Height() const { return static_cast<int>(Word(22, 4)); }
    std::array<int, 3> Texel(int column, int row) const
    {
        const std::size_t stride = (static_cast<std::size_t>(Width()) + 3) & ~std::size_t{3};
        const std::size_t at = Word(10, 4) + stride * static_cast<std::size_t>(Height() - 1 - row) +
                               static_cast<std::size_t>(column);
        const std::size_t entry = 54 + 4 * static_cast<std::uint8_t>(bytes_[at]);
        return {Byte(entry + 2), Byte(entry + 1), Byte(entry)};
    }
    static bool IsMarking(const std::array<int, 3>& c)
    {
        const bool white = c[0] > 200 && c[1] > 200 && c[2] > 200;
        const bool yellow = c[0] > 200 && c[1] > 150 && c[2] < 100;
        return white || yellow;
    }

private:
    int Byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    std::size_t Word(std::size_t at, int size) const
    {
        std::size_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<std::size_t>(Byte(at + static_cast<std::size_t>(i)));
        return value;
    }
    std::string bytes_;
};

// The texel columns the road surface shows across a lane in the cross-section at s.
std::pair<int, int> LaneColumns(const CRoad& road, double s, int lane, int textureWidth)
{
    std::vector<DX8::D3DVERTEX> triangles;
    road.AddSection(s, 0, triangles);
    const double centre = road.GetLaneCenter(lane);
    const double x0 = centre - road.GetLaneWidth() * 0.5;
    const double x1 = centre + road.GetLaneWidth() * 0.5;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const DX8::D3DVERTEX* t = &triangles[i];
        auto byX = [](const DX8::D3DVERTEX& a, const DX8::D3DVERTEX& b) { return a.x < b.x; };
        const DX8::D3DVERTEX& left = *std::min_element(t, t + 3, byX);
        const DX8::D3DVERTEX& right = *std::max_element(t, t + 3, byX);
        const bool onRoad = std::all_of(t, t + 3, [](const DX8::D3DVERTEX& v) { return std::fabs(v.y) < 0.01f; });
        if (!onRoad || left.x > centre || right.x < centre || right.x - left.x < 0.01f)
            continue;
        // u runs linearly across the strip.
        auto u = [&](double x) { return left.u + (x - left.x) / (right.x - left.x) * (right.u - left.u); };
        const double a = std::min(u(x0), u(x1)) * textureWidth;
        const double b = std::max(u(x0), u(x1)) * textureWidth;
        return {static_cast<int>(std::floor(a + 1e-3)), static_cast<int>(std::ceil(b - 1e-3))};
    }
    ADD_FAILURE() << "no road surface across lane " << lane << " at " << s;
    return {0, 0};
}

} // namespace

TEST(RoadTest, EachSurfaceShowsItsOwnColumnOfTheRoadTexture)
{
    RoadTexture texture;
    ASSERT_TRUE(texture.Loaded());
    CRoad road;
    BuildStraight(road, {{-100, 0}, {100, 0}, {300, 0}, {700, 0}});
    road.AddCrosswalk(255.0);
    road.AddRailroadCrossing(160.0);
    GameData::CCourseData rough;
    auto record = std::make_unique<GameData::CRoadSurfInfo>();
    record->Kind = 1;
    record->Lane = -2;
    record->Start = 50.0;
    record->End = 70.0;
    rough.RoadSurfaces.Add(std::move(record));
    road.AddSurfaceSections(rough);

    // Crosswalk: stripes across the whole of every lane, in both halves of its columns.
    for (int lane : {-3, -2, -1, 1, 2, 3}) {
        const auto [from, to] = LaneColumns(road, 250.0, lane, texture.Width());
        const int middle = (from + to) / 2;
        bool striped[2] = {false, false};
        for (int column = from; column < to; ++column) {
            bool& half = striped[column >= middle];
            for (int row = 0; row < texture.Height(); ++row)
                half = half || RoadTexture::IsMarking(texture.Texel(column, row));
        }
        EXPECT_TRUE(striped[0] && striped[1]) << "lane " << lane << " columns " << from << "-" << to;
    }

    // Railroad crossing: plain asphalt, no lane or median markings.
    const auto crossing = LaneColumns(road, 150.0, -2, texture.Width());
    // Rough section: its own column, darker than the sidewalk paving and without markings.
    const auto patched = LaneColumns(road, 50.0, -2, texture.Width());
    EXPECT_TRUE(patched.second <= crossing.first || crossing.second <= patched.first);
    for (const auto& [from, to] : {crossing, patched}) {
        ASSERT_LT(from, to);
        for (int column = from; column < to; ++column) {
            for (int row = 0; row < texture.Height(); ++row) {
                const std::array<int, 3> c = texture.Texel(column, row);
                ASSERT_FALSE(RoadTexture::IsMarking(c)) << column << "," << row;
                ASSERT_LT(c[0] + c[1] + c[2], 3 * 110) << column << "," << row;
            }
        }
    }
}

TEST(RoadTest, LaneIndicesAndCentresOfTheCrossSection)
{
    CRoad road;
    const struct {
        double x;
        int lane;
    } cases[] = {{0.0, 0},  {0.3, 0},   {-0.39, 0}, {1.0, 3},   {-9.0, -1}, {-2.5, -3},
                 {4.5, 2},  {9.9, 1},   {10.0, 1},  {10.01, 0}, {10.1, 0},  {-12.0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(road.GetLaneIndex(c.x), c.lane) << c.x;
    }
    EXPECT_NEAR(road.GetLaneCenter(3), 2.0, 1e-6);
    EXPECT_NEAR(road.GetLaneCenter(-1), -8.4, 1e-6);
    EXPECT_DOUBLE_EQ(road.GetLaneCenter(0), 0.0);
    EXPECT_NEAR(road.GetHalfWidth(), 10.3, 1e-6);
    EXPECT_NEAR(road.GetEdge(true), -10.3, 1e-6);
    EXPECT_NEAR(road.GetLanesEdge(false), 10.0, 1e-6);
    EXPECT_NEAR(road.GetInnerEdge(true), -0.5, 1e-6);
    EXPECT_NEAR(road.CreateSidewalk(true)->GetOffset(), 8.4 + 6.6, 1e-6);
    EXPECT_NEAR(road.CreateSidewalk(false)->GetOffset(), -8.4 - 1.6 - 5.0, 1e-6);
}

TEST(RoadTest, AStraightCourseIsSampledEveryTenthOfAMetreAndCutToWholeBlocks)
{
    CRoad road;
    BuildStraight(road, {{0, 0}, {500, 0}, {1000, 0}, {1735, 0}});
    // The curve runs from the first leg's midpoint (250) to the last one's (1367.5).
    EXPECT_DOUBLE_EQ(road.GetLength(), 1100.0);
    EXPECT_EQ(road.GetTextureName(), "road.bmp");
    const D3DXVECTOR3 at = road.GetWorldPosition(-3.0, 200.0, false);
    EXPECT_NEAR(at.x, -3.0f, 1e-3);
    EXPECT_NEAR(at.y, 0.0f, 1e-3);
    EXPECT_NEAR(at.z, 200.1f, 0.05);
    const D3DXVECTOR3 dir = road.GetDirection(500.0);
    EXPECT_NEAR(dir.z, 1.0f, 1e-6);
    EXPECT_NEAR(road.GetSlope(500.0), 0.0, 1e-9);
    EXPECT_TRUE(road.IsOnRoad(0.0));
    EXPECT_TRUE(road.IsOnRoad(1100.0));
    EXPECT_FALSE(road.IsOnRoad(1100.5));
    // Outside the roadway a raised point lies on the sidewalk, 0.2 m up.
    EXPECT_NEAR(road.GetWorldPosition(15.0, 200.0, true).y, 0.2f, 1e-5);
    EXPECT_NEAR(road.GetWorldPosition(5.0, 200.0, true).y, 0.0f, 1e-5);
}

TEST(RoadTest, FewerThanThreeControlPointsGiveNoLine)
{
    CRoad road;
    BuildStraight(road, {{0, 0}, {500, 0}});
    EXPECT_EQ(road.GetSampleCount(), 0);
    EXPECT_DOUBLE_EQ(road.GetLength(), 0.0);
}

// Courses round the shortest the loader takes: straight, headed off z, bent or climbing, near the
// origin or as far from it as a course may lie, where the single-precision samples step unevenly,
// and zigzagging in stretches shorter than a sample step, whose points' line runs far longer than
// their road. The loader takes each exactly when the road built from it puts the goal a block
// ahead of the start.
TEST(RoadTest, TheLoaderTakesACourseExactlyWhenItsGoalLiesABlockAheadOfTheStart)
{
    const double side = std::sin(12.5 * std::numbers::pi / 180.0);
    const double along = std::cos(12.5 * std::numbers::pi / 180.0);
    std::vector<std::vector<std::array<double, 3>>> shapes = {
        {{0, 0, 0}, {0, 0, 100}, {0, 0, 1000}},
        {{0, 0, 0}, {side * 100, 0, along * 100}, {side * 1000, 0, along * 1000}},
        {{0, 0, 0}, {60, 0, 200}, {-60, 0, 400}, {60, 0, 600}, {0, 0, 800}},
        {{0, 0, 0}, {0, 54.6, 100}, {0, 546, 1000}},
    };
    // 2,000 stretches 0.3 m along z, 59.5 degrees to alternate sides in pairs.
    const double aside = 0.3 * std::tan(59.5 * std::numbers::pi / 180.0);
    std::vector<std::array<double, 3>> zigzag = {{0, 0, 0}};
    for (int i = 0; i < 2000; ++i)
        zigzag.push_back({zigzag.back()[0] + (i / 2 % 2 == 0 ? aside : -aside), 0, (i + 1) * 0.3});
    shapes.push_back(zigzag);

    int taken = 0;
    int refused = 0;
    for (const auto& shape : shapes) {
        // Scaled by the line through the middles of its stretches, which the old loader measured.
        double middles = 0.0;
        for (std::size_t i = 1; i + 1 < shape.size(); ++i)
            middles += std::hypot(shape[i + 1][0] - shape[i - 1][0], shape[i + 1][1] - shape[i - 1][1],
                                  shape[i + 1][2] - shape[i - 1][2]) * 0.5;
        for (double scale : {0.95, 0.99, 1.0, 1.01, 1.05, 1.2, 2.0}) {
            const double factor = scale * GameData::CCourseData::MinRoadLength / middles;
            for (double offset : {0.0, 65600.0, -99500.0}) {
                GameData::CCourseData course;
                for (const auto& point : shape)
                    course.Coordinates.insert(course.Coordinates.end(), {offset + point[0] * factor,
                                                                         offset + point[1] * factor,
                                                                         offset + point[2] * factor, 0.0});
                const bool takes =
                    GameData::CCourseLine::BuildsRoadOf(course.Coordinates, GameData::CCourseData::MinRoadLength);
                CRoad road;
                road.Build(course, GameData::CScenarioData());
                const double ahead =
                    road.GetLength() - Engine::CEngine::GoalBeforeRoadEnd - Engine::CEngine::StartPosition;
                EXPECT_EQ(takes, ahead >= GameData::CCourseLine::BlockSize)
                    << shape.size() << " points, scaled by " << scale << ", from " << offset << ": goal " << ahead
                    << " m ahead";
                (takes ? taken : refused) += 1;
            }
        }
    }
    // Both sides of the bound are tried.
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}

TEST(RoadTest, BaysWidenTheRoadsideBeyondTheRoadway)
{
    CRoad road;
    BuildStraight(road, {{0, 0}, {100, 1}, {150, 2}, {200, 3}, {250, 0}, {600, 0}, {900, 0}});
    EXPECT_EQ(road.GetPartKind(125.0), CRoad::BayTaperIn);
    EXPECT_FALSE(road.IsOnRoad(125.0));
    // 25 m into the taper: pushed out by 1.75 m, on either side.
    EXPECT_NEAR(road.GetWorldPosition(15.0, 125.0, false).x, 16.75f, 1e-3);
    EXPECT_NEAR(road.GetWorldPosition(-15.0, 125.0, false).x, -16.75f, 1e-3);
    EXPECT_NEAR(road.GetWorldPosition(15.0, 175.0, false).x, 18.5f, 1e-3);
    EXPECT_NEAR(road.GetWorldPosition(15.0, 210.0, false).x, 15.0f + 3.5f - 0.7f, 1e-3);
    // Within the roadway nothing moves.
    EXPECT_NEAR(road.GetWorldPosition(5.0, 125.0, false).x, 5.0f, 1e-3);
    EXPECT_NEAR(road.GetWorldPosition(15.0, 300.0, false).x, 15.0f, 1e-3);
}

TEST(RoadTest, BlockIndexOfRoadPositions)
{
    CRoad road;
    const struct {
        double y;
        int block;
    } cases[] = {{0, 0}, {50, 0}, {100, 0}, {100.5, 1}, {200, 1}, {200.01, 2}, {999, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(road.GetBlockIndex(c.y), c.block) << c.y;
    }
}

TEST(RoadTest, CrosswalksCrossingsAndRailroadCrossings)
{
    CRoad road;
    road.AddCrosswalk(100.0);
    road.AddCrosswalk(300.0);
    road.AddCrossing(500.0);
    road.AddRailroadCrossing(700.0);
    EXPECT_EQ(road.CrosswalksBetween(100.0, 299.0), (std::vector<double>{105.0}));
    EXPECT_EQ(road.CrosswalksBetween(0.0, 1000.0), (std::vector<double>{105.0, 305.0}));
    // Entry positions come in road order, whatever order the crosswalks were registered in.
    road.AddCrosswalk(200.0);
    EXPECT_EQ(road.CrosswalksBetween(0.0, 1000.0), (std::vector<double>{105.0, 205.0, 305.0}));
    EXPECT_TRUE(road.IsAtCrosswalk(95.0));
    EXPECT_FALSE(road.IsAtCrosswalk(105.0));
    EXPECT_TRUE(road.IsAtCrossing(490.0));
    EXPECT_TRUE(road.IsAtCrossing(500.0));
    EXPECT_FALSE(road.IsAtCrossing(500.1));
    EXPECT_TRUE(road.IsAtRailroadCrossing(695.0));
    EXPECT_FALSE(road.IsAtRailroadCrossing(689.9));
}

TEST(RoadTest, SurfaceSectionsAndTheRailroadCrossingSurface)
{
    CRoad road;
    GameData::CCourseData course;
    auto add = [&](int kind, int lane, double start, double end) {
        auto record = std::make_unique<GameData::CRoadSurfInfo>();
        record->Kind = kind;
        record->Lane = lane;
        record->Start = start;
        record->End = end;
        course.RoadSurfaces.Add(std::move(record));
    };
    add(1, -2, 23.0, 47.0);
    add(0, 1, 0.0, 1000.0); // kind 0 adds nothing
    add(1, 4, 0.0, 1000.0); // beyond the lanes
    add(2, 1, 100.0, 200.0);
    road.AddSurfaceSections(course);
    road.AddRailroadCrossing(700.0);

    const CRoad::SSurfaceSection* rough = road.FindSurface(-2, 20.0);
    ASSERT_NE(rough, nullptr);
    EXPECT_EQ(rough->start, 20);
    EXPECT_EQ(rough->end, 50);
    EXPECT_EQ(road.FindSurface(1, 50.0), nullptr);
    ASSERT_NE(road.FindSurface(1, 150.0), nullptr);
    EXPECT_DOUBLE_EQ(road.FindSurface(1, 150.0)->value, 0.0);

    double slope = 1, value = 7, second = 7;
    road.GetSurface(road.GetLaneCenter(-2), 49.5, slope, value, second);
    EXPECT_DOUBLE_EQ(value, 0.003);
    EXPECT_DOUBLE_EQ(second, -0.5);
    value = second = 7;
    road.GetSurface(road.GetLaneCenter(-1), 695.0, slope, value, second);
    EXPECT_DOUBLE_EQ(value, 0.003);
    EXPECT_DOUBLE_EQ(second, 7.0);
    value = 7;
    road.GetSurface(road.GetLaneCenter(-1), 300.0, slope, value, second);
    EXPECT_DOUBLE_EQ(value, 7.0);
}

TEST(RoadTest, DamagedSurfaceRecordsStayInsideTheLanesAndTheNumbers)
{
    // Lane numbers past either end (the smallest integer has no positive twin) are skipped;
    // positions beyond any road are held to what an integer can carry, still covering the road.
    struct Case {
        int kind;
        int lane;
        double start;
        double end;
        bool kept;
    };
    const Case cases[] = {
        {1, INT_MIN, 0.0, 100.0, false},
        {1, INT_MAX, 0.0, 100.0, false},
        {1, -4, 0.0, 100.0, false},
        {2, INT_MIN + 1, 0.0, 100.0, false},
        {1, -3, -1e300, 1e300, true},
        {2, 3, -1e300, 1e300, true},
        {1, 1, -HUGE_VAL, HUGE_VAL, true},
    };
    for (const Case& c : cases) {
        CRoad road;
        GameData::CCourseData course;
        auto record = std::make_unique<GameData::CRoadSurfInfo>();
        record->Kind = c.kind;
        record->Lane = c.lane;
        record->Start = c.start;
        record->End = c.end;
        course.RoadSurfaces.Add(std::move(record));
        road.AddSurfaceSections(course);
        for (int lane = -3; lane <= 3; ++lane) {
            for (double y : {0.0, 5e5, 1e8}) {
                bool expected = c.kept && lane == c.lane;
                EXPECT_EQ(road.FindSurface(lane, y) != nullptr, expected) << c.lane << " " << lane << " " << y;
            }
        }
    }
}

TEST(RoadTest, LanesSearchTheirBandThroughTheWorld)
{
    EngineTest::FakeWorld world;
    Engine::CLane lane(true, -5.2, 3.2, &world);
    EXPECT_TRUE(lane.IsUpLane());
    EXPECT_DOUBLE_EQ(lane.GetOffset(), -5.2);
    lane.FindAmbientObject({}, 10.0f, 40.0f);
    ASSERT_EQ(world.searches.size(), 1u);
    EXPECT_TRUE(world.searches[0].up);
    EXPECT_DOUBLE_EQ(world.searches[0].x, -5.2);
    EXPECT_DOUBLE_EQ(world.searches[0].width, 3.2);
    EXPECT_DOUBLE_EQ(world.searches[0].y1, 10.0);
    EXPECT_DOUBLE_EQ(world.searches[0].y2, 40.0);
}

class RoadMeshTest : public NullWrapperTest {};

TEST_F(RoadMeshTest, OneMeshPerBlockWithSharedVerticesAndNoneWhereAnIntersectionFillsIt)
{
    CRoad road;
    BuildStraight(road, {{-100, 0}, {100, 0}, {300, 0}, {700, 0}});
    ASSERT_DOUBLE_EQ(road.GetLength(), 400.0);
    // An intersection over the whole of block 1's sections.
    for (double y = 110.0; y <= 190.0; y += 10.0) {
        road.AddCrossing(y);
    }
    road.AddCrosswalk(255.0);
    D3DMATERIAL8 material{};
    road.CreateMeshes(wrapper.get(), material);
    ASSERT_EQ(road.GetBlockCount(), 4);
    ASSERT_NE(road.GetBlock(0), nullptr);
    EXPECT_EQ(road.GetBlock(1), nullptr);
    ASSERT_NE(road.GetBlock(2), nullptr);
    // Ten sections of six ground, sidewalk and curb quads and two road halves, two triangles each.
    EXPECT_EQ(road.GetBlock(0)->GetIndexCount(), 10u * 8u * 6u);
    EXPECT_LT(road.GetBlock(0)->GetVertexCount(), 10u * 8u * 4u);
    // The crosswalk's sections draw the lanes one by one.
    EXPECT_GT(road.GetBlock(2)->GetIndexCount(), road.GetBlock(0)->GetIndexCount());
    road.Draw(0.0, 400.0);
    road.ReleaseDeviceObjects();
    road.RestoreDeviceObjects();
    // The texture is not there without a file loader: reported, and the road still drawn.
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].text, "road.bmp");
}

TEST_F(RoadMeshTest, ABayIsSurfacedOutToItsPushedBackCurb)
{
    CRoad road;
    BuildStraight(road, {{-100, 0}, {100, 2}, {300, 0}, {700, 0}});
    D3DMATERIAL8 material{};
    road.CreateMeshes(wrapper.get(), material);
    ASSERT_EQ(road.GetBlockCount(), 4);
    // Besides the plain sections' eight quads, a bay quad on each side closes the gap
    // between the roadway and the curb.
    EXPECT_EQ(road.GetBlock(0)->GetIndexCount(), 10u * 8u * 6u);
    EXPECT_EQ(road.GetBlock(1)->GetIndexCount(), 10u * 10u * 6u);
}

TEST(RoadTest, SlopeAndOrientationFollowAClimbingLine)
{
    CRoad road;
    GameData::CCourseData course;
    for (int i = 0; i < 6; ++i) {
        course.Coordinates.insert(course.Coordinates.end(), {0.0, i * 10.0, i * 100.0, 0.0});
    }
    road.Build(course, GameData::CScenarioData());
    const double climb = std::atan2(1.0, 10.0);
    EXPECT_NEAR(road.GetSlope(200.0), climb, 1e-3);
    // A point 1 m to the side stays level across the road.
    EXPECT_NEAR(road.GetWorldPosition(1.0, 200.0, false).y, road.GetWorldPosition(0.0, 200.0, false).y, 1e-4);
    const D3DXVECTOR3 pivot(0, 0, 0);
    const D3DXVECTOR3 ahead(0, 0, 1);
    D3DXVECTOR3 turned;
    const D3DXMATRIX pitched = road.GetOrientation(200.0, pivot, false);
    D3DXVec3TransformCoord(&turned, &ahead, &pitched);
    EXPECT_NEAR(turned.y, std::sin(climb), 1e-3);
    const D3DXMATRIX flat = road.GetOrientation(200.0, pivot, true);
    D3DXVec3TransformCoord(&turned, &ahead, &flat);
    EXPECT_NEAR(turned.y, 0.0f, 1e-6);
}
