#pragma once
// What the sound player needs of the game data: sound files opened as wave data, and the
// sound settings of the options. The data loader and the option data provide them.
#include "Platform/MFC/String.h"
#include "WaveData/IWaveData.h"

namespace GameData {

class ISoundDataLoader {
public:
    // New wave data of "GameData/BGM/" + name and "GameData/SOUND/" + name; failures throw.
    virtual IWaveData* OpenBgm(const CString& name) = 0;
    virtual IWaveData* OpenSound(const CString& name) = 0;

protected:
    ~ISoundDataLoader() = default;
};

class ISoundOptions {
public:
    virtual bool IsBgmOn() const = 0;
    virtual bool IsSoundOn() const = 0;
    // 0 silent to 1 full.
    virtual double GetBgmVolume() const = 0;
    virtual double GetSoundVolume() const = 0;

protected:
    ~ISoundOptions() = default;
};

} // namespace GameData
