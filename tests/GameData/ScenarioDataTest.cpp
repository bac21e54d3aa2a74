/*
 * Tests how CDataLoader::LoadScenarioDatas reads the scenario file and the course file of each
 * scenario. The scenario file holds a header line, then a number and nineteen fields for each
 * scenario, and ends with -1. The fixture writes both files into a ScopedDataTree with
 * PutScenarios and PutCourse. It builds them from ScenarioFields and CourseFields, with single
 * fields swapped out, then loads them and checks the values. The damages table spoils one field of
 * a second scenario or of its course and expects a failure code, file name and item name. Separate
 * tests cover light clamping, the congestion and median lookups, and how CBuildCourseData stores
 * rotations.
 */
#include "GameData/DataLoader.h"
#include "GameData/Reader.h"
#include "GameDataTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

using namespace GameData;

namespace {

// The header line of the scenario file. The tests read it back as StopLinePosition 30,
// GreenLampTime 12000, CrossYellowTime 3000, RedLampTime 15000, SpeedingStopTime 5.5,
// WrongWayStopTime 6 and EndingBgm "End.ogg", with the quotes stripped.
const char header[] = "30. 12000 3000 15000 2000 3000 3. 5. 5.5 6. \"End.ogg\"\n";

// The nineteen fields of one scenario, in file order.
std::vector<std::string> ScenarioFields()
{
    // The tests replace fields by index. Index 0 is the course number, 2 the fare, 11 and 12 the
    // up and down congestion pairs, 13 and 14 the six appearance rates and six smoking rates, 15
    // the event triples ended by -1, 16 the sky object and 18 the twelve light values.
    return {"1", "150", "1200", "\"条件\"", "(\"住所1\" \"住所2\")", "\"送り主\"", "(\"届け先住所\")", "\"届け先\"",
            "(\"品名\")", "\"bgm.ogg\"", "( 0 1 )", "( 100 1 200 2 )", "( 150 3 )", "( 1 2 3 4 5 6 )",
            "( 10 20 30 40 50 60 )", "1 10 20 2 30 40 -1", "\"sky.x\"", "\"road.bmp\"",
            "( 0.5 0.25 1. 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 )"};
}

std::vector<std::string> CourseFields()
{
    return {"40", "( 100 400 300 401 )", "( 410 411 )", "( 0. 0. 0. 0 0. 1. 100. 1 0. 1. 1500. 0 )",
            "504 50. 1.5 370 590 60. -6.5 -30 ( 3 1 ) -1", "1 -2 10. 20. 0 1 30.5 40. -1"};
}

// A course that zigzags: every stretch advances `along` metres on z at 59.5 degrees from it, inside
// the loader's bound, turning to the other side after each run of `run` stretches. The line through
// its stretches' middles runs far longer than the road built round its points, which steps over
// every point within a sample step of the last.
std::string Zigzag(double along, int run, int points)
{
    // Each stretch moves aside by along times tan 59.5°, about 1.698 times along; for along 0.02
    // that is about 0.034 m.
    const double aside = along * std::tan(59.5 * std::numbers::pi / 180.0);
    std::string text = "(";
    double x = 0.0;
    for (int i = 0; i < points; ++i) {
        if (i > 0)
            x += (((i - 1) / run) % 2 == 0 ? aside : -aside);
        char point[64];
        // Every point has y 0 and part kind 0; x and z are written to six decimals.
        std::snprintf(point, sizeof point, " %.6f 0. %.6f 0", x, i * along);
        text += point;
    }
    return text + " )";
}

// A straight course of points `along` metres apart on z.
std::string Straight(double along, int points)
{
    std::string text = "(";
    // Point i lies at z = i * along, with x, y and part kind all 0.
    for (int i = 0; i < points; ++i)
        text += " 0. 0. " + std::to_string(i * along) + " 0";
    return text + " )";
}

// Each field goes on its own line, and the last one also ends with a newline.
std::string Join(const std::vector<std::string>& fields)
{
    std::string text;
    for (const std::string& field : fields)
        text += field + "\n";
    return text;
}

// The tree is declared before the loader, so it is built first. Every test writes its files into
// the tree before it calls the loader.
class ScenarioDataTest : public ::testing::Test {
protected:
    ScopedDataTree tree;
    CDataLoader loader;

