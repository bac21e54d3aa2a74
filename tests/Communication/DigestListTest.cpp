#include "Communication/DigestList.h"
#include "Storage/MemoryBlock.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeEntryName, DropsGameDataAndJoinsPieces)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"GameData/Course/Course01.txt", "Course_Course01.txt"},
        {"GameData\\CarLogic\\Common\\a.txt", "CarLogic_Common_a.txt"},
        {"gamedata/BikeData.txt", "BikeData.txt"},
        {"a.txt", "a.txt"},
        {"GameData", ""},
        {"A//b", "A__b"},
        {"", ""},
        // A path with "/" is never split at "\" as well.
        {"GameData/CarLogic/\\Common/x.txt", "CarLogic_\\Common_x.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeEntryName(c.path), c.name) << c.path;
}

TEST(Md5Hex, WritesBytesAsSignedHex)
{
    EXPECT_EQ(Md5Hex("", 0), "ffffffd41dffffff8cffffffd9ffffff8f00ffffffb204ffffffe9ffffff8009ffffff98ffffffecfffffff8427e");
    EXPECT_EQ(Md5Hex("abc", 3), "ffffff900150ffffff983cffffffd24fffffffb0ffffffd6ffffff963f7d28ffffffe17f72");
}

TEST(DigestList, KeepsOneEntryPerNameInBytewiseOrder)
{
    CDigestList list;
    list.Add("GameData/b.txt", Storage::CMemoryBlockImpl("abc", 3));
    list.Add("GameData/B.txt", Storage::CMemoryBlockImpl("", 0));
    list.Add("GameData/b.txt", Storage::CMemoryBlockImpl("", 0));
    EXPECT_EQ(list.GetNames(), (std::vector<std::string>{"B.txt", "b.txt"}));
    EXPECT_EQ(list.Get("b.txt"), Md5Hex("", 0));
}

} // namespace
