/*
 * Writes small spec files into a temporary data tree, loads them through CDataLoader, and checks
 * either what it builds or the failure it raises. The car tests use one shared file of rows keyed
 * by code, plus one file per vehicle kind, and load them all in one call. The object tests use one
 * file whose leading number chooses the record type. Failures are caught by CatchData and compared
 * by code, file name and item name.
 */
#include "GameData/DataLoader.h"
#include "GameDataTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

using namespace GameData;

namespace {

// Fields shared by every per-kind row; its fifth number reads back as TopAcceleration (8).
const char common[] = "1.7 1.4 4.3 60. 8. \"mip.x\" \"body.x\" \"brake.x\" \"winker.x\"";

class AmbientCarSpecTest : public ::testing::Test {
protected:
    ScopedDataTree tree;
    void PutAll()
    {
        // Code 0 appears twice, and the third row is all 9s, so reading it instead of the first
        // would show in WindowX.
        tree.Put("GameData/AmbientCarSpec/AmbientCarSpec.txt",
                 "0 \"乗用車\" -0.4 1.1 0.2 \"hand.x\"\n5 \"バス\" -0.9 2. 4. \"hand2.x\"\n0 \"重複\" 9. 9. 9. \"x\"\n-1\n");
        // The second field of each row picks a shared row by code: the car with 0 gets hand.x and
        // the one with 5 gets hand2.x.
        Put(0, std::string("3 0 ") + common + "\n4 5 " + common + "\n-1\n");
        Put(1, std::string("0 0 ") + common + " 2.1 2.2 5. \"box.x\" \"BoxFrame\" -1");
        Put(2, std::string("\"Bus.txt\" 0 5 ") + common + " \"lamp.x\" -1");
        Put(3, std::string("\"Taxi.txt\" 0 0 ") + common + " \"DoorL\" \"DoorR\" -1");
        Put(4, std::string("\"Walker.txt\" 0 0 ") + common + " \"walk.x\" -1");
        Put(5, "-1");
    }
    // The loader supplies the file name, so kind 1 lands in AmbientCarSpec01.txt, as the
    // damaged-file rows expect.
    void Put(int kind, const std::string& text) { tree.Put(CDataLoader::GetCarSpecFileName(kind), text); }
};

TEST_F(AmbientCarSpecTest, EveryKindOfVehicle)
{
    PutAll();
    auto spec = CDataLoader().LoadAmbientCarSpec();
    ASSERT_EQ(spec->NormalCars.GetSize(), 2);
    EXPECT_EQ(spec->NormalCars[0]->BodyXFile, "body.x");
    EXPECT_EQ(spec->NormalCars[0]->TopAcceleration, 8.0);
    // The first row of a repeated code wins.
    EXPECT_EQ(spec->NormalCars[0]->WindowX, -0.4);
    EXPECT_EQ(spec->NormalCars[0]->HandXFile, "hand.x");
    EXPECT_EQ(spec->NormalCars[1]->HandXFile, "hand2.x");
    EXPECT_EQ(spec->Trucks[0]->ContainerSizeZ, 5.0);
    EXPECT_EQ(spec->Trucks[0]->ContainerFrame, "BoxFrame");
    EXPECT_EQ(spec->Buses[0]->StopLampXFile, "lamp.x");
    EXPECT_EQ(spec->Buses[0]->LogicFile, "Bus.txt");
    EXPECT_EQ(spec->Taxis[0]->RightDoorFrame, "DoorR");
    EXPECT_EQ(spec->Taxis[0]->LogicFile, "Taxi.txt");
    EXPECT_EQ(spec->Walkers[0]->AnimationSetFile, "walk.x");
    EXPECT_EQ(spec->Walkers[0]->LogicFile, "Walker.txt");
    EXPECT_EQ(spec->NormalCars2.GetSize(), 0);
    EXPECT_EQ(spec->GetCount(CAmbientCarSpec::KindNormalCar), 2);
    EXPECT_EQ(spec->GetCount(CAmbientCarSpec::KindNormalCar2), 0);
}

TEST_F(AmbientCarSpecTest, DamagedFiles)
{
    // The bracketed index in an item name is the row's leading number plus one, computed without
    // int overflow: 0 gives [1] and 2147483647 gives [2147483648]. A code absent from the shared
    // file (7) fails with 18 and empty names. A file that ends right after the walker's rule file
    // name reports an item with no index.
    struct Row {
        int kind;
        std::string text;
        int code;
        const char* file;
        const char* item;
    } rows[] = {
        // The bus file needs its rule file first.
        {2, "-1", 2, "GameData/AmbientCarSpec/AmbientCarSpec02.txt", "バス環境車制御ファイル名"},
        {0, std::string("1 7 ") + common + " -1", 18, "", ""},
        {1, std::string("0 0 ") + common + " 2.1 2.2", 3, "GameData/AmbientCarSpec/AmbientCarSpec01.txt",
         "コンテナサイズZ[1]"},
        {5, "0 0 1.7", 3, "GameData/AmbientCarSpec/AmbientCarSpec05.txt", "yサイズ[1]"},
        {5, "2147483647 0 1.7", 3, "GameData/AmbientCarSpec/AmbientCarSpec05.txt", "yサイズ[2147483648]"},
        {4, "\"Walker.txt\"", 3, "GameData/AmbientCarSpec/AmbientCarSpec04.txt", "連番"},
    };
    for (const Row& row : rows) {
        // Writes every file again, so each row leaves only its own file damaged.
        PutAll();
        Put(row.kind, row.text);
        DataFailure failure = CatchData([] { CDataLoader().LoadAmbientCarSpec(); });
        EXPECT_EQ(failure.code, row.code) << row.text;
        EXPECT_EQ(failure.fileName, row.file) << row.text;
        EXPECT_EQ(failure.itemName, row.item) << row.text;
    }
}

TEST_F(AmbientCarSpecTest, UnknownTypeStopsBeforeTheOwnPart)
{
    // Were the taxi's own strings read, the error would be a type mismatch instead.
    PutAll();
    // Code 8 is absent from the shared file, and the trailing 12 stands where the taxi's door
    // frame strings would go.
    Put(3, std::string("\"Taxi.txt\" 0 8 ") + common + " 12 -1");
    EXPECT_EQ(CatchData([] { CDataLoader().LoadAmbientCarSpec(); }).code, 18);
}

TEST_F(AmbientCarSpecTest, MissingLastFileFailsFirst)
{
    PutAll();
    // The shared file is malformed as well, yet the missing kind-5 file is what gets reported,
    // with code 0.
    tree.Put("GameData/AmbientCarSpec/AmbientCarSpec.txt", "oops");
    std::filesystem::remove(tree.Root() + "GameData/AmbientCarSpec/AmbientCarSpec05.txt");
    DataFailure failure = CatchData([] { CDataLoader().LoadAmbientCarSpec(); });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, "GameData/AmbientCarSpec/AmbientCarSpec05.txt");
}

