#pragma once
// A channel: sounds, each one OpenAL buffer played by one source, under a common volume.
#include "Sound/AudioDevice.h"
#include "Sound/SoundInterface.h"

#include <AL/al.h>

#include <map>

namespace Sound {

class CSoundChannel final : public ISoundChannel {
public:
    explicit CSoundChannel(CAudioDevice& device);

    void Release() override;
    bool SetVolume(int handle, int volume) override;
    void SetChannelVolume(int volume) override;
    bool PlayHandle(int handle, unsigned char loop) override;
    int Play(IWaveData* wave, int loop) override;
    bool Stop(int handle) override;
    int CreateSound(IWaveData* wave, int flags) override;
    bool ReleaseSound(int handle) override;
    int GetFrequency(int handle) override;
    bool SetFrequency(int handle, int frequency) override;
    int IsPlaying(int handle) override;

    // Hundredths of a decibel as an amplitude factor, at most 1.
    static float VolumeToGain(int volume);

private:
    struct SSound {
        ALuint buffer = 0;
        ALuint source = 0;
        int rate = 0;
        int frequency = 0;
        float gain = 1;
        // Made by Play: freed when it ends or is stopped.
        bool freeWhenStopped = false;
    };

    ~CSoundChannel();
    // The device made current and the finished one-shot sounds freed; every operation starts here.
    void Enter();
    SSound* Find(int handle);
    // Uploads the wave data and releases it; 0 when it cannot be played.
    int Load(IWaveData* wave);
    void ApplyGain(const SSound& sound) const;
    static void Free(SSound& sound);

    CAudioDevice& device_;
    std::map<int, SSound> sounds_;
    float channelGain_ = 1;
};

} // namespace Sound
