// A small but complete data tree (tests/GameData/Fixture) loads into the expected
// records; damaged copies of its files fail with messages naming file and item.
#include "GameData/DataLoader.h"
#include "GameData/DataSourceImpl.h"
#include "GameDataTestHelpers.h"

#include "Communication/Crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

using namespace GameData;

namespace {

// The fixture tree sits in the source directory, and the values checked below are those of its
// files.
std::string FixtureRoot() { return SourceDirectory() + "/tests/GameData/Fixture/"; }

class FixtureTree : public ::testing::Test {
protected:
    // For the test's lifetime the storage becomes a plain folder at the fixture root. The
    // destructor puts the previous storage back, so later tests are unaffected.
    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(FixtureRoot()));
    ~FixtureTree() override { Storage::ReplaceStorage(std::move(previous)); }
    CDataLoader loader;
};

TEST_F(FixtureTree, ScenariosAndTheirCourses)
{
    auto scenarios = loader.LoadScenarioDatas();
    // Header of Scenario.txt: the stop line, the lamp times as integers, the stop times as
    // doubles, and the ending music.
    EXPECT_EQ(scenarios->StopLinePosition, 30.5);
    EXPECT_EQ(scenarios->GreenLampTime, 12000);
    EXPECT_EQ(scenarios->YellowLampTime, 3000);
    EXPECT_EQ(scenarios->RedLampTime, 15000);
    EXPECT_EQ(scenarios->AllRedTime, 2000);
    EXPECT_EQ(scenarios->CrossYellowTime, 3000);
    EXPECT_EQ(scenarios->HeavyDamageStopTime, 3.0);
    EXPECT_EQ(scenarios->SignalIgnoreStopTime, 5.0);
    EXPECT_EQ(scenarios->SpeedingStopTime, 5.5);
    EXPECT_EQ(scenarios->WrongWayStopTime, 6.0);
    EXPECT_EQ(scenarios->EndingBgm, "End.ogg");
    ASSERT_EQ(scenarios->GetSize(), 2);

    // Scenarios keep file order, and the first one is number 7.
    const CScenarioData& first = *(*scenarios)[0];
    EXPECT_EQ(first.ScenarioNumber, 7);
    EXPECT_EQ(first.CourseNumber, 1);
    EXPECT_EQ(first.TimeLimit, 150);
    EXPECT_EQ(first.Fare, 1200);
    EXPECT_EQ(first.ClearCondition, "時間内に届けること");
    EXPECT_EQ(first.SenderAddress, (std::vector<std::string>{"港町1-2-3", "港町ビル2階"}));
    EXPECT_EQ(first.SenderName, "港町印刷");
    EXPECT_EQ(first.RecipientAddress, std::vector<std::string>{"桜台4-5-6"});
    EXPECT_EQ(first.RecipientName, "桜台事務所");
    EXPECT_EQ(first.Goods, (std::vector<std::string>{"書類", "封筒1通"}));
    EXPECT_EQ(first.Bgm, "Stage1.ogg");
    EXPECT_EQ(first.SelectableBikes, (std::vector<int>{0, 1}));
    // Each entry pairs a position with a value.
    EXPECT_EQ(first.UpCongestion, (std::vector<SPositionValue>{{600, 20}, {1300, 30}}));
    EXPECT_EQ(first.DownCongestion, (std::vector<SPositionValue>{{800, 15}}));
    EXPECT_EQ(first.AppearanceRates, (std::vector<int>{50, 10, 0, 15, 20, 5}));
    EXPECT_EQ(first.SmokingRates, (std::vector<int>{20, 10, 0, 5, 0, 20}));
    ASSERT_EQ(first.Events.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first.Events[i]->EventNumber, i + 1);
    EXPECT_EQ(first.Events[2]->Start, 1500);
    EXPECT_EQ(first.Events[2]->End, 1600);
    EXPECT_EQ(first.SkyObject, "Sky.x");
    EXPECT_EQ(first.RoadTexture, "Road.bmp");
    // Numbers 1 to 3 land in the blue, green and red bytes.
    EXPECT_EQ(first.AmbientColor, 0x00FF3F7Fu);
    EXPECT_FLOAT_EQ(first.SceneLight.Diffuse.r, 0.1f);
    EXPECT_FLOAT_EQ(first.SceneLight.Ambient.g, 0.5f);
    EXPECT_FLOAT_EQ(first.SceneLight.Specular.b, 0.9f);

    // Loading the scenarios also fills each one's Course.
    const CCourseData& course = *first.Course;
    EXPECT_EQ(course.SpeedLimit, 40);
    EXPECT_EQ(course.MedianStrips, (std::vector<SPositionValue>{{100, 400}, {300, 401}}));
    EXPECT_EQ(course.BuildingNumbers, (std::vector<int>{410, 411}));
    ASSERT_EQ(course.Coordinates.size(), 20u);
    EXPECT_EQ(course.Coordinates[9], 0.5);
    EXPECT_EQ(course.Coordinates[19], 0.0);
    ASSERT_EQ(course.Placements.GetSize(), 8);
    // Placements keep file order. The parked car adds a kind and a spec number to the object, Y, X
    // and rotation.
    const CAmbientObjectPositionData& crossing = *course.Placements[0];
    EXPECT_EQ(crossing.ObjectNumber, 504);
    EXPECT_EQ(crossing.Y, 50.0);
    EXPECT_EQ(crossing.X, 1.5);
    EXPECT_EQ(crossing.Rotation, 10);
    const CAmbientObjectPositionData& parked = *course.Placements[1];
    EXPECT_EQ(parked.Rotation, -30);
    EXPECT_EQ(parked.ParkedCarKind, 0);
    EXPECT_EQ(parked.ParkedCarSpec, 1);
    EXPECT_EQ(course.Placements[7]->Rotation, 0);
    ASSERT_EQ(course.RoadSurfaces.GetSize(), 2);
    EXPECT_EQ(course.RoadSurfaces[0]->Kind, 1);
    EXPECT_EQ(course.RoadSurfaces[0]->Lane, -2);
    EXPECT_EQ(course.RoadSurfaces[1]->Start, 30.5);

    const CScenarioData& second = *(*scenarios)[1];
    EXPECT_EQ(second.ScenarioNumber, 9);
    EXPECT_EQ(second.RecipientName, "山田　花子");
    EXPECT_TRUE(second.Events.IsEmpty());
    // The second scenario's numbers give equal blue, green and red bytes, and its light's diffuse
    // red is 0.
    EXPECT_EQ(second.AmbientColor, 0x004C4C4Cu);
    EXPECT_EQ(second.SceneLight.Diffuse.r, 0.0f);
    EXPECT_TRUE(second.Course->MedianStrips.empty());
    // Even with no median strips, GetMedianStrip answers 400 at position 0.
    EXPECT_EQ(second.Course->GetMedianStrip(0), 400);
    EXPECT_TRUE(second.Course->Placements.IsEmpty());
}

