// The game's own data tree loads through the builders and holds together.
#include "GameData/DataLoader.h"
#include "GameDataTestHelpers.h"

#include <gtest/gtest.h>

#include "Communication/Crypto.h"

#include <cstdio>
#include <filesystem>
#include <map>

using namespace GameData;

namespace {

class ShippedData : public ::testing::Test {
protected:
    // This member is declared before the loader, so storage already points at the source tree's
    // data directory when the loader is built; the destructor puts the previous storage back.
    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(SourceDirectory() + "/data/"));
    ~ShippedData() override { Storage::ReplaceStorage(std::move(previous)); }
    CDataLoader loader;
};

TEST_F(ShippedData, LoadsAndHoldsTogether)
{
    std::vector<std::string> collected;
    // Only the names are kept here; the count is just a lower bound on the shipped files.
    loader.CollectDataFiles([&](const std::string& name, const Storage::CMemoryBlock&) { collected.push_back(name); });
    EXPECT_GE(collected.size(), 13u);

    auto scenarios = loader.LoadScenarioDatas();
    auto bikes = loader.LoadBikeDatas();
    auto cars = loader.LoadAmbientCarSpec();
    auto objects = loader.LoadAmbientObjectSpecDatas();
    CDataLoader::CheckCrossReferences(*scenarios, *bikes, *cars);
    ASSERT_GE(scenarios->GetSize(), 3);
    ASSERT_GE(bikes->GetSize(), 3);

    // Numbers the world always builds.
    for (int number : {400, 401, 520, 900})
        EXPECT_NO_THROW(objects->Find(number)) << number;
    for (const auto& scenario : *scenarios) {
        const CCourseData& course = *scenario->Course;
        EXPECT_GE(course.Coordinates.size(), 12u) << scenario->CourseNumber;
        for (int number : course.BuildingNumbers)
            EXPECT_NO_THROW(objects->Find(number)) << number;
        for (const SPositionValue& strip : course.MedianStrips)
            EXPECT_NO_THROW(objects->Find(strip.Value)) << strip.Value;
        for (const auto& placement : course.Placements) {
            EXPECT_NO_THROW(objects->Find(placement->ObjectNumber)) << placement->ObjectNumber;
            if (placement->ObjectNumber == CCourseData::ParkedCarObject) {
                // A parked car's spec must index into the car specs of its kind.
                EXPECT_LT(placement->ParkedCarSpec, cars->GetCount(placement->ParkedCarKind));
            }
        }
        for (const auto& event : scenario->Events)
            EXPECT_TRUE(event->EventNumber >= 1 && event->EventNumber <= 3);
        // The last congestion pair reaches beyond the end of the road.
        double roadEnd = course.Coordinates[course.Coordinates.size() - 2];
        EXPECT_GT(scenario->UpCongestion.back().Position, roadEnd);
        EXPECT_GT(scenario->DownCongestion.back().Position, roadEnd);
    }
    // The basic bike comes first and is offered everywhere.
    for (const auto& scenario : *scenarios)
        EXPECT_EQ(scenario->SelectableBikes.front(), 0);
}

// md5sum of each file on disk, keyed by its lower-case path under data/.
std::map<std::string, std::string> Md5sumOfTree(const std::string& root)
{
    std::map<std::string, std::string> sums;
    // md5sum prints 32 hex digits, two spaces and then the path, so the path starts at offset 34
    // and the digest is its first 32 characters.
    std::string command = "cd '" + root + "' && find GameData -name '*.txt' -type f -exec md5sum {} +";
    FILE* pipe = popen(command.c_str(), "r");
    char line[1024];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        std::string path = text.substr(34, text.find('\n') - 34);
        // Paths are lower-cased, because the names reported by CollectDataFiles are compared
        // against them.
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        sums[path] = text.substr(0, 32);
    }
    if (pipe)
        pclose(pipe);
    return sums;
}

TEST_F(ShippedData, CollectedBytesAreTheFilesOnDisk)
{
    std::map<std::string, std::string> sums = Md5sumOfTree(SourceDirectory() + "/data");
    // Every text file of the tree is digested but the credits.
    sums.erase("gamedata/credit.txt");
    std::size_t checked = 0;
    loader.CollectDataFiles([&](const std::string& name, const Storage::CMemoryBlock& block) {
        // Md5 returns 16 raw bytes. Each snprintf with size 3 writes two lowercase hex digits and
        // a NUL, and the last NUL lands at hex[32].
        std::string digest = Md5(block.GetData(), block.GetSize());
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", static_cast<unsigned char>(digest[static_cast<std::size_t>(i)]));
        EXPECT_EQ(sums[name], hex) << name;
        ++checked;
    });
    // Matching counts mean no file on disk went uncollected.
    EXPECT_EQ(checked, sums.size());
}

// The save data is the player's, not shipped: a fresh clone (the shipped game data and no
// save data) starts from the defaults, whatever was played in this one.
TEST_F(ShippedData, SaveDefaultsAndCredits)
{
    {
        // A temporary tree with GameData linked in and no UserData, so the loads below start with
        // no save data.
        TempDirectory fresh;
        std::filesystem::create_directories(fresh.File("data"));
        std::filesystem::create_directory_symlink(SourceDirectory() + "/data/GameData", fresh.File("data/GameData"));
        auto shipped = Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(fresh.File("data/")));
        auto userDatas = loader.LoadUserDatas();
        auto options = loader.LoadOptionData();
        // Storage is restored before the checks, so a failed expectation still leaves the
        // fixture's storage in place.
        Storage::ReplaceStorage(std::move(shipped));
        EXPECT_EQ(userDatas->GetSize(), 0);
        EXPECT_EQ(options->DisplayLevel, 9);
        // Loading the missing user data writes its defaults into the fresh tree as "( )\n0\n".
        EXPECT_EQ(fresh.Read("data/UserData/UserData.txt"), "( )\n0\n");
    }
    // The credits are read from the shipped tree again, once storage has been restored.
    std::string credits = loader.LoadCreditText();
    ASSERT_FALSE(credits.empty());
    EXPECT_EQ(credits.back(), '\n');
    EXPECT_EQ(credits.find('\r'), std::string::npos);
}

} // namespace
