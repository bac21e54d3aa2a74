/*
 * Exercises CDataLoader's file services on a temporary data tree: course and car-spec file names,
 * collecting the files that are digested, and reading whole bitmap, object and texture files. It
 * also covers the credit text, sound streams, wave data, and the cross-reference check between
 * scenarios, bikes and car specs. Failures are seen through CatchData, which reports the code,
 * file and item of what was thrown; a consistent cross-reference check is expected to report -1.
 */
#include "GameData/DataLoader.h"
#include "GameDataTestHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace GameData;

namespace {

TEST(DataLoader, CourseFileNames)
{
    // Numbers are padded to at least two digits and never cut: 3 gives 03 and 123 stays 123.
    EXPECT_EQ(CDataLoader::GetCourseFileName(3), "GameData/Course/Course03.txt");
    EXPECT_EQ(CDataLoader::GetCourseFileName(12), "GameData/Course/Course12.txt");
    EXPECT_EQ(CDataLoader::GetCourseFileName(123), "GameData/Course/Course123.txt");
    EXPECT_EQ(CDataLoader::GetCarSpecFileName(5), "GameData/AmbientCarSpec/AmbientCarSpec05.txt");
}

class DataLoaderTest : public ::testing::Test {
protected:
    ScopedDataTree tree;
    CDataLoader loader;
};

TEST_F(DataLoaderTest, CollectedFilesAreTheOnesUsed)
{
    // These files are expected back from CollectDataFiles in exactly this order, with lower-cased
    // paths.
    const char* files[] = {
        "GameData/AmbientObjectSpec.txt", "GameData/BikeData.txt", "GameData/Scenario.txt",
        "GameData/AmbientCarSpec/AmbientCarSpec.txt", "GameData/AmbientCarSpec/AmbientCarSpec00.txt",
        "GameData/AmbientCarSpec/AmbientCarSpec05.txt", "GameData/CarLogic/Table.txt",
        "GameData/CarLogic/Common/Base.txt", "GameData/Course/Course01.txt",
    };
    // Each file's content is just its own path, since only its presence matters here.
    for (const char* file : files)
        tree.Put(file, file);
    // Scenario.txt needs a text that parses: header values then -1 for an empty scenario list.
    tree.Put("GameData/Scenario.txt", "0. 1 2 3 4 5 6. 7. 8. 9. \"e\" -1");
    // Credits, object binaries and rule files outside Common must not be collected.
    tree.Put("GameData/Credit.txt", "not collected");
    tree.Put("GameData/Object/binary/a.x", "not collected");
    tree.Put("GameData/CarLogic/Other/x.txt", "not collected");

    std::vector<std::string> names;
    loader.CollectDataFiles([&](const std::string& name, const Storage::CMemoryBlock&) { names.push_back(name); });
    EXPECT_EQ(names, (std::vector<std::string>{
                         "gamedata/ambientobjectspec.txt", "gamedata/bikedata.txt", "gamedata/scenario.txt",
                         "gamedata/ambientcarspec/ambientcarspec.txt", "gamedata/ambientcarspec/ambientcarspec00.txt",
                         "gamedata/ambientcarspec/ambientcarspec05.txt", "gamedata/carlogic/table.txt",
                         "gamedata/carlogic/common/base.txt", "gamedata/course/course01.txt"}));

    // Scenario.txt is changed on disk after collection, yet StopLinePosition still reads 0 rather
    // than 99. The loader serves the bytes it collected, not the file as it now stands.
    tree.Put("GameData/Scenario.txt", "99. 1 2 3 4 5 6. 7. 8. 9. \"e\" -1");
    EXPECT_EQ(loader.LoadScenarioDatas()->StopLinePosition, 0.0);
}

TEST_F(DataLoaderTest, ACollectedFileThatCannotBeReadIsToldByItsName)
{
    // 64 GiB to the storage, a few bytes on disk: refused before it is read into memory.
    tree.Put("GameData/Scenario.txt", "-1");
    // The file has to be grown before collection runs. off_t keeps 64 << 30 from overflowing int.
    ASSERT_EQ(::truncate((tree.Root() + "GameData/Scenario.txt").c_str(), off_t{64} << 30), 0);
    DataFailure failure = CatchData([&] { loader.CollectDataFiles([](const std::string&, const Storage::CMemoryBlock&) {}); });
    EXPECT_EQ(failure.code, 1);
    // Unlike item failures, this one names the full path under the tree root.
    EXPECT_EQ(failure.fileName, tree.Root() + "GameData/Scenario.txt");
    EXPECT_NE(failure.message.find("GameData/Scenario.txt"), std::string::npos);
}

TEST_F(DataLoaderTest, WholeFiles)
{
    tree.Put("GameData/Bitmap/a.bmp", "bmp");
    tree.Put("GameData/Object/binary/b.x", "xof");
    tree.Put("GameData/Object/Texture/c.png", "png");
    EXPECT_EQ(loader.GetBitmapData("a.bmp").GetSize(), 3u);
    // The name is matched regardless of case: B.X finds the file written as b.x.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loader.GetObjectData("B.X").GetData()), 3), "xof");
    CMemoryBlockHandle texture = loader.GetTextureData("c.png");
    // The original handle is cleared after the copy, and the copy must still read 'p'. The block
    // therefore lives as long as any handle holds it.
    CMemoryBlockHandle copy = texture;
    texture = CMemoryBlockHandle();
    EXPECT_EQ(copy.GetData()[0], 'p');

    DataFailure failure = CatchData([&] { loader.GetTextureData("none.png"); });
    // A missing file fails with code 0 and the tree-relative path. An empty file fails with code
    // 2.
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, "GameData/Object/Texture/none.png");
    tree.Put("GameData/Bitmap/empty.bmp", "");
    EXPECT_EQ(CatchData([&] { loader.GetBitmapData("empty.bmp"); }).code, 2);
}

