#pragma once
// Ogg Vorbis data decoded whole to 16-bit PCM when the object is made, so playback reads
// are plain copies.
#include "Platform/COM/Com.h"
#include "WaveData/IWaveData.h"

#include <vector>

namespace WaveData {

class CWaveDataOggVorbis : public IWaveData {
public:
    // Takes over the stream's reference; throws CWaveDataException when it cannot be decoded.
    explicit CWaveDataOggVorbis(Com::IStream* stream);

    bool IsValid() override;
    int GetDataSize() override;
    const Win32::WAVEFORMATEX* GetFormat() override;
    bool Read(int offset, int length, void* destination) override;
    void Release() override;
    virtual ~CWaveDataOggVorbis() = default;

private:
    std::vector<unsigned char> pcm_;
    int pcmSize_ = 0;
    Win32::WAVEFORMATEX format_{};
};

} // namespace WaveData