TEST_F(FixtureTree, Bikes)
{
    auto bikes = loader.LoadBikeDatas();
    ASSERT_EQ(bikes->GetSize(), 2);
    const CBikeData& scooter = *(*bikes)[0];
    EXPECT_EQ(scooter.BikeNumber, 7);
    EXPECT_EQ(scooter.Name, "スクーター");
    EXPECT_EQ(scooter.Displacement, 50);
    EXPECT_EQ(scooter.Class, "原付");
    EXPECT_EQ(scooter.AccelerationPerformance, 10);
    // The fixture has its own tables, so the brake value differs from the one in the bike list
    // tests.
    EXPECT_EQ(scooter.BrakePerformance, 25);
    EXPECT_EQ(scooter.TopSpeed, 60);
    EXPECT_EQ(scooter.Durability, 100);
    EXPECT_EQ(scooter.Description, "軽くて扱いやすい");
    EXPECT_EQ(scooter.SteeringSpeed, 90);
    EXPECT_EQ(scooter.PictureFile, "Bike1.bmp");
    EXPECT_EQ(scooter.SelectObjectFile, "Select1.x");
    EXPECT_EQ(scooter.ObjectFile, "Run1.x");
    EXPECT_EQ(scooter.Size, (std::vector<double>{0.7, 1.1, 1.8}));
    EXPECT_EQ(scooter.EyePosition, (std::vector<double>{0.0, 1.2, -0.5}));
    EXPECT_EQ(scooter.StartEngineSound, "Start1.wav");
    EXPECT_EQ(scooter.EngineSound, "Engine1.wav");
    EXPECT_EQ(scooter.StarterSound, "Cell1.wav");
    EXPECT_EQ(scooter.MeterFrame, "Meter1");
    EXPECT_EQ((*bikes)[1]->BikeNumber, 2);
    EXPECT_EQ((*bikes)[1]->AccelerationPerformance, 50);
    EXPECT_EQ((*bikes)[1]->BrakePerformance, 15);
}

