/*
 * Reads each named sound effect of the data tree from disk into a memory COM stream and decodes it
 * with CreateWaveData, without the data loader. Each must decode to valid 16-bit PCM (format tag
 * 1) with a non-empty data part.
 */
#include "Platform/COM/Com.h"
#include "WaveData/CreateWaveData.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

Com::IStream* FileStream(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // The whole file is copied into memory. A file that fails to open yields an empty stream here,
    // not an error.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Com::IStream* stream = nullptr;
    Com::CreateStreamOnHGlobal(&stream);
    stream->Write(bytes.data(), static_cast<Com::ULONG>(bytes.size()), nullptr);
    return stream;
}

TEST(DataTreeSounds, EveryNamedEffectIsPlayableWaveData)
{
    for (const char* name : {"Shutter.wav", "ButtonClick.wav", "Crash.wav", "Crash-Small.wav", "RCWarning.wav",
                             "Train.wav", "Whistle.wav"}) {
        IWaveData* wave = WaveData::CreateWaveData(FileStream(SourceDirectory() + "/data/GameData/SOUND/" + name));
        EXPECT_TRUE(wave->IsValid()) << name;
        EXPECT_EQ(wave->GetFormat()->wFormatTag, 1) << name;
        EXPECT_EQ(wave->GetFormat()->wBitsPerSample, 16) << name;
        EXPECT_GT(wave->GetDataSize(), 0) << name;
        wave->Release();
    }
}

} // namespace
