/*
 * Tests that CGameDataException turns storage codes into data codes and builds one message per
 * code from a file name and an item name, and that CReader and CWriter attach those names to what
 * they throw. Each reader test runs on its own data folder through ScopedDataTree. CatchData
 * catches the thrown exception pointer, takes ownership of it, and copies its code, names and
 * message, so a test can check them after the call returns.
 */
#include "GameData/GameDataException.h"
#include "GameDataTestHelpers.h"

#include "GameData/Reader.h"
#include "GameData/Writer.h"
#include "Storage/StorageException.h"

#include <gtest/gtest.h>

using GameData::CGameDataException;

namespace {

TEST(GameDataException, StorageCodesMapToDataCodes)
{
    // Indexed by storage code: storage 1 becomes data code 0, the code that the missing-file rows
    // below use, and storage codes 0, 2 and 8 all become 2.
    const int expected[] = {2, 0, 2, 1, 3, 4, 5, 6, 2};
    for (int storageCode = 0; storageCode <= 8; ++storageCode)
        EXPECT_EQ(CGameDataException::MapStorageCode(storageCode), expected[storageCode]) << storageCode;
}

TEST(GameDataException, MessagesNameFileAndItem)
{
    // Each row gives a code, the names passed in, and the exact message expected back. An empty
    // item switches codes 2, 3 and 6 to the wording about the file's contents. Code 11 puts the
    // item in parentheses, and a file name with no item is placed in front of the message. Codes
    // 22 and -1 give an empty message.
    struct Row {
        int code;
        const char* file;
        const char* item;
        const char* message;
    } rows[] = {
        {0, "GameData/Course/Course03.txt", "", "GameData/Course/Course03.txtは存在しないファイル名です"},
        {1, "a.txt", "", "a.txtを開くことができません"},
        {2, "GameData/BikeData.txt", "名称[2]", "GameData/BikeData.txtの名称[2]は型が一致しません"},
        {3, "f", "k", "fのkを読み込もうとしましたがファイルの末尾に達しました"},
        {4, "f", "k", "fのkを読み込もうとしましたがファイルの末尾に達しました"},
        {5, "f", "k", "fのkが読み込めませんでした"},
        {6, "f", "k", "fのkが書き込めませんでした"},
        // A whole file that failed: its contents are what did not match.
        {2, "GameData/Bitmap/empty.bmp", "", "GameData/Bitmap/empty.bmpの内容は型が一致しません"},
        {3, "f", "", "fの内容を読み込もうとしましたがファイルの末尾に達しました"},
        {6, "UserData/UserData.txt", "", "UserData/UserData.txtの内容が書き込めませんでした"},
        {7, "GameData/Scenario.txt", "環境車出現率リスト[1]", "環境車出現リスト項目数が不正です（シナリオGameData/Scenario.txt)"},
        {8, "s", "k", "環境車喫煙率リスト項目数が不正です（シナリオs)"},
        {9, "c", "コース座標列", "cのコース座標列 座標の数は4の倍数でなくてはなりません"},
        {10, "c", "k", "中央分離帯リストの要素数が異常です（2の倍数の個数を指定）"},
        {11, "", "509", "存在しない環境物の番号が指定されました(509)"},
        {11, "12345", "", "12345存在しない環境物の番号が指定されました()"},
        {12, "c", "形式、車種コード[591]", "環境物追加情報項目数が不正です(c 形式、車種コード[591])"},
        {13, "s", "k", "混雑指数リストの要素数が異常です（2の倍数の個数を指定）"},
        {14, "b", "k", "加速性能テーブル要素数が不正です"},
        {15, "b", "k", "ブレーキ性能テーブル要素数が不正です"},
        {16, "b", "k", "加速性能ポイントが不正です"},
        {17, "b", "k", "ブレーキ性能ポイントが不正です"},
        {18, "", "", "指定の車種コードは存在しません"},
        {19, "", "7", "指定の環境車制御ファイルインデックスは存在しません( 7)"},
        {20, "walk.x", "run", "指定のアニメーションは存在しません(walk.x run)"},
        {21, "", "Gate", "指定のフレームは存在しません( Gate)"},
        {22, "f", "k", ""},
        {-1, "f", "k", ""},
    };
    for (const Row& row : rows) {
        CGameDataException e(row.code, row.file, row.item);
        // 512 bytes holds the longest expected message, so GetErrorMessage must report success for
        // every row, including the codes that give an empty message.
        char buffer[512];
        EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, row.message) << row.code;
    }
}

TEST(GameDataException, TooSmallABufferIsReported)
{
    // Code 0 appends its text straight after the file name, so "abcdef" fills six of the seven
    // usable bytes.
    CGameDataException e(0, "abcdef");
    char buffer[8];
    EXPECT_FALSE(e.GetErrorMessage(buffer, sizeof buffer));
    // The buffer ends with the file name and a single byte of the text that follows it, and the
    // false return value reports that the message was cut short.
    EXPECT_EQ(std::string(buffer), "abcdef\x82");
}

TEST(GameDataException, ConvertedStorageExceptionKeepsTheFullPath)
{
    // The storage exception is created on the heap and handed over. Storage code 1 becomes data
    // code 0, and the path is kept as given, including its "data/" folder.
    DataFailure failure = CatchData([] {
        GameData::ThrowConvertedStorageException(new Storage::CStorageException(1, "data/GameData/SOUND/x.wav"));
    });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, "data/GameData/SOUND/x.wav");
}

