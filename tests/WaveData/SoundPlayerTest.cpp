/*
 * Tests CSoundPlayer against fakes that log one line per call. FakeControl names its channels ch1,
 * ch2 and so on in creation order. FakeChannel logs every call, releases the wave data it is given
 * and hands out handles from a counter shared by all channels of its control. FakeLoader makes
 * FakeWave objects and throws for any name containing "missing". Each test compares the exact call
 * sequence, and TearDown checks that every opened wave was released.
 */
#include "WaveData/SoundPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// What the fake component was asked, one line per call: "ch1 Play BGM/a.ogg 1".
using Log = std::vector<std::string>;

class FakeWave final : public IWaveData {
public:
    // Releases are counted in the loader's released field through this pointer.
    FakeWave(std::string path, int* releases) : path(std::move(path)), releases_(releases) {}
    bool IsValid() override { return true; }
    int GetDataSize() override { return 0; }
    const Win32::WAVEFORMATEX* GetFormat() override { return &format_; }
    bool Read(int, int, void*) override { return false; }
    // The destructor is private, so Release is the only way to end a FakeWave, and it counts that
    // end.
    void Release() override
    {
        ++*releases_;
        delete this;
    }
    const std::string path;

private:
    ~FakeWave() = default;
    Win32::WAVEFORMATEX format_{};
    int* releases_;
};

class FakeChannel final : public ISoundChannel {
public:
    FakeChannel(std::string name, Log& log, int& nextHandle) : name_(std::move(name)), log_(log), nextHandle_(nextHandle) {}

    void Release() override
    {
        Note("Release");
        delete this;
    }
    bool SetVolume(int handle, int volume) override { return Note("SetVolume", handle, volume); }
    void SetChannelVolume(int volume) override { Note("SetChannelVolume " + std::to_string(volume)); }
    bool PlayHandle(int handle, unsigned char loop) override { return Note("PlayHandle", handle, loop); }
    int Play(IWaveData* wave, int loop) override { return Take("Play", wave, loop); }
    bool Stop(int handle) override { return Note("Stop", handle); }
    int CreateSound(IWaveData* wave, int flags) override { return Take("CreateSound", wave, flags); }
    bool ReleaseSound(int handle) override { return Note("ReleaseSound", handle); }
    int GetFrequency(int handle) override { return Note("GetFrequency", handle) ? 22050 : 0; }
    bool SetFrequency(int handle, int frequency) override { return Note("SetFrequency", handle, frequency); }
    int IsPlaying(int handle) override { return Note("IsPlaying", handle); }

private:
    ~FakeChannel() = default;
    // The handle is left out when 0 and the value when -1, giving lines such as "ch1 Stop 101" and
    // "ch1 Release". Returning true makes every bool call succeed and IsPlaying report 1.
    bool Note(const std::string& call, int handle = 0, int value = -1)
    {
        std::string line = name_ + " " + call;
        if (handle)
            line += " " + std::to_string(handle);
        if (value != -1)
            line += " " + std::to_string(value);
        log_.push_back(line);
        return true;
    }
    // Like the component: the wave data is the channel's to release.
    int Take(const std::string& call, IWaveData* wave, int flag)
    {
        // The cast holds because every wave here comes from FakeLoader.
        log_.push_back(name_ + " " + call + " " + static_cast<FakeWave*>(wave)->path + " " + std::to_string(flag));
        wave->Release();
        // The counter starts at 100 in FakeControl, so the first handle is 101.
        return ++nextHandle_;
    }
    std::string name_;
    Log& log_;
    int& nextHandle_;
};

class FakeControl final : public ISoundControl {
public:
    explicit FakeControl(Log& log) : log_(log) {}
    void Initialize(void*, unsigned) override {}
    void Release() override
    {
        log_.push_back("control Release");
        delete this;
    }
    ISoundChannel* CreateChannel() override
    {
        // A channel made again after a release takes the next number, such as ch3, never a reused
        // name.
        std::string name = "ch" + std::to_string(++channels_);
        log_.push_back("CreateChannel " + name);
        return new FakeChannel(name, log_, nextHandle_);
    }

private:
    ~FakeControl() = default;
    Log& log_;
    int channels_ = 0;
    int nextHandle_ = 100;
};

class FakeLoader final : public GameData::ISoundDataLoader {
public:
    IWaveData* OpenBgm(const CString& name) override { return Open("BGM/" + name.Std()); }
    IWaveData* OpenSound(const CString& name) override { return Open("SOUND/" + name.Std()); }
    int opened = 0;
    int released = 0;

private:
    IWaveData* Open(const std::string& path)
    {
        // The throw comes before the open count rises, so the opened and released counts stay
        // equal.
        if (path.find("missing") != std::string::npos)
            throw std::runtime_error("no such file");
        ++opened;
        return new FakeWave(path, &released);
    }
};

