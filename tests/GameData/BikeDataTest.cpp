/*
 * Checks the bike list loader against small BikeData.txt texts. Each text is two parenthesised
 * tables, then one record per bike, then -1. Every test writes its text into a ScopedDataTree and
 * loads it with CDataLoader::LoadBikeDatas. It then checks either the parsed records or the code,
 * file and item of the DataFailure that CatchData makes from the thrown error.
 */
#include "GameData/DataLoader.h"
#include "GameDataTestHelpers.h"

#include <gtest/gtest.h>

using namespace GameData;

namespace {

// The acceleration table holds 10 to 50 and the brake table 1 to 5. A bike's points 1 to 5 pick an
// entry: acceleration point 1 reads back as 10 and point 5 as 50.
const char tables[] = "( 10 20 30 40 50 ) ( 1 2 3 4 5 )\n";

// Acceleration and brake are points into the tables, not final values. The eye position is a
// parenthesised triple, which the damaged rows shorten or lengthen to hit the three-value check.
std::string Bike(int number, int acceleration = 1, int brake = 5, const char* eye = "( 0. 1.2 -0.5 )")
{
    return std::to_string(number) + "\n\"名前" + std::to_string(number) + "\" 50 \"原付\" " +
           std::to_string(acceleration) + " " + std::to_string(brake) +
           " 60 100 \"特徴\" 90 \"b.bmp\" \"sel.x\" \"run.x\" ( 0.7 1.1 1.8 ) " + eye +
           " \"start.wav\" \"engine.wav\" \"cell.wav\" \"Meter\"\n";
}

class BikeDataTest : public ::testing::Test {
protected:
    ScopedDataTree tree;
    void Put(const std::string& text) { tree.Put("GameData/BikeData.txt", text); }
    DataFailure Load()
    {
        // A fresh loader for every call, so each damaged row is read from scratch.
        return CatchData([] { CDataLoader().LoadBikeDatas(); });
    }
};

TEST_F(BikeDataTest, FileOrderAndTableLookup)
{
    // Records keep file order, not number order: bike 7 comes back before bike 2.
    Put(std::string(tables) + Bike(7, 1, 5) + Bike(2, 5, 1) + "-1\n");
    auto bikes = CDataLoader().LoadBikeDatas();
    ASSERT_EQ(bikes->GetSize(), 2);
    const CBikeData& first = *(*bikes)[0];
    EXPECT_EQ(first.BikeNumber, 7);
    EXPECT_EQ(first.Name, "名前7");
    EXPECT_EQ(first.Displacement, 50);
    // Acceleration point 1 looked up in the first table gives 10.
    EXPECT_EQ(first.AccelerationPerformance, 10);
    EXPECT_EQ(first.BrakePerformance, 5);
    EXPECT_EQ(first.SteeringSpeed, 90);
    EXPECT_EQ(first.SelectObjectFile, "sel.x");
    EXPECT_EQ(first.EyePosition, (std::vector<double>{0.0, 1.2, -0.5}));
    EXPECT_EQ(first.MeterFrame, "Meter");
    EXPECT_EQ((*bikes)[1]->BikeNumber, 2);
    // Point 5 gives the table's last entry, 50.
    EXPECT_EQ((*bikes)[1]->AccelerationPerformance, 50);
    EXPECT_EQ((*bikes)[1]->BrakePerformance, 1);
}

TEST_F(BikeDataTest, TablesOnly)
{
    // Tables and the terminator with no bikes give an empty list rather than a failure.
    Put(std::string(tables) + "-1");
    EXPECT_EQ(CDataLoader().LoadBikeDatas()->GetSize(), 0);
}

TEST_F(BikeDataTest, DamagedFiles)
{
    // Codes seen here: 14 when the first table is not five values, 15 when only the second is
    // wrong, and 16 or 17 for a point outside 1..5. Code 2 is a wrong type or count, and 3 is the
    // end of the file where a bike number or -1 is due. The bracket is the bike number plus one:
    // bike 3 gives [4], bike 0 gives [1].
    struct Row {
        std::string text;
        int code;
        const char* item;
    } rows[] = {
        // Both tables are read before either is checked.
        {"( 1 2 3 4 ) ( 1 2 3 4 5 ) -1", 14, "ブレーキ性能テーブル"},
        {"( 1 2 3 4 ) ( 1 2 3 4 5 6 ) -1", 14, "ブレーキ性能テーブル"},
        {"( 1 2 3 4 5 ) ( 1 2 3 4 5 6 ) -1", 15, "ブレーキ性能テーブル"},
        {tables + Bike(3, 0) + "-1", 16, "加速性能ポイント[4]"},
        {tables + Bike(3, 6) + "-1", 16, "加速性能ポイント[4]"},
        {tables + Bike(0, 1, 0) + "-1", 17, "ブレーキ性能ポイント[1]"},
        {tables + Bike(0, 1, 6) + "-1", 17, "ブレーキ性能ポイント[1]"},
        {tables + Bike(1, 1, 1, "( 0. 1. )") + "-1", 2, "視点位置[2]"},
        {tables + Bike(1, 1, 1, "( 0. 1. 2. 3. )") + "-1", 2, "視点位置[2]"},
        {tables + Bike(1), 3, "バイク番号"},
        {tables + std::string("1 \"name\" x"), 2, "排気量[2]"},
    };
    // Put overwrites the same file on each pass, so every row is loaded on its own.
    for (const Row& row : rows) {
        Put(row.text);
        DataFailure failure = Load();
        EXPECT_EQ(failure.code, row.code) << row.text;
        EXPECT_EQ(failure.fileName, "GameData/BikeData.txt");
        EXPECT_EQ(failure.itemName, row.item) << row.text;
    }
}

} // namespace
