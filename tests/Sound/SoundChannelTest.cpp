/*
 * Tests a sound channel by playing tones through a control built on a loopback audio device and
 * measuring what that device renders into memory. Each fixture test gets one control and one
 * channel from SetUp, and TearDown releases them channel first, then control. Levels are RMS
 * values of the left samples and frequencies are counted from rising zero crossings, both measured
 * after a short render that skips the ramp following a change. Handles come from Play, whose
 * sounds are freed once they stop or end, or from CreateSound, whose sounds stay until
 * ReleaseSound.
 */
#include "MemoryWave.h"
#include "Sound/AudioDevice.h"
#include "Sound/SoundChannel.h"
#include "Sound/SoundControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Output rate of the loopback device; Render uses it to turn seconds into sample frames.
constexpr int DeviceRate = 44100;

// A control over a loopback device: what the channels play is rendered into memory.
class LoopbackTest : public testing::Test {
protected:
    void SetUp() override
    {
        // If opening fails, the assert returns from SetUp with control_ and channel_ still null,
        // so TearDown skips both.
        auto device = Sound::CAudioDevice::OpenLoopback(DeviceRate);
        ASSERT_TRUE(device) << "OpenAL Soft without the loopback extension";
        // The control owns the device after the move, so device_ is valid only while control_ is
        // alive.
        device_ = device.get();
        control_ = new Sound::CSoundControl(std::move(device));
        control_->Initialize(nullptr, 0);
        channel_ = control_->CreateChannel();
    }
    void TearDown() override
    {
        if (channel_)
            channel_->Release();
        if (control_)
            control_->Release();
    }

    // The frame count is seconds times DeviceRate, truncated: 0.2 s asks for 8820 frames. The
    // result is interleaved, with left samples at even indices.
    std::vector<float> Render(double seconds) { return device_->Render(static_cast<int>(DeviceRate * seconds)); }

    // RMS level of the left channel after the start-up ramp of a change.
    double Level(double seconds)
    {
        Render(0.05);
        std::vector<float> mix = Render(seconds);
        double sum = 0;
        // Only even indices are summed, so a sine of amplitude A gives an RMS near A/√2.
        for (std::size_t i = 0; i < mix.size(); i += 2)
            sum += static_cast<double>(mix[i]) * mix[i];
        // Dividing by the frame count, 8820 for 0.2 s, gives the mean square of the left channel
        // alone.
        return std::sqrt(sum / static_cast<double>(mix.size() / 2));
    }

    // Frequency of the left channel from its rising zero crossings.
    double Frequency(double seconds)
    {
        Render(0.05);
        std::vector<float> mix = Render(seconds);
        int rises = 0;
        // A rise is a left sample below zero followed by one at or above zero. A 1000 Hz tone over
        // 0.4 s gives about 400 rises, and 400 / 0.4 = 1000.
        for (std::size_t i = 2; i < mix.size(); i += 2)
            rises += mix[i - 2] < 0 && mix[i] >= 0;
        return rises / seconds;
    }

    Sound::CAudioDevice* device_ = nullptr;
    ISoundControl* control_ = nullptr;
    ISoundChannel* channel_ = nullptr;
};