TEST_F(FixtureTree, AmbientCarsOfEveryKind)
{
    auto cars = loader.LoadAmbientCarSpec();
    ASSERT_EQ(cars->NormalCars.GetSize(), 2);
    const CNormalCarSpec& car = *cars->NormalCars[0];
    EXPECT_EQ(car.SizeZ, 4.3);
    EXPECT_EQ(car.TopSpeed, 60.0);
    EXPECT_EQ(car.TopAcceleration, 8.0);
    EXPECT_EQ(car.MipXFile, "Mip.x");
    EXPECT_EQ(car.WinkerXFile, "Winker.x");
    // The first row of a repeated car type wins.
    EXPECT_EQ(car.WindowX, -0.4);
    EXPECT_EQ(car.HandXFile, "Hand.x");
    EXPECT_EQ(cars->NormalCars[1]->BodyXFile, "Body2.x");
    ASSERT_EQ(cars->Trucks.GetSize(), 1);
    EXPECT_EQ(cars->Trucks[0]->HandXFile, "HandTruck.x");
    // Truck rows add container size, model and frame to a car type's fields.
    EXPECT_EQ(cars->Trucks[0]->ContainerSizeY, 2.2);
    EXPECT_EQ(cars->Trucks[0]->ContainerXFile, "Container.x");
    EXPECT_EQ(cars->Trucks[0]->ContainerFrame, "ContainerFrame");
    ASSERT_EQ(cars->Buses.GetSize(), 1);
    EXPECT_EQ(cars->Buses[0]->LogicFile, "Bus.txt");
    EXPECT_EQ(cars->Buses[0]->StopLampXFile, "StopLamp.x");
    ASSERT_EQ(cars->Taxis.GetSize(), 1);
    EXPECT_EQ(cars->Taxis[0]->LogicFile, "Taxi.txt");
    EXPECT_EQ(cars->Taxis[0]->LeftDoorFrame, "DoorL");
    EXPECT_EQ(cars->Taxis[0]->RightDoorFrame, "DoorR");
    ASSERT_EQ(cars->Walkers.GetSize(), 1);
    EXPECT_EQ(cars->Walkers[0]->LogicFile, "Walker.txt");
    // A walker without a brake lamp reads back an empty file name.
    EXPECT_EQ(cars->Walkers[0]->BrakeLampXFile, "");
    EXPECT_EQ(cars->Walkers[0]->AnimationSetFile, "Walk.x");
    EXPECT_EQ(cars->NormalCars2.GetSize(), 1);

    auto scenarios = loader.LoadScenarioDatas();
    auto bikes = loader.LoadBikeDatas();
    // The fixture's scenarios, bikes and cars are consistent, so the cross-reference check throws
    // nothing.
    EXPECT_NO_THROW(CDataLoader::CheckCrossReferences(*scenarios, *bikes, *cars));
}