struct Options final : GameData::ISoundOptions {
    Options(bool bgm, bool sound, double bgmVolume = 1, double soundVolume = 1)
        : bgm(bgm), sound(sound), bgmVolume(bgmVolume), soundVolume(soundVolume)
    {
    }
    bool IsBgmOn() const override { return bgm; }
    bool IsSoundOn() const override { return sound; }
    double GetBgmVolume() const override { return bgmVolume; }
    double GetSoundVolume() const override { return soundVolume; }
    bool bgm;
    bool sound;
    double bgmVolume;
    double soundVolume;
};

class SoundPlayerTest : public testing::Test {
protected:
    // A player initialised and set to the options; the log starts empty after that.
    void Start(const Options& options)
    {
        // Initialize creates the music channel ch1, then the effect channel ch2; clearing the log
        // leaves only what the test itself causes.
        player.Initialize(new FakeControl(log), &loader);
        player.ApplyOption(options);
        log.clear();
    }
    void TearDown() override { EXPECT_EQ(loader.released, loader.opened) << "every wave data reached the component"; }

    Log log;
    FakeLoader loader;
    GameData::CSoundPlayer player;
};

TEST(SoundPlayerVolume, ToDecibelTruncatesAndDoesNotClamp)
{
    struct {
        double volume;
        int decibel;
    } cases[] = {{0, -10000}, {1, 0}, {0.5, -1000}, {0.25, -1500}, {0.9, -199}, {1.5, 1000}, {0.0001, -1999}};
    for (const auto& c : cases)
        EXPECT_EQ(GameData::CSoundPlayer::ToDecibel(c.volume), c.decibel) << c.volume;
}

TEST_F(SoundPlayerTest, InitializeMakesTheMusicChannelThenTheEffectChannel)
{
    player.Initialize(new FakeControl(log), &loader);
    EXPECT_THAT(log, ElementsAre("CreateChannel ch1", "CreateChannel ch2"));
    log.clear();
    // Volume 0 on music gives -10000 on ch1, and volume 1 on effects gives 0 on ch2; music is set
    // first.
    player.ApplyOption(Options(true, true, 0, 1));
    EXPECT_THAT(log, ElementsAre("ch1 SetChannelVolume -10000", "ch2 SetChannelVolume 0"));
}

TEST_F(SoundPlayerTest, MusicLoopsAndTheNextPieceStopsThePrevious)
{
    Start(Options(true, true));
    player.PlayBgm("a.ogg");
    player.PlayBgm("b.ogg");
    player.StopBgm();
    player.StopBgm();
    // Handles 101 and 102 belong to the two pieces. The second StopBgm logs nothing, as no piece
    // is playing.
    EXPECT_THAT(log, ElementsAre("ch1 Play BGM/a.ogg 1", "ch1 Stop 101", "ch1 Play BGM/b.ogg 1", "ch1 Stop 102"));
}

TEST_F(SoundPlayerTest, MusicNamedWhileOffStartsWhenMusicComesOn)
{
    Start(Options(false, true));
    player.PlayBgm("a.ogg");
    // With music off, PlayBgm only remembers the name. Turning music on makes a new channel ch3,
    // sets its volume to -1000 for 0.5, and only then plays.
    EXPECT_THAT(log, IsEmpty());
    player.ApplyOption(Options(true, true, 0.5));
    EXPECT_THAT(log, ElementsAre("CreateChannel ch3", "ch3 SetChannelVolume -1000", "ch3 Play BGM/a.ogg 1",
                                 "ch2 SetChannelVolume 0"));
}

TEST_F(SoundPlayerTest, MusicOffAndOnAgainPlaysAfreshWithoutStoppingAStaleHandle)
{
    Start(Options(true, true));
    player.PlayBgm("a.ogg");
    player.ApplyOption(Options(false, true));
    player.ApplyOption(Options(true, true));
    // Turning music off releases ch1 with no Stop call. Turning it on makes ch3 and plays a.ogg
    // afresh, never stopping the old handle 101.
    EXPECT_THAT(log, ElementsAre("ch1 Play BGM/a.ogg 1", "ch1 Release", "ch2 SetChannelVolume 0", "CreateChannel ch3",
                                 "ch3 SetChannelVolume 0", "ch3 Play BGM/a.ogg 1", "ch2 SetChannelVolume 0"));
}

TEST_F(SoundPlayerTest, AVolumeChangeKeepsTheMusicPlaying)
{
    Start(Options(true, true));
    player.PlayBgm("a.ogg");
    log.clear();
    player.ApplyOption(Options(true, true, 0.25, 0.9));
    // A volume-only change gives just the two channel volumes: 0.25 becomes -1500 and 0.9 becomes
    // -199.
    EXPECT_THAT(log, ElementsAre("ch1 SetChannelVolume -1500", "ch2 SetChannelVolume -199"));
}