class ObjectSpecTest : public ::testing::Test {
protected:
    ScopedDataTree tree;
    void Put(const std::string& text) { tree.Put("GameData/AmbientObjectSpec.txt", text); }
};

// The X file, sizes with SizeZ 3, scale 1.5 and a nonzero final 2 that reads as Collision true.
const char plain[] = " 1 \"o.x\" 1. 2. 3. 1.5 2 ";

// The fields after the plain part for each kind, by number.
std::string Extra(int number)
{
    // Numbers 501 to 503 take six lamp strings, 505 eight numbers, 506 five frame names then five
    // numbers, and 520 one texture; every other number takes nothing.
    if (number >= 501 && number <= 503)
        return "\"bOn\" \"bOff\" \"yOn\" \"yOff\" \"rOn\" \"rOff\" ";
    if (number == 505)
        return "1. 2. 3. 4. 5. 6. 7. 8. ";
    if (number == 506)
        return "\"g\" \"l1\" \"l2\" \"o1\" \"o2\" 1. 2. 3. 4. 5. ";
    if (number == 520)
        return "\"tree.bmp\" ";
    return "";
}

TEST_F(ObjectSpecTest, DispatchByNumber)
{
    struct Row {
        int number;
        const char* kind; // empty: rejected with code 11
    } rows[] = {
        {0, "plain"}, {499, "plain"}, {500, "crosswalk"}, {501, "light"}, {503, "light"}, {504, "plain"},
        {505, "railroad"}, {506, "gate"}, {507, "train"}, {508, "train"}, {509, ""}, {510, "plain"},
        {512, "plain"}, {513, ""}, {519, ""}, {520, "billboard"}, {521, ""}, {589, ""}, {590, "plain"},
        {591, ""}, {600, "plain"}, {601, ""}, {700, "plain"}, {710, "plain"}, {720, "plain"}, {899, ""},
        {900, "plain"}, {901, ""}, {999, ""}, {1000, ""}, {-2, ""},
    };
    for (const Row& row : rows) {
        Put(std::to_string(row.number) + plain + Extra(row.number) + "-1");
        if (!*row.kind) {
            // A rejected number gives code 11, with the number as item name and an empty file
            // name.
            DataFailure failure = CatchData([] { CDataLoader().LoadAmbientObjectSpecDatas(); });
            EXPECT_EQ(failure.code, 11) << row.number;
            EXPECT_EQ(failure.fileName, "");
            EXPECT_EQ(failure.itemName, std::to_string(row.number));
            continue;
        }
        auto specs = CDataLoader().LoadAmbientObjectSpecDatas();
        ASSERT_EQ(specs->GetSize(), 1) << row.number;
        const CAmbientObjectSpecData* spec = (*specs)[0];
        EXPECT_EQ(spec->ObjectNumber, row.number);
        EXPECT_TRUE(spec->VerticalReference);
        EXPECT_EQ(spec->SizeZ, 3.0);
        EXPECT_EQ(spec->Scale, 1.5);
        EXPECT_TRUE(spec->Collision);
        std::string kind = row.kind;
        // Both directions are checked, so only 500 yields a crosswalk, and only 507 and 508 a
        // train.
        EXPECT_EQ(kind == "crosswalk", dynamic_cast<const CSAO_Crosswalk*>(spec) != nullptr) << row.number;
        EXPECT_EQ(kind == "train", dynamic_cast<const CSAO_Train*>(spec) != nullptr) << row.number;
        if (kind == "light") {
            EXPECT_EQ(dynamic_cast<const CSAO_TrafficLight&>(*spec).RedOff, "rOff");
        } else if (kind == "railroad") {
            EXPECT_EQ(dynamic_cast<const CSAO_RailroadCrossing&>(*spec).GateCloseDistance, 8.0);
        } else if (kind == "gate") {
            EXPECT_EQ(dynamic_cast<const CSAO_CrossingGate&>(*spec).LampOffFrame2, "o2");
            EXPECT_EQ(dynamic_cast<const CSAO_CrossingGate&>(*spec).GateHitHeight, 5.0);
        } else if (kind == "billboard") {
            EXPECT_EQ(dynamic_cast<const CSAO_Billboard&>(*spec).TextureFile, "tree.bmp");
        } else if (kind == "plain") {
            // Plain numbers must build exactly the base record, not a subclass.
            EXPECT_TRUE(typeid(*spec) == typeid(CBuildAmbientObjectSpecData)) << row.number;
        }
    }
}

