#pragma once
// Stream reads and seeks for the decoders: failures become CWaveDataException.
#include "Platform/COM/Com.h"

#include <cstdint>

namespace WaveData {

// The number of bytes actually read (short at the end of the stream).
std::uint32_t ReadBytes(Com::IStream* stream, void* buffer, std::uint32_t size);
std::int64_t SeekStream(Com::IStream* stream, std::int64_t move, std::uint32_t origin);
std::uint32_t LittleEndian32(const unsigned char* bytes);

// Position of the header of the next chunk named code, scanning from the current position;
// -1 when the stream ends first or fails.
std::int64_t FindRiffChunk(Com::IStream* stream, std::uint32_t code);

} // namespace WaveData
