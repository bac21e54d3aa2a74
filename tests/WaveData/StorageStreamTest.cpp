/*
 * Checks the game's file-stream path into the wave decoders. The data loader must decode every
 * named effect of the data tree. CreateWaveData over a storage file stream must decode a generated
 * Ogg file, give an invalid object for a file that is neither RIFF nor Ogg, and throw for a
 * corrupted Ogg. Music or a sound that fails to decode must reach the caller as a
 * CGameDataException with code 1 and the file's path below data.
 */
#include "GameData/DataLoader.h"
#include "GameData/GameDataException.h"
#include "OggEncoder.h"
#include "Storage/FileStream.h"
#include "WaveData/CreateWaveData.h"
#include "WaveData/WaveDataException.h"
#include "WaveData/WaveDataOggVorbis.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

// The game's own path: the data loader opens a file stream of the storage and decodes it.
TEST(StorageStream, EveryNamedEffectOfTheDataTreeIsPlayableWaveData)
{
    ScopedCurrentDirectory root(SourceDirectory());
    GameData::CDataLoader loader;
    for (const char* name : {"Shutter.wav", "ButtonClick.wav", "Crash.wav", "Crash-Small.wav", "RCWarning.wav",
                             "Train.wav", "Whistle.wav"}) {
        IWaveData* wave = loader.OpenSound(name);
        EXPECT_TRUE(wave->IsValid()) << name;
        EXPECT_EQ(wave->GetFormat()->wFormatTag, 1) << name;
        EXPECT_EQ(wave->GetFormat()->wBitsPerSample, 16) << name;
        EXPECT_GT(wave->GetDataSize(), 0) << name;
        std::string last(2, '?');
        // Reading the last two bytes checks that a read ending exactly at the data's end succeeds.
        EXPECT_TRUE(wave->Read(wave->GetDataSize() - 2, 2, last.data())) << name;
        wave->Release();
    }
}

// A file stream deletes itself on its last release: a missed or second release shows in the sanitizers.
TEST(StorageStream, OggAndRiffFilesDecodeThroughAFileStream)
{
    TempDirectory dir;
    std::string ogg = dir.Write("tone.ogg", EncodeOggVorbis(2, 22050, SineTone(2, 22050, 5512, 440, 0.5)));
    IWaveData* decoded = WaveData::CreateWaveData(Storage::CreateFileStream(ogg, Storage::GenericRead));
    ASSERT_TRUE(dynamic_cast<WaveData::CWaveDataOggVorbis*>(decoded));
    // 5512 frames × 2 channels × 2 bytes is 22048, so the Ogg file decodes to 16-bit stereo.
    EXPECT_EQ(decoded->GetDataSize(), 5512 * 4);
    decoded->Release();

    std::string text = dir.Write("text.wav", "neither RIFF nor Ogg");
    IWaveData* invalid = WaveData::CreateWaveData(Storage::CreateFileStream(text, Storage::GenericRead));
    // Unknown content gives an object that reports invalid rather than an exception.
    EXPECT_FALSE(invalid->IsValid());
    invalid->Release();

    std::string broken = dir.Write("broken.ogg", CorruptedOggVorbis());
    // The damaged page makes decoding fail while the wave data is being created.
    EXPECT_THROW(WaveData::CreateWaveData(Storage::CreateFileStream(broken, Storage::GenericRead)),
                 WaveData::CWaveDataException);
}

// A damaged music file ends in the data error the game reports, not in an exception that
// nothing catches.
TEST(StorageStream, MusicThatDoesNotDecodeIsReportedAsAFileThatCannotBeOpened)
{
    std::ifstream in(SourceDirectory() + "/data/GameData/BGM/Stage3.ogg", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A page 5 must exist so that audio pages remain after the gap left by removing page 3.
    ASSERT_NE(OggPageOffset(bytes, 5), std::string::npos);
    // Page 3 is removed whole: the bytes before it are joined to the bytes from page 4 on.
    std::string lessOnePage = bytes.substr(0, OggPageOffset(bytes, 3)) + bytes.substr(OggPageOffset(bytes, 4));
    TempDirectory dir;
    dir.Write("data/GameData/BGM/Stage3.ogg", lessOnePage);
    // Empty.ogg keeps only the bytes before page 2, so its audio is cut off.
    dir.Write("data/GameData/SOUND/Empty.ogg", bytes.substr(0, OggPageOffset(bytes, 2)));
    ScopedCurrentDirectory root(dir.Path());
    GameData::CDataLoader loader;
    for (bool music : {true, false}) {
        try {
            // A successful open is a failure here; the wave is released first so nothing leaks.
            IWaveData* wave = music ? loader.OpenBgm("Stage3.ogg") : loader.OpenSound("Empty.ogg");
            wave->Release();
            ADD_FAILURE() << "no error";
        } catch (GameData::CGameDataException* e) {
            // The exception is thrown as a pointer, so it is taken into a unique_ptr to be
            // deleted.
            std::unique_ptr<GameData::CGameDataException> owned(e);
            EXPECT_EQ(e->Code, 1);
            // The reported name is relative to the data directory, without the "data/" prefix.
            EXPECT_EQ(e->FileName, music ? "GameData/BGM/Stage3.ogg" : "GameData/SOUND/Empty.ogg");
        }
    }
}

} // namespace
