/*
 * Tests how CDataLoader reads and writes the save file UserData/UserData.txt and the options file
 * UserData/Option.txt inside a ScopedDataTree that each test starts from. Save data is a
 * parenthesised list of crashed bikes, a record count, then clear time, bike and damage for each
 * record. Missing files load as defaults and are written out. Damaged save data raises a
 * DataFailure and is left as it was, while an option value that is not a number resets the whole
 * options file.
 */
#include "GameData/DataLoader.h"
#include "GameDataTestHelpers.h"

#include <gtest/gtest.h>

using namespace GameData;

namespace {

// Empty crashed-bike list and zero records: what a missing save file is written as, and what
// saving cleared data gives.
const char freshUserData[] = "( )\n0\n";
// Default options in the order the loader writes them: DisplayLevel, Bgm, SoundEffect, BgmVolume,
// SoundEffectVolume, WindowMode, Ranking, UserName; whole volumes keep a trailing dot.
const char freshOptions[] = "9\n1\n1\n1.\n1.\n1\n0\n\"\"\n";

class UserDataTest : public ::testing::Test {
protected:
    ScopedDataTree tree;
    CDataLoader loader;
};

TEST_F(UserDataTest, MissingFilesAreCreatedWithDefaults)
{
    auto userDatas = loader.LoadUserDatas();
    auto options = loader.LoadOptionData();
    EXPECT_EQ(userDatas->GetSize(), 0);
    EXPECT_TRUE(userDatas->CrashedBikes.empty());
    EXPECT_EQ(options->DisplayLevel, 9);
    EXPECT_TRUE(options->WindowMode);
    EXPECT_FALSE(options->Ranking);
    EXPECT_EQ(tree.Get("UserData/UserData.txt"), freshUserData);
    EXPECT_EQ(tree.Get("UserData/Option.txt"), freshOptions);
}

TEST_F(UserDataTest, SaveDataRoundTrip)
{
    // Crashed bikes {3}, then two records: (61234, 0, 80) and (70500, 1, 95).
    tree.Put("UserData/UserData.txt", "( 3 )\n2\n61234\n0\n80\n70500\n1\n95\n");
    auto userDatas = loader.LoadUserDatas();
    ASSERT_EQ(userDatas->GetSize(), 2);
    EXPECT_EQ(userDatas->CrashedBikes, std::vector<int>{3});
    EXPECT_EQ((*userDatas)[1]->ClearTime, 70500);
    EXPECT_EQ((*userDatas)[1]->BikeIndex, 1);
    EXPECT_EQ((*userDatas)[1]->Damage, 95);

    userDatas->AddCrashedBike(1);
    userDatas->AddClearRecord(5000, 2, 10);
    loader.SaveUserDatas(*userDatas);
    // Bike 1 is inserted ahead of 3 to keep the list sorted, while the new record goes last with
    // the count raised to 3, in the file's time, bike, damage order.
    EXPECT_EQ(tree.Get("UserData/UserData.txt"), "( 1 3 )\n3\n61234\n0\n80\n70500\n1\n95\n5000\n2\n10\n");

    // Clear empties both the records and the crashed bikes, so the saved text matches a fresh
    // file.
    userDatas->Clear();
    loader.SaveUserDatas(*userDatas);
    EXPECT_EQ(tree.Get("UserData/UserData.txt"), freshUserData);
}

TEST_F(UserDataTest, CrashedBikesStaySortedWithoutDuplicates)
{
    struct Row {
        std::vector<int> before;
        int add;
        std::vector<int> after;
    } rows[] = {{{1, 5}, 3, {1, 3, 5}}, {{1, 5}, 5, {1, 5}}, {{}, 2, {2}}, {{4}, 0, {0, 4}}};
    for (const Row& row : rows) {
        CUserDatas userDatas;
        userDatas.CrashedBikes = row.before;
        userDatas.AddCrashedBike(row.add);
        EXPECT_EQ(userDatas.CrashedBikes, row.after);
    }
}

TEST_F(UserDataTest, DamagedSaveDataReachesTheCaller)
{
    struct Row {
        const char* text;
        int code;
        const char* item;
    } rows[] = {
        {"x", 2, "バイク利用可否情報"},
        {"( ) 1000000000 1 2", 3, "クリア時のダメージ[1]"},
        {"( ) 2 1 2 3 4", 3, "クリア時のバイク[2]"},
    };
    // "x" fails at the first item with code 2; the other rows run out of values and fail with code
    // 3. The item carries a 1-based record number: with count 2 and values 1 2 3 4, the second
    // record stops after its time, giving [2]. A count of 1000000000 is not refused up front;
    // reading fails where the values end.
    for (const Row& row : rows) {
        tree.Put("UserData/UserData.txt", row.text);
        DataFailure failure = CatchData([&] { loader.LoadUserDatas(); });
        EXPECT_EQ(failure.code, row.code) << row.text;
        EXPECT_EQ(failure.fileName, "UserData/UserData.txt");
        EXPECT_EQ(failure.itemName, row.item) << row.text;
        // Unlike the options file, a save file that fails to load is not rewritten.
        EXPECT_EQ(tree.Get("UserData/UserData.txt"), row.text);
    }
}

TEST_F(UserDataTest, WrongOptionValueResetsTheOptions)
{
    // The first value is not a number, so every value is dropped, even the readable ones after it,
    // and the defaults are written back.
    tree.Put("UserData/Option.txt", "x\n0\n0\n0.5\n0.5\n0\n1\n\"名前\"\n");
    auto options = loader.LoadOptionData();
    EXPECT_TRUE(options->Bgm);
    EXPECT_EQ(options->BgmVolume, 1.0);
    EXPECT_EQ(tree.Get("UserData/Option.txt"), freshOptions);
}

TEST_F(UserDataTest, VolumesAreHeldBetweenSilentAndFull)
{
    // Any number the file holds reaches the sound player as a volume from 0 to 1.
    struct Row {
        const char* text;
        double volume;
    } rows[] = {{"0.25", 0.25}, {"1.5", 1.0}, {"2000000.", 1.0}, {"-0.5", 0.0}, {"-2000000.", 0.0}};
    for (const Row& row : rows) {
        // Values separated by spaces load as well as newline-separated ones.
        tree.Put("UserData/Option.txt", std::string("9 1 1 ") + row.text + " " + row.text + " 1 0 \"\"");
        auto options = loader.LoadOptionData();
        EXPECT_EQ(options->BgmVolume, row.volume) << row.text;
        EXPECT_EQ(options->SoundEffectVolume, row.volume) << row.text;
    }
}

TEST_F(UserDataTest, TruncatedOptionFileStopsTheStart)
{
    // A file that ends early is not reset to defaults: the load throws code 3 instead.
    tree.Put("UserData/Option.txt", "5\n");
    DataFailure failure = CatchData([&] { loader.LoadOptionData(); });
    EXPECT_EQ(failure.code, 3);
    EXPECT_EQ(failure.itemName, "BGMボリューム");
}

TEST_F(UserDataTest, OptionsRoundTrip)
{
    COptionData options;
    options.DisplayLevel = 4;
    options.Bgm = false;
    options.BgmVolume = 0.25;
    options.SoundEffectVolume = 0.0;
    options.WindowMode = false;
    options.Ranking = true;
    options.ResetRequest = true;
    // The embedded quote does not survive saving, as the expected text shows.
    options.UserName = "表示\"ソフト";
    loader.SaveOptionData(options);
    EXPECT_EQ(tree.Get("UserData/Option.txt"), "4\n0\n1\n0.25\n0.\n0\n1\n\"表示ソフト\"\n");

    auto loaded = loader.LoadOptionData();
    EXPECT_EQ(loaded->DisplayLevel, 4);
    EXPECT_FALSE(loaded->Bgm);
    EXPECT_TRUE(loaded->SoundEffect);
    EXPECT_EQ(loaded->BgmVolume, 0.25);
    EXPECT_EQ(loaded->SoundEffectVolume, 0.0);
    EXPECT_FALSE(loaded->WindowMode);
    EXPECT_TRUE(loaded->Ranking);
    // ResetRequest is not among the saved values, so it reads back false.
    EXPECT_FALSE(loaded->ResetRequest);
    EXPECT_EQ(loaded->UserName, "表示ソフト");
}

TEST_F(UserDataTest, NonZeroFlagsAreOnAndTinyVolumesReadBack)
{
    // Any non-zero flag, negative ones included, reads as on.
    tree.Put("UserData/Option.txt", "9 2 -1 0.5 0.5 7 3 \"\"");
    auto options = loader.LoadOptionData();
    EXPECT_TRUE(options->Bgm);
    EXPECT_TRUE(options->SoundEffect);
    EXPECT_TRUE(options->WindowMode);
    EXPECT_TRUE(options->Ranking);

    // A tiny volume has to read back as the very same double, so the writer keeps enough digits
    // for that.
    options->BgmVolume = 5.551115123125783e-17;
    loader.SaveOptionData(*options);
    EXPECT_EQ(loader.LoadOptionData()->BgmVolume, 5.551115123125783e-17);
}

TEST_F(UserDataTest, CloneIsIndependent)
{
    COptionData options;
    options.UserName = "a";
    auto copy = options.Clone();
    copy->UserName = "b";
    copy->DisplayLevel = 1;
    EXPECT_EQ(options.UserName, "a");
    // Changes to the clone leave the source as it was, DisplayLevel still at its default of 9.
    EXPECT_EQ(options.DisplayLevel, 9);
}

} // namespace
