/*
 * Copies the input into a memory stream rewound to its start and builds a wave from it; a factory
 * exception ends the input. A valid wave is read in full in 4096-byte chunks, followed by two
 * out-of-range reads.
 */
#include "WaveTarget.h"

#include "WaveData/CreateWaveData.h"
#include "WaveData/WaveDataException.h"

#include <algorithm>
#include <vector>

namespace Fuzz {

void RunWave(const std::uint8_t* data, std::size_t size)
{
    Com::IStream* stream = nullptr;
    Com::CreateStreamOnHGlobal(&stream);
    stream->Write(data, static_cast<Com::ULONG>(size), nullptr);
    stream->Seek(0, Com::STREAM_SEEK_SET, nullptr);
    IWaveData* wave = nullptr;
    try {
        wave = WaveData::CreateWaveData(stream);
    } catch (const WaveData::CWaveDataException&) {
        return;
    }
    if (wave->IsValid()) {
        wave->GetFormat();
        int total = wave->GetDataSize();
        std::vector<char> buffer(4096);
        // For total = 10,000, the reads at 0 and 4096 take 4096 bytes each, and the read at 8192
        // takes the last 1,808.
        for (int offset = 0; offset < total; offset += 4096)
            wave->Read(offset, std::min(4096, total - offset), buffer.data());
        // Reads the component never makes, which must still fail cleanly.
        wave->Read(total, 1, buffer.data());
        wave->Read(-1, 1, buffer.data());
    }
    wave->Release();
}

} // namespace Fuzz