TEST_F(FixtureTree, AmbientObjectsOfEveryKind)
{
    auto objects = loader.LoadAmbientObjectSpecDatas();
    // Find hands back the base spec, and the object number decides the derived kind, checked here
    // with dynamic_cast.
    EXPECT_EQ(objects->GetSize(), 16);
    EXPECT_TRUE(objects->Find(401).Collision);
    EXPECT_EQ(objects->Find(412).SizeZ, 20.0);
    EXPECT_NE(dynamic_cast<const CSAO_Crosswalk*>(&objects->Find(500)), nullptr);
    EXPECT_EQ(dynamic_cast<const CSAO_TrafficLight&>(objects->Find(503)).YellowOff, "YellowOff");
    const auto& railroad = dynamic_cast<const CSAO_RailroadCrossing&>(objects->Find(505));
    EXPECT_EQ(railroad.GatePosition, -6.0);
    EXPECT_EQ(railroad.InitialTrainPosition, -400.0);
    EXPECT_EQ(railroad.GateCloseDistance, 200.0);
    const auto& gate = dynamic_cast<const CSAO_CrossingGate&>(objects->Find(506));
    EXPECT_EQ(gate.GateFrame, "Gate");
    EXPECT_EQ(gate.LampOffFrame2, "Lamp2Off");
    EXPECT_EQ(gate.GateLowestPosition, 0.2);
    EXPECT_NE(dynamic_cast<const CSAO_Train*>(&objects->Find(507)), nullptr);
    const auto& tree = dynamic_cast<const CSAO_Billboard&>(objects->Find(520));
    EXPECT_TRUE(tree.VerticalReference);
    EXPECT_EQ(tree.XFile, "");
    EXPECT_EQ(tree.Scale, 1.5);
    EXPECT_EQ(tree.TextureFile, "Tree.bmp");
    // Everything the course places, and what the world always builds, is there.
    auto scenarios = loader.LoadScenarioDatas();
    // Every building number and placement of every scenario's course must have a spec, or Find
    // throws.
    for (const auto& scenario : *scenarios) {
        for (int number : scenario->Course->BuildingNumbers)
            EXPECT_NO_THROW(objects->Find(number)) << number;
        for (const auto& placement : scenario->Course->Placements)
            EXPECT_NO_THROW(objects->Find(placement->ObjectNumber)) << placement->ObjectNumber;
    }
    // These numbers must resolve even where no course places them.
    for (int number : {400, 401, 520, 900})
        EXPECT_NO_THROW(objects->Find(number)) << number;
}

TEST_F(FixtureTree, RuleFilesAndCredits)
{
    // The table holds four numbers. Each named rule file must open through CreateDataSource, with
    // no replacements, and be non-empty.
    auto table = loader.LoadCarLogicFileTable();
    EXPECT_EQ(table->FileNames.size(), 4u);
    EXPECT_EQ(table->GetFileName(3), "Walker.txt");
    for (const auto& [number, name] : table->FileNames) {
        CMemoryBlockHandle rules = loader.CreateDataSource(name, {});
        EXPECT_GT(rules.GetSize(), 0u) << name;
    }
    // The credits come back as the two lines of the fixture file.
    EXPECT_EQ(loader.LoadCreditText(), "制作\n試験チーム\n");
}

// md5sum of each text file of the tree, keyed by its lower-case path.
std::map<std::string, std::string> Md5sumOfTree(const std::string& root)
{
    std::map<std::string, std::string> sums;
    // Lists every .txt under GameData with its md5sum. Paths are relative to the root, so they
    // take the same form as the loader's names.
    std::string command = "cd '" + root + "' && find GameData -name '*.txt' -type f -exec md5sum {} +";
    FILE* pipe = popen(command.c_str(), "r");
    char line[1024];
    // If popen fails, the map stays empty and the erase check in the test below fails.
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // md5sum prints 32 hex digits and two spaces, so the path runs from column 34 up to the
        // newline.
        std::string path = text.substr(34, text.find('\n') - 34);
        // Lower-casing matches the names CollectDataFiles hands to its callback.
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        sums[path] = text.substr(0, 32);
    }
    if (pipe)
        pclose(pipe);
    return sums;
}

