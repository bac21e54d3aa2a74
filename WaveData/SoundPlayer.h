#pragma once
// Background music and sound effects by file name, over the sound library's control object.
// Without a control every operation does nothing.
#include "Platform/MFC/String.h"
#include "Sound/SoundInterface.h"
#include "WaveData/SoundDataLoader.h"

namespace GameData {

class CSoundPlayer {
public:
    CSoundPlayer() = default;
    // Releases the music channel, the effect channel and then the control.
    virtual ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // Takes over the control (may be null); the loader stays its owner's.
    void Initialize(ISoundControl* control, ISoundDataLoader* loader);
    // Switches music and effects on and off and sets their volumes.
    void ApplyOption(const ISoundOptions& options);

    // Loops the music; the name is remembered while music is off and played when it comes on.
    void PlayBgm(const CString& name);
    void StopBgm();

    // Effects: PlaySound fires and forgets; CreateSound makes a sound to start, tune and release.
    void PlaySound(const CString& name);
    int CreateSound(const CString& name);
    bool ReleaseSound(int handle);
    bool StartSound(int handle, bool loop);
    bool StopSound(int handle);
    int GetSoundFrequency(int handle);
    bool SetSoundFrequency(int handle, int frequency);
    bool SetSoundVolume(int handle, double volume);
    bool IsSoundPlaying(int handle);

    // Volume 0 to 1 in hundredths of a decibel: 0 is -10000, otherwise truncated, not clamped.
    static int ToDecibel(double volume);

private:
    // The effect channel when effects are on, else null.
    ISoundChannel* EffectChannel() const;

    ISoundDataLoader* loader_ = nullptr;
    bool bgmOn_ = true;
    bool soundOn_ = true;
    ISoundControl* control_ = nullptr;
    ISoundChannel* bgmChannel_ = nullptr;
    ISoundChannel* soundChannel_ = nullptr;
    int bgmHandle_ = 0;
    CString bgmName_;
};

} // namespace GameData
