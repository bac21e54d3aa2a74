#pragma once
// RIFF WAVE data read in place from a stream at every Read.
#include "Platform/COM/Com.h"
#include "WaveData/IWaveData.h"

namespace WaveData {

class CWaveDataFile : public IWaveData {
public:
    CWaveDataFile();

    bool IsValid() override;
    int GetDataSize() override;
    const Win32::WAVEFORMATEX* GetFormat() override;
    bool Read(int offset, int length, void* destination) override;
    void Release() override;

    // Reads the RIFF structure; on failure the object stays empty and the stream is closed.
    virtual bool Open(Com::IStream* stream, bool ownsStream);
    // Files are opened only as streams.
    virtual bool Open(const char* fileName);
    virtual ~CWaveDataFile();

protected:
    virtual void ReadRiffHeader();
    virtual void CheckWave();
    virtual void ReadFormat();
    virtual void FindData();
    virtual void Close();

private:
    Win32::WAVEFORMATEX format_;
    int dataSize_ = 0;
    bool ownsStream_ = true;
    Com::IStream* stream_ = nullptr;
    int dataOffset_ = 0;
};

} // namespace WaveData