TEST_F(FixtureTree, DigestsAreMd5sumsOfEveryDataFile)
{
    std::map<std::string, std::string> sums = Md5sumOfTree(FixtureRoot());
    // The credits are the one text file that is not digested.
    ASSERT_EQ(sums.erase("gamedata/credit.txt"), 1u);
    std::vector<std::string> names;
    loader.CollectDataFiles([&](const std::string& name, const Storage::CMemoryBlock& block) {
        // Md5 gives 16 raw bytes, each written as two lower-case hex digits to compare with
        // md5sum. Each snprintf writes two digits and a zero, so the last one ends the string at
        // hex[32].
        std::string digest = Md5(block.GetData(), block.GetSize());
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", static_cast<unsigned char>(digest[static_cast<std::size_t>(i)]));
        // A name md5sum did not list compares against an empty string and fails.
        EXPECT_EQ(sums[name], hex) << name;
        names.push_back(name);
    });
    // The callback must see as many files as md5sum found, the credits aside.
    EXPECT_EQ(names.size(), sums.size());
    // Collection starts with the object spec and ends with the last course file.
    EXPECT_EQ(names.front(), "gamedata/ambientobjectspec.txt");
    EXPECT_NE(std::find(names.begin(), names.end(), "gamedata/carlogic/common/base.txt"), names.end());
    EXPECT_EQ(names.back(), "gamedata/course/course02.txt");
}

// One edit of one fixture file, and what the load of that file then throws: a
// missing item, a wrong kind of value, a missing terminator, a value out of range.
struct Damage {
    // Row label, also the source of the test name.
    const char* name;
    // File to edit, relative to the tree root.
    const char* file;
    // Text that must occur exactly once in that file.
    const char* find;
    // Its replacement; an empty one deletes the text.
    const char* replace;
    // Failure code the load must report.
    int code;
    // File the failure names; empty where none is named, as for an unknown car type or a reserved
    // object number.
    const char* failedFile;
    // Item the failure names.
    const char* item;
    // Full message, compared as a whole.
    const char* message;
};