TEST_F(SoundPlayerTest, EffectsGoToTheEffectChannel)
{
    Start(Options(true, true));
    player.PlaySound("Shutter.wav");
    int handle = player.CreateSound("Train.wav");
    // Shutter.wav took handle 101, so the created sound gets 102.
    EXPECT_EQ(handle, 102);
    EXPECT_TRUE(player.StartSound(handle, true));
    EXPECT_TRUE(player.StartSound(handle, false));
    EXPECT_TRUE(player.SetSoundFrequency(handle, 11025));
    EXPECT_EQ(player.GetSoundFrequency(handle), 22050);
    EXPECT_TRUE(player.SetSoundVolume(handle, 0.5));
    EXPECT_TRUE(player.IsSoundPlaying(handle));
    EXPECT_TRUE(player.StopSound(handle));
    EXPECT_TRUE(player.ReleaseSound(handle));
    // StartSound's bool becomes loop 1 or 0, and a per-sound volume of 0.5 becomes -1000.
    EXPECT_THAT(log, ElementsAre("ch2 Play SOUND/Shutter.wav 0", "ch2 CreateSound SOUND/Train.wav 1", "ch2 PlayHandle 102 1",
                                 "ch2 PlayHandle 102 0", "ch2 SetFrequency 102 11025", "ch2 GetFrequency 102",
                                 "ch2 SetVolume 102 -1000", "ch2 IsPlaying 102", "ch2 Stop 102", "ch2 ReleaseSound 102"));
}

TEST_F(SoundPlayerTest, WithEffectsOffNothingReachesTheComponent)
{
    Start(Options(true, false));
    player.PlaySound("Shutter.wav");
    // With effects off, every effect call returns 0 or false and no wave is opened.
    EXPECT_EQ(player.CreateSound("Train.wav"), 0);
    EXPECT_FALSE(player.IsSoundPlaying(101));
    EXPECT_FALSE(player.StartSound(101, true));
    EXPECT_FALSE(player.StopSound(101));
    EXPECT_FALSE(player.ReleaseSound(101));
    EXPECT_EQ(player.GetSoundFrequency(101), 0);
    EXPECT_FALSE(player.SetSoundFrequency(101, 22050));
    EXPECT_FALSE(player.SetSoundVolume(101, 1));
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(loader.opened, 0);
}

TEST_F(SoundPlayerTest, EffectsOffReleasesTheirChannelAndOnMakesANewOne)
{
    Start(Options(true, true));
    player.ApplyOption(Options(true, false));
    player.ApplyOption(Options(true, true, 1, 0.5));
    // Music volume is set before the effect channel is released. Turning effects on again makes
    // ch3 and sets it to -1000 for 0.5.
    EXPECT_THAT(log, ElementsAre("ch1 SetChannelVolume 0", "ch2 Release", "ch1 SetChannelVolume 0", "CreateChannel ch3",
                                 "ch3 SetChannelVolume -1000"));
}

TEST_F(SoundPlayerTest, ALoaderFailurePassesThrough)
{
    Start(Options(true, true));
    // The loader's exception reaches the caller. Nothing is logged, since no wave exists to hand
    // to a channel.
    EXPECT_THROW(player.PlaySound("missing.wav"), std::runtime_error);
    EXPECT_THROW(player.PlayBgm("missing.ogg"), std::runtime_error);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(SoundPlayerTest, DestructionReleasesMusicChannelEffectChannelThenControl)
{
    {
        GameData::CSoundPlayer local;
        local.Initialize(new FakeControl(log), &loader);
        log.clear();
    }
    // Leaving the scope releases music, then effects, then the control.
    EXPECT_THAT(log, ElementsAre("ch1 Release", "ch2 Release", "control Release"));
}

TEST(SoundPlayerSilent, WithoutAControlEveryOperationDoesNothing)
{
    FakeLoader loader;
    GameData::CSoundPlayer player;
    // With a null control, every call must be harmless and the loader is never opened.
    player.Initialize(nullptr, &loader);
    player.ApplyOption(Options(true, true));
    player.PlayBgm("a.ogg");
    player.StopBgm();
    player.PlaySound("Shutter.wav");
    EXPECT_EQ(player.CreateSound("Train.wav"), 0);
    EXPECT_FALSE(player.StartSound(1, true));
    EXPECT_FALSE(player.StopSound(1));
    EXPECT_FALSE(player.ReleaseSound(1));
    EXPECT_EQ(player.GetSoundFrequency(1), 0);
    EXPECT_FALSE(player.SetSoundFrequency(1, 22050));
    EXPECT_FALSE(player.SetSoundVolume(1, 1));
    EXPECT_FALSE(player.IsSoundPlaying(1));
    EXPECT_EQ(loader.opened, 0);
}

} // namespace
