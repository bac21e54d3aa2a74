/*
 * Checks the server's game rules against what the game itself builds and loads from its data tree.
 * BuiltLength builds the engine's road from a course's coordinates, and RoadLengthFloor must stay
 * at or below that length without falling far under it. CGameRules::Load is compared with the
 * game's own loaders and digest collection, run with the storage swapped to the source data tree
 * and put back afterwards, and a tree that cannot be read must raise an error with a message.
 */
#include "Communication/DigestList.h"
#include "Communication/Server/GameRules.h"
#include "Engine/Road/Road.h"
#include "GameData/CourseData.h"
#include "GameData/DataLoader.h"
#include "GameData/ScenarioData.h"
#include "Storage/StorageImplNoPack.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using RankingServer::CGameRules;
using RankingServer::RoadLengthFloor;

// Builds the road the engine would for these coordinates with an empty scenario and returns its
// length.
double BuiltLength(const std::vector<double>& coordinates)
{
    GameData::CCourseData course;
    course.Coordinates = coordinates;
    GameData::CScenarioData scenario;
    Engine::CRoad road;
    road.Build(course, scenario);
    return road.GetLength();
}

TEST(GameRules, TheRoadFloorNeverExceedsTheRoadTheGameBuilds)
{
    // Coordinates come four to a point, which is how the failure messages count them.
    std::vector<std::vector<double>> shapes = {
        {0, 0, 0, 0, 0, 0, 500, 0, 0, 0, 1000, 0, 0, 0, 1735, 0},
        // Bends and hills make the road longer than the straight line the floor takes.
        {0, 0, 0, 0, 300, 0, 400, 0, -200, 20, 900, 0, 100, 0, 1500, 0, 0, 0, 2100, 0},
        {0, 0, 0, 0, 0, 50, 1000, 0, 0, 0, 2000, 0},
    };
    // And the game's own courses.
    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(SourceDirectory() + "/data/"));
    auto scenarios = GameData::CDataLoader().LoadScenarioDatas();
    Storage::ReplaceStorage(std::move(previous));
    for (const auto& scenario : *scenarios)
        shapes.push_back(scenario->Course->Coordinates);

    for (const std::vector<double>& shape : shapes) {
        double built = BuiltLength(shape);
        double floor = RoadLengthFloor(shape);
        EXPECT_LE(floor, built) << shape.size() / 4 << " points";
        // Never so low that it guards nothing.
        EXPECT_GE(floor, built * 0.5 - 100.0) << shape.size() / 4 << " points";
    }
    // A course of two points has a floor of 0, as does an empty one.
    EXPECT_EQ(RoadLengthFloor({0, 0, 0, 0, 0, 0, 5000, 0}), 0.0);
    EXPECT_EQ(RoadLengthFloor({}), 0.0);
}

TEST(GameRules, AFloorIsTheRideAtTopSpeed)
{
    RankingServer::CCourseRule course{1000.0, 300000};
    // Read as metres and km/h, 1000 at 60 is one minute, 60000 ms; a speed of 0 and a default rule
    // both give 0.
    EXPECT_EQ(course.FloorMs(60), 60000);
    EXPECT_EQ(course.FloorMs(0), 0);
    EXPECT_EQ(RankingServer::CCourseRule{}.FloorMs(60), 0);
}

TEST(GameRules, LoadsWhatTheGameReadsFromItsDataTree)
{
    const std::string root = SourceDirectory() + "/data";
    CGameRules rules = CGameRules::Load(root);

    // The digests are the list the game collects at start-up.
    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(root + "/"));
    std::map<std::string, std::string> collected;
    {
        CDigestList digests;
        GameData::CDataLoader loader;
        loader.CollectDataFiles(
            [&digests](const std::string& name, const Storage::CMemoryBlock& block) { digests.Add(name, block); });
        for (const std::string& name : digests.GetNames())
            collected[name] = digests.Get(name);
    }
    auto scenarios = GameData::CDataLoader().LoadScenarioDatas();
    auto bikes = GameData::CDataLoader().LoadBikeDatas();
    Storage::ReplaceStorage(std::move(previous));
    EXPECT_EQ(rules.digests, collected);
    EXPECT_TRUE(rules.digests.count("scenario.txt"));

    ASSERT_EQ(rules.courses.size(), static_cast<std::size_t>(scenarios->GetSize()));
    for (const auto& scenario : *scenarios) {
        const RankingServer::CCourseRule& course = rules.courses.at(scenario->ScenarioNumber);
        // The scenario's time limit is kept in milliseconds, 1000 per unit given.
        EXPECT_EQ(course.timeLimitMs, scenario->TimeLimit * 1000);
        EXPECT_GT(course.rideLength, 0.0) << scenario->ScenarioNumber;
        // From the start 200 m in to 300 m before the end.
        EXPECT_LE(course.rideLength, BuiltLength(scenario->Course->Coordinates) - 500.0);
    }
    ASSERT_EQ(rules.bikeTopSpeeds.size(), static_cast<std::size_t>(bikes->GetSize()));
    // Each bike's top speed is kept as the data gives it.
    for (const auto& bike : *bikes)
        EXPECT_EQ(rules.bikeTopSpeeds.at(bike->BikeNumber), bike->TopSpeed);
}

TEST(GameRules, ATreeThatCannotBeReadIsAnErrorWithTheDataMessage)
{
    TempDirectory empty;
    // Any std::runtime_error with a non-empty message passes; an exception of another type fails
    // the test.
    try {
        CGameRules::Load(empty.Path());
        FAIL() << "loaded an empty tree";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()), "");
    }
}

} // namespace