// Deleting a value pulls the next token into its place, which shows as a type mismatch, code 2.
// Deleting a final -1 leaves the reader at the end where a number is due, code 3. Deleting a -1 in
// mid-file instead puts the next scenario's tokens where an event number belongs, so it also gives
// code 2. Wrong list lengths give 7 and 12, a bad acceleration point 16, an object number without
// a spec 11, and a truck of an unknown car type 18.
const Damage damages[] = {
    {"scenario fare missing", "GameData/Scenario.txt", "1200                            # 運賃", "",
     2, "GameData/Scenario.txt", "運賃[1]",
     "GameData/Scenario.txtの運賃[1]は型が一致しません"},
    {"scenario music not quoted", "GameData/Scenario.txt", "\"Stage2.ogg\"", "Stage2.ogg",
     2, "GameData/Scenario.txt", "BGM[2]",
     "GameData/Scenario.txtのBGM[2]は型が一致しません"},
    {"scenario list not ended", "GameData/Scenario.txt", "( 0.3 0.3 0.3 )\n-1\n", "( 0.3 0.3 0.3 )\n",
     3, "GameData/Scenario.txt", "シナリオ番号",
     "GameData/Scenario.txtのシナリオ番号を読み込もうとしましたがファイルの末尾に達しました"},
    {"scenario events not ended", "GameData/Scenario.txt", "( 0 0 0 0 0 0 )\n-1\n", "( 0 0 0 0 0 0 )\n",
     2, "GameData/Scenario.txt", "イベント番号[1]",
     "GameData/Scenario.txtのイベント番号[1]は型が一致しません"},
    {"scenario five appearance rates", "GameData/Scenario.txt", "( 30 5 10 0 10 20 )", "( 30 5 10 0 10 )",
     7, "GameData/Scenario.txt", "環境車出現率リスト[2]",
     "環境車出現リスト項目数が不正です（シナリオGameData/Scenario.txt)"},
    {"course speed limit missing", "GameData/Course/Course01.txt", "40                      # 制限速度\n", "",
     2, "GameData/Course/Course01.txt", "制限速度",
     "GameData/Course/Course01.txtの制限速度は型が一致しません"},
    {"course rotation not an integer", "GameData/Course/Course01.txt", "370", "370.5",
     2, "GameData/Course/Course01.txt", "Y軸回転角度[505]",
     "GameData/Course/Course01.txtのY軸回転角度[505]は型が一致しません"},
    {"course surfaces not ended", "GameData/Course/Course01.txt", "30.5 40.\n-1\n", "30.5 40.\n",
     3, "GameData/Course/Course01.txt", "路面情報/種別",
     "GameData/Course/Course01.txtの路面情報/種別を読み込もうとしましたがファイルの末尾に達しました"},
    {"course parked car with three numbers", "GameData/Course/Course01.txt", "( 0 1 )", "( 0 1 2 )",
     12, "GameData/Course/Course01.txt", "形式、車種コード[591]",
     "環境物追加情報項目数が不正です(GameData/Course/Course01.txt 形式、車種コード[591])"},
    {"bike class missing", "GameData/BikeData.txt", "\"原付\" ", "",
     2, "GameData/BikeData.txt", "分類[8]",
     "GameData/BikeData.txtの分類[8]は型が一致しません"},
    {"bike displacement quoted", "GameData/BikeData.txt", "750", "\"750\"",
     2, "GameData/BikeData.txt", "排気量[3]",
     "GameData/BikeData.txtの排気量[3]は型が一致しません"},
    {"bike list not ended", "GameData/BikeData.txt", "\"Meter2\"\n-1\n", "\"Meter2\"\n",
     3, "GameData/BikeData.txt", "バイク番号",
     "GameData/BikeData.txtのバイク番号を読み込もうとしましたがファイルの末尾に達しました"},
    {"bike acceleration point 6", "GameData/BikeData.txt", "\"大型\" 5 3", "\"大型\" 6 3",
     16, "GameData/BikeData.txt", "加速性能ポイント[3]",
     "加速性能ポイントが不正です"},
    {"car type hand missing", "GameData/AmbientCarSpec/AmbientCarSpec.txt", "\"HandTruck.x\"", "",
     2, "GameData/AmbientCarSpec/AmbientCarSpec.txt", "タバコ手Xファイル[2]",
     "GameData/AmbientCarSpec/AmbientCarSpec.txtのタバコ手Xファイル[2]は型が一致しません"},
    {"car type window not a number", "GameData/AmbientCarSpec/AmbientCarSpec.txt", "-0.9", "x",
     2, "GameData/AmbientCarSpec/AmbientCarSpec.txt", "窓座標X[2]",
     "GameData/AmbientCarSpec/AmbientCarSpec.txtの窓座標X[2]は型が一致しません"},
    {"car types not ended", "GameData/AmbientCarSpec/AmbientCarSpec.txt", "\n-1\n", "\n",
     3, "GameData/AmbientCarSpec/AmbientCarSpec.txt", "車種コード",
     "GameData/AmbientCarSpec/AmbientCarSpec.txtの車種コードを読み込もうとしましたがファイルの末尾に達しました"},
    {"truck of an unknown car type", "GameData/AmbientCarSpec/AmbientCarSpec01.txt", "0 1 2.2", "0 7 2.2",
     18, "", "",
     "指定の車種コードは存在しません"},
    {"bus rule file missing", "GameData/AmbientCarSpec/AmbientCarSpec02.txt", "\"Bus.txt\"", "",
     2, "GameData/AmbientCarSpec/AmbientCarSpec02.txt", "バス環境車制御ファイル名",
     "GameData/AmbientCarSpec/AmbientCarSpec02.txtのバス環境車制御ファイル名は型が一致しません"},
    {"walkers not ended", "GameData/AmbientCarSpec/AmbientCarSpec04.txt", "\n-1\n", "\n",
     3, "GameData/AmbientCarSpec/AmbientCarSpec04.txt", "連番",
     "GameData/AmbientCarSpec/AmbientCarSpec04.txtの連番を読み込もうとしましたがファイルの末尾に達しました"},
    {"billboard texture missing", "GameData/AmbientObjectSpec.txt", "\"Tree.bmp\"", "",
     2, "GameData/AmbientObjectSpec.txt", "ビルボード/テクスチャファイル名[521]",
     "GameData/AmbientObjectSpec.txtのビルボード/テクスチャファイル名[521]は型が一致しません"},
    {"railroad length not a number", "GameData/AmbientObjectSpec.txt", "800.", "8x0.",
     2, "GameData/AmbientObjectSpec.txt", "路線長(m)[506]",
     "GameData/AmbientObjectSpec.txtの路線長(m)[506]は型が一致しません"},
    {"objects not ended", "GameData/AmbientObjectSpec.txt", "\n-1\n", "\n",
     3, "GameData/AmbientObjectSpec.txt", "環境オブジェクト番号",
     "GameData/AmbientObjectSpec.txtの環境オブジェクト番号を読み込もうとしましたがファイルの末尾に達しました"},
    {"reserved object number", "GameData/AmbientObjectSpec.txt", "507 0", "509 0",
     11, "", "509",
     "存在しない環境物の番号が指定されました(509)"},
    {"rule file name missing", "GameData/CarLogic/Table.txt", "\"Bus.txt\"", "",
     2, "GameData/CarLogic/Table.txt", "ファイル名",
     "GameData/CarLogic/Table.txtのファイル名は型が一致しません"},
    {"rule number not a number", "GameData/CarLogic/Table.txt", "3 \"Walker.txt\"", "x \"Walker.txt\"",
     2, "GameData/CarLogic/Table.txt", "番号",
     "GameData/CarLogic/Table.txtの番号は型が一致しません"},
    {"rule table not ended", "GameData/CarLogic/Table.txt", "\n-1\n", "\n",
     3, "GameData/CarLogic/Table.txt", "番号",
     "GameData/CarLogic/Table.txtの番号を読み込もうとしましたがファイルの末尾に達しました"},
};

