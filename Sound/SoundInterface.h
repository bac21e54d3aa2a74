#pragma once
// The contract between the game and the sound library it loads at run time ("Sound.dll").
// Both sides are built from this header; the operations keep the slot order of the contract,
// and slots the game never calls are held by reserved entries.
#include "Platform/COM/Com.h"
#include "WaveData/IWaveData.h"

// One group of sounds with a common volume. Handles are never reused within the process,
// so a stale handle names no sound at all.
class ISoundChannel {
public:
    virtual void Release() = 0;
    // Volumes are hundredths of a decibel: 0 full, -10000 silent.
    virtual bool SetVolume(int handle, int volume) = 0;
    virtual void SetChannelVolume(int volume) = 0;
    // Starts a sound again from its beginning.
    virtual bool PlayHandle(int handle, unsigned char loop) = 0;
    virtual void ReservedSlot4() {}
    // Takes over the wave data; 0 when nothing plays. The sound is freed when it ends or is stopped.
    virtual int Play(IWaveData* wave, int loop) = 0;
    virtual void ReservedSlot6() {}
    virtual bool Stop(int handle) = 0;
    // Takes over the wave data; the sound waits for PlayHandle. 0 when it cannot be played.
    virtual int CreateSound(IWaveData* wave, int flags) = 0;
    virtual bool ReleaseSound(int handle) = 0;
    // Playback rate in samples per second; at first the wave's own rate.
    virtual int GetFrequency(int handle) = 0;
    virtual bool SetFrequency(int handle, int frequency) = 0;
    virtual void ReservedSlot12() {}
    virtual void ReservedSlot13() {}
    virtual int IsPlaying(int handle) = 0;

protected:
    ~ISoundChannel() = default;
};

class ISoundControl {
public:
    virtual void Initialize(void* window, unsigned flags) = 0;
    virtual void ReservedSlot1() {}
    // Called after every channel is released.
    virtual void Release() = 0;
    virtual ISoundChannel* CreateChannel() = 0;

protected:
    ~ISoundControl() = default;
};

// The library's exports, looked up by name. Only the control is ever made; the other two
// exist for the contract and give nothing.
using CreateDirectSoundControlProc = ISoundControl* (*)();
using CreateWaveDataFromFileProc = IWaveData* (*)(const char* fileName);
using OpenStreamProc = Com::IStream* (*)(const char* fileName);