    void PutScenarios(const std::vector<std::vector<std::string>>& scenarios)
    {
        std::string text = header;
        // Scenarios are numbered from 7, so the checks can tell ScenarioNumber apart from the
        // course number field, which is 1.
        int number = 7;
        for (const auto& fields : scenarios)
            text += std::to_string(number++) + "\n" + Join(fields);
        // The trailing -1 ends the scenario list.
        tree.Put("GameData/Scenario.txt", text + "-1\n");
    }
    void PutCourse(int number, const std::vector<std::string>& fields)
    {
        // GetCourseFileName maps number 1 to "GameData/Course/Course01.txt", the file the damage
        // rows expect.
        tree.Put(CDataLoader::GetCourseFileName(number), Join(fields));
    }
};

TEST_F(ScenarioDataTest, EveryFieldKindOfTwoScenarios)
{
    auto second = ScenarioFields();
    // The second scenario uses course 2, has one nonzero appearance rate and has an empty event
    // list.
    second[0] = "2";
    second[13] = "( 0 0 0 0 1 0 )";
    second[15] = "-1";
    PutScenarios({ScenarioFields(), second});
    PutCourse(1, CourseFields());
    auto course2 = CourseFields();
    // Course 2 has speed limit 60 and -1 alone for both placements and surfaces, so both lists are
    // empty.
    course2[0] = "60";
    course2[4] = "-1";
    course2[5] = "-1";
    PutCourse(2, course2);

    auto scenarios = loader.LoadScenarioDatas();
    EXPECT_EQ(scenarios->StopLinePosition, 30.0);
    EXPECT_EQ(scenarios->GreenLampTime, 12000);
    EXPECT_EQ(scenarios->CrossYellowTime, 3000);
    EXPECT_EQ(scenarios->SpeedingStopTime, 5.5);
    EXPECT_EQ(scenarios->WrongWayStopTime, 6.0);
    EXPECT_EQ(scenarios->EndingBgm, "End.ogg");
    ASSERT_EQ(scenarios->GetSize(), 2);

    const CScenarioData& first = *(*scenarios)[0];
    EXPECT_EQ(first.ScenarioNumber, 7);
    EXPECT_EQ(first.CourseNumber, 1);
    EXPECT_EQ(first.TimeLimit, 150);
    EXPECT_EQ(first.ClearCondition, "条件");
    EXPECT_EQ(first.SenderAddress, (std::vector<std::string>{"住所1", "住所2"}));
    EXPECT_EQ(first.RecipientName, "届け先");
    EXPECT_EQ(first.Goods, std::vector<std::string>{"品名"});
    EXPECT_EQ(first.SelectableBikes, (std::vector<int>{0, 1}));
    EXPECT_EQ(first.UpCongestion, (std::vector<SPositionValue>{{100, 1}, {200, 2}}));
    EXPECT_EQ(first.DownCongestion, (std::vector<SPositionValue>{{150, 3}}));
    EXPECT_EQ(first.SmokingRates[5], 60);
    ASSERT_EQ(first.Events.GetSize(), 2);
    EXPECT_EQ(first.Events[1]->EventNumber, 2);
    EXPECT_EQ(first.Events[1]->Start, 30);
    EXPECT_EQ(first.Events[1]->End, 40);
    EXPECT_EQ(first.SkyObject, "sky.x");
    EXPECT_EQ(first.RoadTexture, "road.bmp");
    // The first three light values give the ambient colour, the first value in the lowest byte,
    // each scaled by 255 and truncated: 0.5 gives 0x7F, 0.25 gives 0x3F and 1.0 gives 0xFF, hence
    // 0x00FF3F7F.
    EXPECT_EQ(first.AmbientColor, 0x00FF3F7Fu);
    // The other nine light values run diffuse, ambient and specular, each as r, g, b: 0.2 is
    // diffuse green, 0.6 ambient blue and 0.7 specular red.
    EXPECT_FLOAT_EQ(first.SceneLight.Diffuse.g, 0.2f);
    EXPECT_FLOAT_EQ(first.SceneLight.Ambient.b, 0.6f);
    EXPECT_FLOAT_EQ(first.SceneLight.Specular.r, 0.7f);

    const CCourseData& course = *first.Course;
    EXPECT_EQ(course.SpeedLimit, 40);
    EXPECT_EQ(course.MedianStrips, (std::vector<SPositionValue>{{100, 400}, {300, 401}}));
    EXPECT_EQ(course.BuildingNumbers, (std::vector<int>{410, 411}));
    // Three control points of four numbers each.
    EXPECT_EQ(course.Coordinates.size(), 12u);
    ASSERT_EQ(course.Placements.GetSize(), 2);
    EXPECT_EQ(course.Placements[0]->ObjectNumber, 504);
    EXPECT_EQ(course.Placements[0]->Y, 50.0);
    EXPECT_EQ(course.Placements[0]->X, 1.5);
    // The written rotation of 370 is stored as 10.
    EXPECT_EQ(course.Placements[0]->Rotation, 10);
    EXPECT_EQ(course.Placements[0]->ParkedCarKind, 0);
    EXPECT_EQ(course.Placements[1]->Rotation, -30);
    // The "( 3 1 )" after placement 590 gives ParkedCarKind 3 and ParkedCarSpec 1.
    EXPECT_EQ(course.Placements[1]->ParkedCarKind, 3);
    EXPECT_EQ(course.Placements[1]->ParkedCarSpec, 1);
    ASSERT_EQ(course.RoadSurfaces.GetSize(), 2);
    EXPECT_EQ(course.RoadSurfaces[0]->Kind, 1);
    EXPECT_EQ(course.RoadSurfaces[0]->Lane, -2);
    EXPECT_EQ(course.RoadSurfaces[1]->Start, 30.5);
    EXPECT_EQ(course.RoadSurfaces[1]->End, 40.0);

    EXPECT_EQ((*scenarios)[1]->Course->SpeedLimit, 60);
    EXPECT_TRUE((*scenarios)[1]->Events.IsEmpty());
}

TEST_F(ScenarioDataTest, EndRightAfterTheHeader)
{
    // A -1 right after the header gives an empty list, yet the header values, RedLampTime among
    // them, are still read.
    tree.Put("GameData/Scenario.txt", std::string(header) + "-1\n");
    auto scenarios = loader.LoadScenarioDatas();
    EXPECT_EQ(scenarios->GetSize(), 0);
    EXPECT_EQ(scenarios->RedLampTime, 15000);
}

TEST_F(ScenarioDataTest, ACourseAsLongAsACourseMayBeLoads)
{
    // From the farthest point back to the origin, the longest line a course may run, with the
    // largest and smallest part kinds an integer holds, and as many placements and surface
    // sections as a course may hold.
    PutScenarios({ScenarioFields()});
    auto course = CourseFields();
    // Part kinds with a .5 fraction just inside the int range are accepted. The z values -100000,
    // -50000 and 0 give a 100 km line.
    course[3] = "( 0. 0. -100000. 2147483647.5 0. 0. -50000. -2147483648.5 0. 0. 0. 0 )";
    course[4].clear();
    course[5].clear();
    // Exactly MaxCount placements and MaxCount surfaces load; the damage rows show that one more
    // of either fails.
    for (int i = 0; i < CCourseData::MaxCount; ++i) {
        course[4] += "504 1 1 0\n";
        course[5] += "1 1 0 10\n";
    }
    course[4] += "-1";
    course[5] += "-1";
    PutCourse(1, course);
    auto scenarios = loader.LoadScenarioDatas();
    ASSERT_EQ(scenarios->GetSize(), 1);
    const CCourseData& loaded = *(*scenarios)[0]->Course;
    EXPECT_EQ(loaded.Coordinates.size(), 12u);
    EXPECT_EQ(loaded.Placements.GetSize(), CCourseData::MaxCount);
    EXPECT_EQ(loaded.RoadSurfaces.GetSize(), CCourseData::MaxCount);
}

TEST_F(ScenarioDataTest, ACourseLineAtTheLoadersBoundsLoads)
{
    // Each case swaps in its own coordinate field and gives the count of numbers the loaded course
    // must keep, four for each point.
    const struct {
        const char* what;
        std::string coordinates;
        std::size_t numbers;
    } cases[] = {
        // Stretches just inside sixty degrees of the road's direction, to the side and back, and just
        // inside half a radian of it, up and down.
        {"bent, climbing and falling as far as the road allows",
         "( 0. 0. 0. 0 173.2 0. 100. 0 0. 0. 200. 0 0. 54.63 300. 0 0. 0. 400. 0 0. 0. 1200. 0 )", 24},
        // A road rounded down to 600 m, the shortest that puts the goal a block ahead of the start.
        {"just long enough to put its goal a block ahead of the start", "( 0. 0. 0. 0 0. 0. 100. 0 0. 0. 1200.4 0 )",
         12},
        {"three points 701 m apart at their middles", "( 0. 0. 0. 0 0. 0. 100. 0 0. 0. 1402. 0 )", 12},
        {"as many points as a course may hold, 90 km of road", Straight(0.9, CCourseData::MaxCount),
         4u * CCourseData::MaxCount},
    };
    // Each pass rewrites both files, so one case never sees another case's course.
    for (const auto& c : cases) {
        PutScenarios({ScenarioFields()});
        auto course = CourseFields();
        course[3] = c.coordinates;
        PutCourse(1, course);

        auto scenarios = loader.LoadScenarioDatas();
        ASSERT_EQ(scenarios->GetSize(), 1) << c.what;
        EXPECT_EQ((*scenarios)[0]->Course->Coordinates.size(), c.numbers) << c.what;
    }
}

using Fields = std::vector<std::string>;

// A row of the failure table. spoil edits the fields of the second scenario and of course 1; code,
// file and item are the failure the load must report.
struct Damage {
    const char* name;
    void (*spoil)(Fields& scenario, Fields& course);
    int code;
    const char* file;
    const char* item;
};

// Each row breaks a single thing; the lambdas index fields as ScenarioFields and CourseFields lay
// them out.
const Damage damages[] = {
    {"fare is not a number", [](Fields& s, Fields&) { s[2] = "x"; }, 2, "GameData/Scenario.txt", "運賃[2]"},
    {"five appearance rates", [](Fields& s, Fields&) { s[13] = "( 1 2 3 4 5 )"; }, 7, "GameData/Scenario.txt",
     "環境車出現率リスト[2]"},
    {"all appearance rates zero", [](Fields& s, Fields&) { s[13] = "( 0 0 0 0 0 0 )"; }, 2,
     "GameData/Scenario.txt", "環境車出現率リスト[2]"},
    {"negative appearance rate", [](Fields& s, Fields&) { s[13] = "( 5 -1 0 0 0 0 )"; }, 2,
     "GameData/Scenario.txt", "環境車出現率リスト[2]"},
    {"appearance rates too large to add up",
     [](Fields& s, Fields&) { s[13] = "( 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 )"; }, 2,
     "GameData/Scenario.txt", "環境車出現率リスト[2]"},
    {"appearance rates adding up past the largest integer",
     [](Fields& s, Fields&) { s[13] = "( 2147483647 1 0 0 0 0 )"; }, 2, "GameData/Scenario.txt",
     "環境車出現率リスト[2]"},
    {"seven smoking rates", [](Fields& s, Fields&) { s[14] = "( 1 2 3 4 5 6 7 )"; }, 8, "GameData/Scenario.txt",
     "環境車喫煙率リスト[2]"},
    {"odd up congestion", [](Fields& s, Fields&) { s[11] = "( 100 )"; }, 13, "GameData/Scenario.txt",
     "上り車線混雑具合"},
    {"odd down congestion", [](Fields& s, Fields&) { s[12] = "( 1 2 3 )"; }, 13, "GameData/Scenario.txt",
     "下り車線混雑具合"},
    {"odd congestion and a broken light",
     [](Fields& s, Fields&) {
         // With the congestion list odd and the light unreadable, the expected failure names the
         // light, not the congestion count.
         s[11] = "( 100 )";
         s[18] = "( x )";
     },
     2, "GameData/Scenario.txt", "ライト"},
    {"string after the events has no index", [](Fields& s, Fields&) { s[16] = "5"; }, 2, "GameData/Scenario.txt",
     "空オブジェクト"},
    {"event list cut by the end", [](Fields& s, Fields&) { s.resize(16); s[15] = "1 10 20"; }, 3,
     "GameData/Scenario.txt", "イベント番号[2]"},
    {"missing course", [](Fields& s, Fields&) { s[0] = "9"; }, 0, "GameData/Course/Course09.txt", ""},
    {"odd median list", [](Fields&, Fields& c) { c[1] = "( 100 )"; }, 10, "GameData/Course/Course01.txt",
     "中央分離帯リスト"},
    {"coordinates not in fours", [](Fields&, Fields& c) { c[3] = "( 1. 2. 3. )"; }, 9,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"odd median before bad coordinates",
     [](Fields&, Fields& c) {
         // Here the median failure is the one expected; the median list comes before the
         // coordinates in the file.
         c[1] = "( 100 )";
         c[3] = "( 1. )";
     },
     10, "GameData/Course/Course01.txt", "中央分離帯リスト"},
    {"course longer than any road may be",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 50000. 0 0. 0. 100000.5 0 )"; },
     2, "GameData/Course/Course01.txt", "コース座標列"},
    {"course running back and forth too long",
     [](Fields&, Fields& c) {
         // Thirteen points swing between z 0 and z 100000, so the line through them runs 1200 km,
         // while no point lies past 100 km.
         c[3] = "(";
         for (int i = 0; i < 6; ++i)
             c[3] += " 0. 0. 0. 0 0. 0. 100000. 0";
         c[3] += " 0. 0. 0. 0 )";
     },
     2, "GameData/Course/Course01.txt", "コース座標列"},
    {"point far to the side",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 100000000000. 0. 1000. 0 0. 0. 2000. 0 )"; },
     2, "GameData/Course/Course01.txt", "コース座標列"},
    {"more control points than a course may hold",
     [](Fields&, Fields& c) {
         // One point more than MaxCount, all at the origin.
         c[3] = "(";
         for (int i = 0; i <= CCourseData::MaxCount; ++i)
             c[3] += " 0 0 0 0";
         c[3] += " )";
     },
     2, "GameData/Course/Course01.txt", "コース座標列"},
    {"more placements than a course may hold",
     [](Fields&, Fields& c) {
         c[4].clear();
         for (int i = 0; i <= CCourseData::MaxCount; ++i)
             c[4] += "504 1 1 0\n";
         c[4] += "-1";
     },
     2, "GameData/Course/Course01.txt", "環境オブジェクト番号"},
    {"more surface sections than a course may hold",
     [](Fields&, Fields& c) {
         c[5].clear();
         for (int i = 0; i <= CCourseData::MaxCount; ++i)
             c[5] += "1 1 0 10\n";
         c[5] += "-1";
     },
     2, "GameData/Course/Course01.txt", "路面情報/種別"},
    {"course laid towards minus z",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. -500. 0 0. 0. -1000. 0 0. 0. -1600. 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"course doubling back",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 500. 0 0. 0. 0. 0 0. 0. 500. 0 0. 0. 2000. 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"course round a circle",
     [](Fields&, Fields& c) {
         // Nine points on a circle of radius 300, 45° apart, starting at (0, -300) and ending back
         // there.
         c[3] = "(";
         for (int i = 0; i <= 8; ++i)
             c[3] += " " + std::to_string(300.0 * std::sin(i * std::numbers::pi / 4)) + " 0. " +
                     std::to_string(-300.0 * std::cos(i * std::numbers::pi / 4)) + " 0";
         c[3] += " )";
     },
     2, "GameData/Course/Course01.txt", "コース座標列"},
    {"two control points at one place", [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 0. 0 0. 0. 1600. 0 )"; },
     2, "GameData/Course/Course01.txt", "コース座標列"},
    {"stretch turned just past sixty degrees from the road",
     [](Fields&, Fields& c) {
         // The stretch from z 100 to z 200 moves 173.3 sideways, atan(1.733) ≈ 60.01°, just past
         // the 60° that the case at 173.2 stays inside.
         c[3] = "( 0. 0. 0. 0 0. 0. 100. 0 173.3 0. 200. 0 173.3 0. 300. 0 173.3 0. 1300. 0 )";
     },
     2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"stretch climbing just past sixty degrees",
     [](Fields&, Fields& c) {
         // The same 173.3 m step, on y instead of x.
         c[3] = "( 0. 0. 0. 0 0. 0. 100. 0 0. 173.3 200. 0 0. 173.3 300. 0 0. 173.3 1300. 0 )";
     },
     2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"stretch climbing just steeper than a bike climbs",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 100. 0 0. 54.64 200. 0 0. 54.64 1400. 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"stretch falling just steeper than a held brake stops a bike on",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 100. 0 0. -54.64 200. 0 0. -54.64 1400. 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"no control points", [](Fields&, Fields& c) { c[3] = "( )"; }, 2, "GameData/Course/Course01.txt",
     "コース座標列"},
    {"one control point", [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 )"; }, 2, "GameData/Course/Course01.txt",
     "コース座標列"},
    {"two control points", [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 5000. 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"300 m of road", [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 100. 0 0. 0. 700. 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"road just short of putting its goal a block ahead of the start",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 100. 0 0. 0. 1199.8 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    // Lines through the middles of 742 m and 706 m, roads of 400 m and 500 m.
    {"points 2 cm apart on z zigzagging in threes", [](Fields&, Fields& c) { c[3] = Zigzag(0.02, 3, 22502); }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"points 12 cm apart on z zigzagging in pairs", [](Fields&, Fields& c) { c[3] = Zigzag(0.12, 2, 3960); }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"part kind beyond an integer",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 2147483648 0. 0. 100. 0 0. 0. 1600. 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"part kind below an integer",
     [](Fields&, Fields& c) { c[3] = "( 0. 0. 0. 0 0. 0. 100. -2147483649 0. 0. 1600. 0 )"; }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"coordinate too large for a double",
     [](Fields&, Fields& c) { c[3].replace(c[3].find("0."), 2, "1" + std::string(400, '0') + "."); }, 2,
     "GameData/Course/Course01.txt", "コース座標列"},
    {"placement too far for a double", [](Fields&, Fields& c) { c[4] = "504 1" + std::string(400, '0') + " 1.5 0 -1"; },
     2, "GameData/Course/Course01.txt", "配置y座標[505]"},
    {"no buildings", [](Fields&, Fields& c) { c[2] = "( )"; }, 2, "GameData/Course/Course01.txt",
     "ビルオブジェクト番号リスト"},
    {"parked car with one number", [](Fields&, Fields& c) { c[4] = "590 1. 2. 0 ( 3 ) -1"; }, 12,
     "GameData/Course/Course01.txt", "形式、車種コード[591]"},
    {"placements cut by the end", [](Fields&, Fields& c) { c.resize(5); c[4] = "504 1. 2. 0"; }, 3,
     "GameData/Course/Course01.txt", "環境オブジェクト番号"},
    {"surfaces cut by the end", [](Fields&, Fields& c) { c[5] = "1 1 2. 3."; }, 3, "GameData/Course/Course01.txt",
     "路面情報/種別"},
};

// Runs the test below once for each row of damages.
class ScenarioDamage : public ScenarioDataTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(ScenarioDamage, NamesFileAndItem)
{
    const Damage& damage = GetParam();
    Fields second = ScenarioFields();
    Fields course = CourseFields();
    // Only the second scenario and the course are spoiled; the first scenario is written from
    // clean fields.
    damage.spoil(second, course);
    // The damaged scenario comes second, so that the index in the item name shows.
    std::string text = std::string(header) + "1\n" + Join(ScenarioFields()) + "2\n" + Join(second);
    // When spoil has cut the scenario short, the -1 is left off, so the file ends inside the event
    // list.
    if (second.size() == 19)
        text += "-1\n";
    tree.Put("GameData/Scenario.txt", text);
    PutCourse(1, course);

    // The load must fail; the DataFailure that CatchData returns is compared with the row.
    DataFailure failure = CatchData([&] { loader.LoadScenarioDatas(); });
    EXPECT_EQ(failure.code, damage.code);
    EXPECT_EQ(failure.fileName, damage.file);
    EXPECT_EQ(failure.itemName, damage.item);
}

// Each test's name is its row name with every character that is not alphanumeric made an
// underscore, so "fare is not a number" becomes fare_is_not_a_number.
INSTANTIATE_TEST_SUITE_P(Rows, ScenarioDamage, ::testing::ValuesIn(damages), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(ScenarioData, LightValuesArePaddedCutAndClamped)
{
    // The rows cover three values, leaving diffuse and specular at 0; twelve values; fifteen
    // values, with the extra three dropped; and values out of range, clamped so that 2, -1 and 1.5
    // give bytes FF, 00 and FF.
    struct Row {
        const char* light;
        std::uint32_t color;
        float diffuseRed;
        float specularBlue;
    } rows[] = {
        {"( 1. 0.5 0. )", 0x00007FFFu, 0.0f, 0.0f},
        {"( 0 0 0 0.1 0 0 0 0 0 0 0 0.9 )", 0u, 0.1f, 0.9f},
        {"( 0 0 0 0.1 0 0 0 0 0 0 0 0.9 5 5 5 )", 0u, 0.1f, 0.9f},
        {"( 2. -1. 1.5 )", 0x00FF00FFu, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        // Each row gets its own tree and its own loader.
        ScopedDataTree tree;
        auto fields = ScenarioFields();
        fields[18] = row.light;
        tree.Put("GameData/Scenario.txt", std::string(header) + "1\n" + Join(fields) + "-1\n");
        tree.Put("GameData/Course/Course01.txt", Join(CourseFields()));
        auto scenarios = CDataLoader().LoadScenarioDatas();
        const CScenarioData& scenario = *(*scenarios)[0];
        EXPECT_EQ(scenario.AmbientColor, row.color) << row.light;
        EXPECT_FLOAT_EQ(scenario.SceneLight.Diffuse.r, row.diffuseRed) << row.light;
        EXPECT_FLOAT_EQ(scenario.SceneLight.Specular.b, row.specularBlue) << row.light;
        EXPECT_EQ(scenario.SceneLight.Diffuse.a, 0.0f);
    }
}

TEST(ScenarioData, CongestionAndMedianLookups)
{
    CScenarioData scenario;
    // The lookups take the first pair whose position is at or beyond the asked position. For the
    // up lane, 100 gives 5, 100.5 gives 7 and 301 is past every pair, giving 0. For the down lane,
    // 0 gives 9 and 100 gives 0. The median lookup gives 400 past its last pair.
    scenario.UpCongestion = {{100, 5}, {300, 7}};
    scenario.DownCongestion = {{50, 9}};
    CCourseData course;
    course.MedianStrips = {{100, 402}, {300, 403}};
    struct Row {
        double position;
        int up, down, median;
    } rows[] = {{0, 5, 9, 402}, {100, 5, 0, 402}, {100.5, 7, 0, 403}, {300, 7, 0, 403}, {301, 0, 0, 400}};
    for (const Row& row : rows) {
        EXPECT_EQ(scenario.LookupCongestion(row.position, true), row.up) << row.position;
        EXPECT_EQ(scenario.LookupCongestion(row.position, false), row.down) << row.position;
        EXPECT_EQ(course.GetMedianStrip(row.position), row.median) << row.position;
    }
}

TEST(ScenarioData, RotationKeepsItsSign)
{
    // The stored value is the written one modulo 360 with C++ sign rules: 370 gives 10, 720 gives
    // 0, -400 gives -40 and -30 stays -30.
    const std::pair<int, int> rows[] = {{370, 10}, {-30, -30}, {720, 0}, {-400, -40}};
    for (auto [written, stored] : rows) {
        ScopedDataTree tree;
        auto course = CourseFields();
        course[4] = "504 1. 2. " + std::to_string(written) + " -1";
        tree.Put("GameData/Course/Course01.txt", Join(course));
        // The course file is read directly through CReader and CBuildCourseData, with no scenario
        // file.
        GameData::CReader reader("GameData/Course/Course01.txt");
        CBuildCourseData built(reader);
        EXPECT_EQ(built.Placements[0]->Rotation, stored) << written;
    }
}

} // namespace
