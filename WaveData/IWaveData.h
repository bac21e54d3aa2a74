#pragma once
// The PCM samples of one sound file, as the sound component reads them. The order of the
// operations is the contract with the component; it ends every object with Release.
#include "Platform/Win32/MmSystem.h"

class IWaveData {
public:
    virtual bool IsValid() = 0;
    virtual int GetDataSize() = 0;
    virtual const Win32::WAVEFORMATEX* GetFormat() = 0;
    // Copies length bytes starting at offset within the PCM data.
    virtual bool Read(int offset, int length, void* destination) = 0;
    virtual void Release() = 0;

protected:
    ~IWaveData() = default;
};

namespace WaveData {
using ::IWaveData;
}