TEST_F(ObjectSpecTest, FindAndErrors)
{
    // Number 400 appears twice; Find returns the first, whose empty X file and 0 collision flag
    // set it apart from the second.
    Put(std::string("400 0 \"\" 1. 1. 1. 1. 0 400 0 \"second\" 1. 1. 1. 1. 0 -1"));
    auto specs = CDataLoader().LoadAmbientObjectSpecDatas();
    EXPECT_EQ(specs->Find(400).XFile, "");
    EXPECT_FALSE(specs->Find(400).Collision);
    // Find's unknown number is code 11 too, but the number lands in the file name and the item
    // name is empty, the reverse of the load-time rejection.
    DataFailure failure = CatchData([&] { specs->Find(12345); });
    EXPECT_EQ(failure.code, 11);
    EXPECT_EQ(failure.fileName, "12345");
    EXPECT_EQ(failure.itemName, "");
    EXPECT_EQ(failure.message, "12345存在しない環境物の番号が指定されました()");

    // Giving 7 where the third lamp string belongs fails with code 2, and the item is indexed 502,
    // the row number plus one.
    Put("501 0 \"l.x\" 1. 1. 1. 1. 0 \"a\" \"b\" 7 -1");
    failure = CatchData([] { CDataLoader().LoadAmbientObjectSpecDatas(); });
    EXPECT_EQ(failure.code, 2);
    EXPECT_EQ(failure.itemName, "信号機ランプ 黄 On[502]");

    // Without the -1 terminator the file runs out, giving code 3 like the short files above.
    Put("400 0 \"\" 1. 1. 1. 1. 0");
    EXPECT_EQ(CatchData([] { CDataLoader().LoadAmbientObjectSpecDatas(); }).code, 3);
}

} // namespace
