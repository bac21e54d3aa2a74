/*
 * Thin wrappers over a COM stream turn failed reads and seeks into CWaveDataException. A
 * little-endian decoder and a scan over RIFF chunk headers build on them.
 */
#include "WaveData/StreamAccess.h"

#include "WaveData/WaveDataException.h"

#include <exception>

namespace WaveData {

std::uint32_t ReadBytes(Com::IStream* stream, void* buffer, std::uint32_t size)
{
    if (!stream)
        throw CWaveDataException();
    Com::ULONG read = 0;
    if (Com::Failed(stream->Read(buffer, size, &read)))
        throw CWaveDataException();
    // A stream that reports more than was asked is clamped to size.
    return read < size ? read : size;
}

std::int64_t SeekStream(Com::IStream* stream, std::int64_t move, std::uint32_t origin)
{
    if (!stream)
        throw CWaveDataException();
    std::uint64_t position = 0;
    if (Com::Failed(stream->Seek(move, origin, &position)))
        throw CWaveDataException();
    return static_cast<std::int64_t>(position);
}

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    // The top byte is widened first, because shifting an int-promoted byte of 0x80 or more by 24
    // overflows int. Bytes 01 02 03 04 give 0x04030201.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::int64_t FindRiffChunk(Com::IStream* stream, std::uint32_t code)
{
    try {
        for (;;) {
            unsigned char header[8];
            if (ReadBytes(stream, header, sizeof header) < sizeof header)
                return -1;
            if (LittleEndian32(header) == code)
                return SeekStream(stream, -8, Com::STREAM_SEEK_CUR);
            // Odd-sized chunks are followed by a pad byte.
            std::uint32_t size = LittleEndian32(header + 4);
            // A chunk of size 5 is skipped as 6 bytes, which leaves the stream at the next header.
            SeekStream(stream, static_cast<std::int64_t>(size) + (size & 1), Com::STREAM_SEEK_CUR);
        }
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace WaveData