// Runs the load that reads the edited file. Course files are read through the scenario load,
// car-spec files through LoadAmbientCarSpec, and anything else falls to the rule-file table.
void LoadFileOf(const std::string& file)
{
    CDataLoader loader;
    // rfind with position 0 only matches at the start, so this is a prefix test.
    if (file == CDataLoader::ScenarioFile || file.rfind("GameData/Course/", 0) == 0)
        loader.LoadScenarioDatas();
    else if (file == CDataLoader::BikeFile)
        loader.LoadBikeDatas();
    else if (file.rfind("GameData/AmbientCarSpec/", 0) == 0)
        loader.LoadAmbientCarSpec();
    else if (file == CDataLoader::ObjectSpecFile)
        loader.LoadAmbientObjectSpecDatas();
    else
        loader.LoadCarLogicFileTable();
}

// Parameterised over the damage rows, one test per row.
class FixtureDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(FixtureDamage, GivesItsMessage)
{
    const Damage& damage = GetParam();
    ScopedDataTree tree;
    // The whole fixture is copied into a fresh temporary tree, so the edit never touches the
    // source files.
    std::filesystem::copy(FixtureRoot(), tree.Root(), std::filesystem::copy_options::recursive);
    std::string text = tree.Get(damage.file);
    std::size_t at = text.find(damage.find);
    ASSERT_NE(at, std::string::npos);
    // Searching again from at + 1 catches any later occurrence of the same text.
    ASSERT_EQ(text.find(damage.find, at + 1), std::string::npos) << "the edit must be unambiguous";
    // replace edits the copy in place and returns it, and the edited text is written back over the
    // file.
    tree.Put(damage.file, text.replace(at, std::strlen(damage.find), damage.replace));

    DataFailure failure = CatchData([&] { LoadFileOf(damage.file); });
    EXPECT_EQ(failure.code, damage.code);
    EXPECT_EQ(failure.fileName, damage.failedFile);
    EXPECT_EQ(failure.itemName, damage.item);
    // The whole message is compared, so its wording, file and item must all match.
    EXPECT_EQ(failure.message, damage.message);
}

// Test names are the row labels with every non-alphanumeric byte turned into an underscore:
// "scenario fare missing" becomes scenario_fare_missing.
INSTANTIATE_TEST_SUITE_P(Rows, FixtureDamage, ::testing::ValuesIn(damages), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

} // namespace
