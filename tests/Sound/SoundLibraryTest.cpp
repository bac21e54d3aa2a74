/*
 * Loads the sound library built for the null device, checks that it exports its three entry
 * points, and drives a channel and the game's sound player through it. Nothing is heard on that
 * device, yet it still hands out handles, releases waves and tracks playing state. ToneLoader
 * serves every requested name from a RIFF WAVE file built in memory. AllOn switches every option
 * on, so the player does not skip background music or sounds.
 */
#include "LoadSoundLibrary.h"
#include "MemoryWave.h"
#include "Platform/Win32/Module.h"
#include "Platform/COM/Com.h"
#include "Sound/SoundInterface.h"
#include "WaveData/CreateWaveData.h"
#include "WaveData/SoundPlayer.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundLibrary, ExportsTheThreeEntryPointsAndPlaysOnTheNullDevice)
{
    Win32::HMODULE module = LoadSoundLibrary("null");
    ASSERT_NE(module, nullptr);
    // GetProcAddress returns untyped pointers. Each one is cast to the signature of its entry
    // point, and null means the export is missing.
    auto createControl = reinterpret_cast<CreateDirectSoundControlProc>(Win32::GetProcAddress(module, "CreateDirectSoundControl"));
    auto createWave = reinterpret_cast<CreateWaveDataFromFileProc>(Win32::GetProcAddress(module, "CreateWaveDataFromFile"));
    auto openStream = reinterpret_cast<OpenStreamProc>(Win32::GetProcAddress(module, "OpenStream"));
    ASSERT_NE(createControl, nullptr);
    ASSERT_NE(createWave, nullptr);
    ASSERT_NE(openStream, nullptr);
    EXPECT_EQ(createWave("GameData/SOUND/Shutter.wav"), nullptr);
    EXPECT_EQ(openStream("GameData/SOUND/Shutter.wav"), nullptr);

    ISoundControl* control = createControl();
    ASSERT_NE(control, nullptr);
    control->Initialize(nullptr, 0);
    ISoundChannel* channel = control->CreateChannel();
    int releases = 0;
    // By the time Play returns, the wave has already been released once.
    int handle = channel->Play(MonoTone(22050, 1, 440, false, &releases), 1);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(channel->IsPlaying(handle));
    EXPECT_TRUE(channel->Stop(handle));
    EXPECT_FALSE(channel->IsPlaying(handle));
    // The channel is released, then the control, then the library. Freeing the library last keeps
    // its code loaded while they are released.
    channel->Release();
    control->Release();
    EXPECT_TRUE(Win32::FreeLibrary(module));
}

// Sound files made in memory: a RIFF WAVE file of a tone, whatever the name.
class ToneLoader final : public GameData::ISoundDataLoader {
public:
    // Both kinds ignore the name and return a fresh wave on each call.
    IWaveData* OpenBgm(const CString&) override { return Open(); }
    IWaveData* OpenSound(const CString&) override { return Open(); }

private:
    static IWaveData* Open()
    {
        // le32 copies a value's bytes in host order, which gives the little-endian fields RIFF
        // needs on a little-endian host.
        auto le32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
        Win32::WAVEFORMATEX format = PcmFormat(1, 22050, 16);
        std::string samples = Tone16(22050, 0.5, 440, 0.25, false);
        // The header is 44 bytes. The RIFF size counts everything after its own 8 bytes, that is
        // 36 header bytes plus the samples. The fmt chunk takes the first 16 bytes of
        // WAVEFORMATEX.
        std::string file = "RIFF" + le32(static_cast<std::uint32_t>(36 + samples.size())) + "WAVEfmt " + le32(16)
            + std::string(reinterpret_cast<const char*>(&format), 16) + "data"
            + le32(static_cast<std::uint32_t>(samples.size())) + samples;
        Com::IStream* stream = nullptr;
        Com::CreateStreamOnHGlobal(&stream);
        stream->Write(file.data(), static_cast<Com::ULONG>(file.size()), nullptr);
        return WaveData::CreateWaveData(stream);
    }
};

// Every option is on, with background music at full volume and sounds at half.
struct AllOn final : GameData::ISoundOptions {
    bool IsBgmOn() const override { return true; }
    bool IsSoundOn() const override { return true; }
    double GetBgmVolume() const override { return 1; }
    double GetSoundVolume() const override { return 0.5; }
};

TEST(SoundLibrary, ThePlayerRunsOnTheNullDevice)
{
    Win32::HMODULE module = LoadSoundLibrary("null");
    ASSERT_NE(module, nullptr);
    auto createControl = reinterpret_cast<CreateDirectSoundControlProc>(Win32::GetProcAddress(module, "CreateDirectSoundControl"));
    ASSERT_NE(createControl, nullptr);
    ToneLoader loader;
    {
        // The player lives in its own scope, so its teardown runs before FreeLibrary.
        GameData::CSoundPlayer player;
        player.Initialize(createControl(), &loader);
        player.ApplyOption(AllOn());
        player.PlayBgm("Stage.ogg");
        player.PlaySound("Shutter.wav");
        int engine = player.CreateSound("Engine.wav");
        ASSERT_NE(engine, 0);
        // A created sound reports the rate of its wave, 22050, until it is changed.
        EXPECT_EQ(player.GetSoundFrequency(engine), 22050);
        EXPECT_TRUE(player.StartSound(engine, true));
        EXPECT_TRUE(player.SetSoundFrequency(engine, 30000));
        EXPECT_TRUE(player.SetSoundVolume(engine, 0.8));
        EXPECT_TRUE(player.IsSoundPlaying(engine));
        EXPECT_TRUE(player.StopSound(engine));
        EXPECT_FALSE(player.IsSoundPlaying(engine));
        EXPECT_TRUE(player.ReleaseSound(engine));
        player.StopBgm();
    }
    EXPECT_TRUE(Win32::FreeLibrary(module));
}

} // namespace
