/*
 * Checks CDataSourceFactoryImpl, which serves files under GameData/CarLogic as IDataSource texts,
 * applying an optional list of TextReplacement pairs. It also checks the rule-file table that maps
 * numbers to those files. Text builds a factory per call, creates a source by name, checks the
 * source reports that name and returns its bytes.
 */
#include "GameData/DataSourceImpl.h"
#include "GameDataTestHelpers.h"

#include "GameData/DataLoader.h"

#include <gtest/gtest.h>

using namespace GameData;

namespace {

class DataSourceTest : public ::testing::Test {
protected:
    ScopedDataTree tree;
    CDataLoader loader;

    std::string Text(const std::string& name, const std::vector<TextReplacement>* pairs = nullptr)
    {
        CDataSourceFactoryImpl factory(loader, pairs);
        CSharedPtr<CarLogic::IDataSource> source = factory.CreateDataSource(name.c_str());
        EXPECT_EQ(source->GetName(), CString(name.c_str()));
        return std::string(source->GetData(), source->GetSize());
    }
};

TEST_F(DataSourceTest, TextsAndReplacements)
{
    // Each row is one file and the text its source must hold. Pairs apply in order, each on the
    // previous result, so 30→40 then 40→50 ends at 50. A replacement containing its search text is
    // not searched again, and an empty search is skipped. Per the row names, a byte that trails a
    // two-byte character is never matched.
    struct Row {
        const char* name;
        std::string file;
        std::vector<TextReplacement> pairs;
        std::string text;
    } rows[] = {
        {"no pairs", "a(X) :- b.\r\n\x81\x40", {}, "a(X) :- b.\r\n\x81\x40"},
        {"cut at a zero byte", std::string("head.\0tail", 10), {}, "head."},
        {"replacement holding its search", "A", {{"A", "AA"}}, "AA"},
        {"pairs in order", "speed(30).", {{"30", "40"}, {"40", "50"}}, "speed(50)."},
        {"empty search skipped", "abc", {{"", "x"}, {"b", "B"}}, "aBc"},
        {"trail byte A untouched", "ア", {{"A", "B"}}, "ア"},
        {"trail backslash untouched", "表\\", {{"\\", "/"}}, "表/"},
    };
    // Every row reuses the same file name, overwritten before each read.
    for (const Row& row : rows) {
        tree.Put("GameData/CarLogic/rule.txt", row.file);
        EXPECT_EQ(Text("rule.txt", &row.pairs), row.text) << row.name;
    }
}

TEST_F(DataSourceTest, SourceOutlivesItsFactory)
{
    tree.Put("GameData/CarLogic/Common/base.txt", "base.");
    CSharedPtr<CarLogic::IDataSource> source;
    {
        CDataSourceFactoryImpl factory(loader);
        // The factory is destroyed at the end of this scope, and the source is read afterwards.
        source = factory.CreateDataSource("Common/base.txt");
    }
    EXPECT_EQ(source->GetSize(), 5u);
    EXPECT_EQ(std::string(source->GetData(), 5), "base.");
}

TEST_F(DataSourceTest, MissingAndEmptyFiles)
{
    CDataSourceFactoryImpl factory(loader);
    DataFailure failure = CatchData([&] { factory.CreateDataSource("x.txt"); });
    EXPECT_EQ(failure.code, 0);
    // A missing file is reported by its CarLogic path with code 0, and an empty one with code 2.
    EXPECT_EQ(failure.fileName, "GameData/CarLogic/x.txt");
    tree.Put("GameData/CarLogic/empty.txt", "");
    EXPECT_EQ(CatchData([&] { factory.CreateDataSource("empty.txt"); }).code, 2);
}

TEST_F(DataSourceTest, RuleFileTable)
{
    tree.Put("GameData/CarLogic/Table.txt", "-1");
    EXPECT_TRUE(loader.LoadCarLogicFileTable()->FileNames.empty());

    // Number 0 appears twice and the later row, c.txt, is the one kept. Text after # is ignored.
    tree.Put("GameData/CarLogic/Table.txt", "0 \"a.txt\" # 番号 ファイル名\n1 \"b.txt\"\n0 \"c.txt\"\n-1\n");
    auto table = loader.LoadCarLogicFileTable();
    EXPECT_EQ(table->GetFileName(0), "c.txt");
    EXPECT_EQ(table->GetFileName(1), "b.txt");
    // An unknown number fails with code 19, an empty file name and the number as the item.
    DataFailure failure = CatchData([&] { table->GetFileName(7); });
    EXPECT_EQ(failure.code, 19);
    EXPECT_EQ(failure.fileName, "");
    EXPECT_EQ(failure.itemName, "7");

    // Without -1 the read runs into the end where a number is due, which gives code 3.
    tree.Put("GameData/CarLogic/Table.txt", "0 \"a.txt\"\n");
    failure = CatchData([&] { loader.LoadCarLogicFileTable(); });
    EXPECT_EQ(failure.code, 3);
    EXPECT_EQ(failure.itemName, "番号");
}

} // namespace