// Each test gets a fresh data folder, and the storage it replaced is restored when the fixture is
// destroyed.
class GameDataReaderTest : public ::testing::Test {
protected:
    ScopedDataTree tree;
};

TEST_F(GameDataReaderTest, MissingFileNamesTheRelativePath)
{
    // The name passed to the reader is reported unchanged, relative to the data folder.
    DataFailure failure = CatchData([] { GameData::CReader reader("GameData/Course/Course03.txt"); });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.message, "GameData/Course/Course03.txtは存在しないファイル名です");
}

TEST_F(GameDataReaderTest, ItemsCarryTheRecordIndex)
{
    // Three integers and then "x", so the fourth ReadInt hits a token of the wrong type and throws
    // code 2.
    tree.Put("r.txt", "1 2 3 x");
    struct Row {
        int index;
        const char* item;
    } rows[] = {{-1, "耐久力"}, {0, "耐久力[1]"}, {2, "耐久力[3]"}, {2147483647, "耐久力[2147483648]"}};
    for (const Row& row : rows) {
        // A fresh reader for each row starts again at the first token.
        GameData::CReader reader("r.txt");
        reader.SetIndex(row.index);
        int value = 0;
        for (int i = 0; i < 3; ++i)
            reader.ReadInt(value, "k");
        DataFailure failure = CatchData([&] { reader.ReadInt(value, "耐久力"); });
        EXPECT_EQ(failure.code, 2);
        EXPECT_EQ(failure.fileName, "r.txt");
        EXPECT_EQ(failure.itemName, row.item);
    }
}

TEST_F(GameDataReaderTest, EndOfDataCodes)
{
    tree.Put("r.txt", "5");
    GameData::CReader reader("r.txt");
    EXPECT_EQ(reader.ReadIntValue("a"), 5);
    // ReadIntValue returns 0 past the end instead of throwing. ReadRequiredIntValue throws code 3
    // with the item name it was given.
    EXPECT_EQ(reader.ReadIntValue("b"), 0);
    DataFailure failure = CatchData([&] { reader.ReadRequiredIntValue("番号"); });
    EXPECT_EQ(failure.code, 3);
    EXPECT_EQ(failure.itemName, "番号");

    GameData::CReader second("r.txt");
    double d;
    second.ReadDouble(d, "x");
    // A second reader shows that ReadDouble also throws code 3 once its one token is used up.
    EXPECT_EQ(CatchData([&] { second.ReadDouble(d, "y"); }).code, 3);
}

TEST_F(GameDataReaderTest, ThrowIfOnlyWhenTheConditionHolds)
{
    tree.Put("r.txt", "( 1 2 3 )");
    GameData::CReader reader("r.txt");
    std::vector<int> values;
    reader.SetIndex(1);
    // With the index set to 1, the list read here becomes the item that a later ThrowIf reports,
    // with the suffix [2].
    reader.ReadIntList(values, "環境車出現率リスト");
    // A false condition does not throw; the next line throws only because three values were read,
    // not six.
    reader.ThrowIf(7, false);
    DataFailure failure = CatchData([&] { reader.ThrowIf(7, values.size() != 6); });
    EXPECT_EQ(failure.code, 7);
    EXPECT_EQ(failure.itemName, "環境車出現率リスト[2]");
}

TEST_F(GameDataReaderTest, SetItemNameHasNoIndex)
{
    tree.Put("r.txt", "1");
    GameData::CReader reader("r.txt");
    reader.SetIndex(4);
    // A name set directly carries no index suffix, even though index 4 was set just before.
    reader.SetItemName("上り車線混雑具合");
    DataFailure failure = CatchData([&] { reader.ThrowIf(13, true); });
    EXPECT_EQ(failure.itemName, "上り車線混雑具合");
}

TEST_F(GameDataReaderTest, EveryKindReadsThroughTheStorage)
{
    // One token of each kind: lists are wrapped in parentheses, and the quotes around strings are
    // removed when they are read.
    tree.Put("r.txt", "7 2.5 \"名前\" ( 1 2 ) ( 0.5 ) (\"a\" \"b\")");
    GameData::CReader reader("r.txt");
    int i;
    double d;
    std::string s;
    std::vector<int> il;
    std::vector<double> dl;
    std::vector<std::string> sl;
    reader.ReadInt(i, "i");
    reader.ReadDouble(d, "d");
    reader.ReadString(s, "s");
    reader.ReadIntList(il, "il");
    reader.ReadDoubleList(dl, "dl");
    reader.ReadStringList(sl, "sl");
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s, "名前");
    EXPECT_EQ(il, (std::vector<int>{1, 2}));
    EXPECT_EQ(dl, (std::vector<double>{0.5}));
    EXPECT_EQ(sl, (std::vector<std::string>{"a", "b"}));
}

TEST_F(GameDataReaderTest, WriterLeavesTheTextForTheCommit)
{
    {
        // The writer is scoped so that it is destroyed before the commit.
        GameData::CWriter writer("UserData/Option.txt");
        writer.WriteInt(9, "a");
        writer.WriteDouble(0.25, "b");
        writer.WriteString("名", "c");
        writer.WriteIntList({3}, "d");
    }
    // The file on disk holds the text only after Commit. It has one value per line, strings keep
    // their quotes, and a list is written as "( 3 )".
    Storage::GetStorage().Commit("UserData/Option.txt");
    EXPECT_EQ(tree.Get("UserData/Option.txt"), "9\n0.25\n\"名\"\n( 3 )\n");
}

} // namespace