TEST_F(DataLoaderTest, CreditText)
{
    EXPECT_EQ(CatchData([&] { loader.LoadCreditText(); }).fileName, "GameData/Credit.txt");
    tree.Put("GameData/Credit.txt", "");
    EXPECT_EQ(loader.LoadCreditText(), "");
    // The 18 bytes run up to and including the zero: 6 + 1 + 9 + 1 + 1. LoadCreditText stops at
    // the zero, so the trailing text is dropped.
    tree.Put("GameData/Credit.txt", std::string("制作\nチーム\n\0rest", 18));
    EXPECT_EQ(loader.LoadCreditText(), "制作\nチーム\n");
    EXPECT_FALSE(loader.GetNoticeText().empty());
}

TEST_F(DataLoaderTest, MissingSoundNamesTheFullPath)
{
    // The folder is written SOUND while the file below is put under Sound, and it still opens. A
    // missing sound names the full path.
    DataFailure failure = CatchData([&] { loader.OpenWaveStream("GameData/SOUND/x.wav"); });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, tree.Root() + "GameData/SOUND/x.wav");
    tree.Put("GameData/Sound/y.wav", "RIFF");
    Com::IStream* stream = loader.OpenWaveStream("GameData/SOUND/y.wav");
    ASSERT_TRUE(stream);
    // The stream comes back with a reference that the caller releases.
    stream->Release();
}

TEST_F(DataLoaderTest, CrossReferences)
{
    // One scenario allows bikes 0 and 1, and there are two bikes. The single normal car entry is
    // null, since only the count matters. With the only nonzero rate at index 0, nothing is
    // thrown.
    CScenarioDatas scenarios;
    auto scenario = std::make_unique<CScenarioData>();
    scenario->SelectableBikes = {0, 1};
    scenario->AppearanceRates = {1, 0, 0, 0, 0, 0};
    scenarios.Add(std::move(scenario));
    CBikeDatas bikes;
    bikes.Add(std::make_unique<CBikeData>());
    bikes.Add(std::make_unique<CBikeData>());
    CAmbientCarSpec cars;
    cars.NormalCars.Add(std::unique_ptr<CNormalCarSpec>());
    EXPECT_EQ(CatchData([&] { CDataLoader::CheckCrossReferences(scenarios, bikes, cars); }).code, -1);

    // With two bikes, bike 2 is out of range; the item names the bike list with bracket [1].
    scenarios[0]->SelectableBikes.push_back(2);
    DataFailure failure = CatchData([&] { CDataLoader::CheckCrossReferences(scenarios, bikes, cars); });
    EXPECT_EQ(failure.code, 2);
    EXPECT_EQ(failure.fileName, "GameData/Scenario.txt");
    EXPECT_EQ(failure.itemName, "選択可能バイクリスト[1]");

    scenarios[0]->SelectableBikes = {1};
    // A nonzero rate at index 3, whose car list is empty here, fails on the appearance-rate list.
    scenarios[0]->AppearanceRates[3] = 5;
    failure = CatchData([&] { CDataLoader::CheckCrossReferences(scenarios, bikes, cars); });
    EXPECT_EQ(failure.itemName, "環境車出現率リスト[1]");
}

} // namespace

namespace {

// The data chunk holds two one-byte samples, which is the size each wave must report.
TEST_F(DataLoaderTest, MusicAndEffectsAsWaveData)
{
    // A minimal RIFF WAVE: 8-bit mono, two samples.
    std::string wave = std::string("RIFF", 4) + std::string("\x26\0\0\0", 4) + "WAVEfmt " + std::string("\x10\0\0\0", 4) +
                       std::string("\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 16) + "data" +
                       std::string("\x02\0\0\0", 4) + std::string("\x80\x7f", 2);
    tree.Put("GameData/BGM/Stage1.wav", wave);
    tree.Put("GameData/SOUND/Crash.wav", wave);
    // The names differ in case from the files on disk and still open. Each wave is released after
    // use.
    for (IWaveData* data : {loader.OpenBgm("stage1.WAV"), loader.OpenSound("Crash.wav")}) {
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->IsValid());
        EXPECT_EQ(data->GetDataSize(), 2);
        data->Release();
    }
    DataFailure failure = CatchData([&] { loader.OpenSound("x.wav"); });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, tree.Root() + "GameData/SOUND/x.wav");
}

TEST(OptionData, SoundSettingsForThePlayer)
{
    // Turning effects off silences sound but leaves BGM on. The sound volume, never set here,
    // reads 1.0.
    COptionData options;
    options.SoundEffect = false;
    options.BgmVolume = 0.5;
    const ISoundOptions& sound = options;
    EXPECT_TRUE(sound.IsBgmOn());
    EXPECT_FALSE(sound.IsSoundOn());
    EXPECT_EQ(sound.GetBgmVolume(), 0.5);
    EXPECT_EQ(sound.GetSoundVolume(), 1.0);
}

} // namespace