TEST(SoundVolume, HundredthsOfADecibelBecomeAGainOfAtMostOne)
{
    struct {
        int volume;
        float gain;
    } cases[] = {{0, 1}, {-600, 0.50119f}, {-2000, 0.1f}, {-9999, 1.0e-5f}, {-10000, 0}, {-20000, 0}, {1000, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(Sound::CSoundChannel::VolumeToGain(c.volume), c.gain, 1e-5) << c.volume;
}

// Channel and sound volumes add in decibels, so their ratios multiply: -600 with -600 is -1200,
// and 10^-0.6 ≈ 0.251. A positive channel volume leaves the full level.
TEST_F(LoopbackTest, ChannelAndSoundVolumesAddInDecibels)
{
    struct {
        int channelVolume;
        int soundVolume;
        double ratio;
    } cases[] = {{-600, 0, 0.501}, {0, -600, 0.501}, {-600, -600, 0.251}, {-10000, 0, 0}, {0, -10000, 0}, {1000, 0, 1}};

    // The full-level reference is measured first and then released, so each case measures only its
    // own sound.
    int reference = channel_->Play(MonoTone(DeviceRate, 1, 1000, true), 1);
    ASSERT_NE(reference, 0);
    const double full = Level(0.2);
    ASSERT_GT(full, 0.1);
    channel_->ReleaseSound(reference);

    for (const auto& c : cases) {
        // The channel volume is set before Play, so the new sound starts under it. Each case
        // replaces the previous case's value.
        channel_->SetChannelVolume(c.channelVolume);
        int handle = channel_->Play(MonoTone(DeviceRate, 1, 1000, true), 1);
        ASSERT_TRUE(channel_->SetVolume(handle, c.soundVolume));
        EXPECT_NEAR(Level(0.2) / full, c.ratio, 0.02) << c.channelVolume << " " << c.soundVolume;
        channel_->ReleaseSound(handle);
    }
}

// Changing the channel volume after Play rescales a sound that is already running, and that sound
// keeps playing.
TEST_F(LoopbackTest, AChannelVolumeChangeReachesSoundsAlreadyPlaying)
{
    int handle = channel_->Play(MonoTone(DeviceRate, 1, 1000, true), 1);
    const double full = Level(0.2);
    channel_->SetChannelVolume(-600);
    EXPECT_NEAR(Level(0.2) / full, 0.501, 0.02);
    EXPECT_TRUE(channel_->IsPlaying(handle));
}

TEST_F(LoopbackTest, FrequencyIsThePlaybackRate)
{
    const int rate = 22050;
    struct {
        int frequency;
        double heard;
    } cases[] = {{rate, 1000}, {2 * rate, 2000}, {rate / 2, 500}};
    for (const auto& c : cases) {
        int handle = channel_->CreateSound(MonoTone(rate, 1, 1000, false), 1);
        ASSERT_NE(handle, 0);
        EXPECT_EQ(channel_->GetFrequency(handle), rate) << "at first the wave's own rate";
        EXPECT_TRUE(channel_->SetFrequency(handle, c.frequency));
        EXPECT_EQ(channel_->GetFrequency(handle), c.frequency);
        ASSERT_TRUE(channel_->PlayHandle(handle, 1));
        EXPECT_NEAR(Frequency(0.4), c.heard, c.heard * 0.02) << c.frequency;
        channel_->ReleaseSound(handle);
    }
    int handle = channel_->CreateSound(MonoTone(rate, 1, 1000, false), 1);
    // A frequency of zero is refused, and the sound keeps its own rate.
    EXPECT_FALSE(channel_->SetFrequency(handle, 0));
    EXPECT_EQ(channel_->GetFrequency(handle), rate);
}

TEST_F(LoopbackTest, DoubleFrequencyHalvesTheTimeToFinish)
{
    const int rate = 22050;
    struct {
        int frequency;
        double rendered;
        bool playing;
    } cases[] = {{rate, 0.15, true}, {rate, 0.25, false}, {2 * rate, 0.15, false}};
    for (const auto& c : cases) {
        int handle = channel_->CreateSound(MonoTone(rate, 0.2, 1000, false), 1);
        channel_->SetFrequency(handle, c.frequency);
        channel_->PlayHandle(handle, 0);
        Render(c.rendered);
        EXPECT_EQ(channel_->IsPlaying(handle) != 0, c.playing) << c.frequency << " " << c.rendered;
        channel_->ReleaseSound(handle);
    }
}

TEST_F(LoopbackTest, StopSilencesASound)
{
    int handle = channel_->CreateSound(MonoTone(DeviceRate, 1, 1000, true), 1);
    ASSERT_TRUE(channel_->PlayHandle(handle, 1));
    EXPECT_GT(Level(0.1), 0.1);
    // Stop silences the sound but keeps it, which is why PlayHandle below can start it again.
    EXPECT_TRUE(channel_->Stop(handle));
    EXPECT_FALSE(channel_->IsPlaying(handle));
    EXPECT_LT(Level(0.1), 1e-4);
    EXPECT_TRUE(channel_->PlayHandle(handle, 1)) << "a made sound stays until released";
    EXPECT_GT(Level(0.1), 0.1);
}

// Unlike a created sound, a sound from Play is freed by Stop. Its handle is dead afterwards, so
// replaying fails and a second Stop fails.
TEST_F(LoopbackTest, StoppingAPlayedLoopSilencesAndFreesIt)
{
    int handle = channel_->Play(MonoTone(DeviceRate, 1, 1000, true), 1);
    EXPECT_GT(Level(0.1), 0.1);
    EXPECT_TRUE(channel_->Stop(handle));
    EXPECT_LT(Level(0.1), 1e-4);
    EXPECT_FALSE(channel_->PlayHandle(handle, 1));
    EXPECT_FALSE(channel_->Stop(handle));
}

// Both tones last 0.1 s. After 0.2 s the one played once has ended and been freed, while the
// looped one goes on. GetFrequency of a freed handle reads 0.
TEST_F(LoopbackTest, ASoundPlayedOnceEndsAndFreesItselfWhileALoopGoesOn)
{
    int once = channel_->Play(MonoTone(DeviceRate, 0.1, 1000, true), 0);
    int looped = channel_->Play(MonoTone(DeviceRate, 0.1, 1000, true), 1);
    ASSERT_NE(once, 0);
    EXPECT_TRUE(channel_->IsPlaying(once));
    Render(0.2);
    EXPECT_FALSE(channel_->IsPlaying(once));
    EXPECT_TRUE(channel_->IsPlaying(looped));
    EXPECT_FALSE(channel_->PlayHandle(once, 0)) << "the finished sound is gone";
    EXPECT_EQ(channel_->GetFrequency(once), 0);
}

// Once a handle is released, every call on it fails: the bool calls return false and the getters
// return 0.
TEST_F(LoopbackTest, AReleasedHandleIsDead)
{
    int handle = channel_->CreateSound(MonoTone(DeviceRate, 0.1, 1000, true), 1);
    ASSERT_TRUE(channel_->ReleaseSound(handle));
    EXPECT_FALSE(channel_->ReleaseSound(handle));
    EXPECT_FALSE(channel_->PlayHandle(handle, 1));
    EXPECT_FALSE(channel_->Stop(handle));
    EXPECT_FALSE(channel_->SetVolume(handle, 0));
    EXPECT_FALSE(channel_->SetFrequency(handle, 44100));
    EXPECT_EQ(channel_->GetFrequency(handle), 0);
    EXPECT_EQ(channel_->IsPlaying(handle), 0);
}

// Handle numbers are not reused after release and differ across channels. A channel rejects any
// handle it did not issue.
TEST_F(LoopbackTest, HandlesAreNeverReusedNorValidOnAnotherChannel)
{
    ISoundChannel* other = control_->CreateChannel();
    int first = channel_->CreateSound(MonoTone(DeviceRate, 0.1, 1000, true), 1);
    channel_->ReleaseSound(first);
    int second = channel_->CreateSound(MonoTone(DeviceRate, 0.1, 1000, true), 1);
    int third = other->CreateSound(MonoTone(DeviceRate, 0.1, 1000, true), 1);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    EXPECT_FALSE(other->PlayHandle(second, 0));
    EXPECT_FALSE(other->ReleaseSound(second));
    EXPECT_TRUE(channel_->PlayHandle(second, 0));
    // This second channel is released here because TearDown releases only channel_.
    other->Release();
}

// Every wave is released exactly once, whether the channel accepts it or not, on both the
// CreateSound and Play paths. Only 8- or 16-bit PCM with one or two channels and some data gets a
// handle.
TEST_F(LoopbackTest, EveryWaveIsReleasedOnceAndOnlyPcmOf8Or16BitsPlays)
{
    auto wave = [](Win32::WAVEFORMATEX format, std::string bytes, int* releases) {
        return new MemoryWave(format, std::move(bytes), releases);
    };
    Win32::WAVEFORMATEX floatFormat = PcmFormat(1, 44100, 32);
    // The changed tag makes a non-PCM format, which the channel refuses.
    floatFormat.wFormatTag = 3;
    // 4002 bytes of 16-bit stereo is 1000 whole 4-byte frames plus two leftover bytes, and the
    // leftover does not stop playback.
    struct {
        const char* name;
        Win32::WAVEFORMATEX format;
        std::string bytes;
        bool valid;
        bool readFails;
        bool plays;
    } cases[] = {
        {"mono 8", PcmFormat(1, 8000, 8), std::string(800, '\x80'), true, false, true},
        {"stereo 16", PcmFormat(2, 44100, 16), std::string(4000, '\0'), true, false, true},
        {"stereo 16 with a broken frame", PcmFormat(2, 44100, 16), std::string(4002, '\0'), true, false, true},
        {"three channels", PcmFormat(3, 44100, 16), std::string(6000, '\0'), true, false, false},
        {"float samples", floatFormat, std::string(4000, '\0'), true, false, false},
        {"24 bits", PcmFormat(1, 44100, 24), std::string(3000, '\0'), true, false, false},
        {"no data", PcmFormat(1, 44100, 16), std::string(), true, false, false},
        {"not valid", PcmFormat(1, 44100, 16), std::string(100, '\0'), false, false, false},
        {"read fails", PcmFormat(1, 44100, 16), std::string(100, '\0'), true, true, false},
    };
    for (const auto& c : cases) {
        // Each case runs through Play and through CreateSound, so both paths are held to the same
        // rules.
        for (bool create : {false, true}) {
            int releases = 0;
            auto* data = wave(c.format, c.bytes, &releases);
            data->valid = c.valid;
            data->readFails = c.readFails;
            // Play gets 0 for a single playback. A refused wave yields handle 0.
            int handle = create ? channel_->CreateSound(data, 1) : channel_->Play(data, 0);
            EXPECT_EQ(handle != 0, c.plays) << c.name;
            EXPECT_EQ(releases, 1) << c.name;
            // ReleaseSound also runs on a refused handle of 0, and its result goes unchecked.
            channel_->ReleaseSound(handle);
        }
    }
    // A null wave gives handle 0.
    EXPECT_EQ(channel_->Play(nullptr, 0), 0);
}

} // namespace
