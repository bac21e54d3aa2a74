/*
 * Parses a RIFF WAVE stream once at Open, then serves each Read by seeking into the data chunk.
 * Open runs its steps in a fixed order, and each leaves the stream where the next one scans from:
 * the RIFF header, the form type at offset 8, the format chunk, then the data chunk. Only the
 * format record and the data chunk's offset and size are kept. The stream stays open until Close
 * or destruction.
 */
#include "WaveData/WaveDataFile.h"

#include "WaveData/StreamAccess.h"
#include "WaveData/WaveDataException.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

namespace WaveData {

namespace {

constexpr std::uint32_t RiffCode = 0x46464952;   // "RIFF"
constexpr std::uint32_t WaveCode = 0x45564157;   // "WAVE"
constexpr std::uint32_t FormatCode = 0x20746D66; // "fmt "
constexpr std::uint32_t DataCode = 0x61746164;   // "data"
constexpr std::uint16_t FormatRecordSize = sizeof(Win32::WAVEFORMATEX);

Win32::WAVEFORMATEX EmptyFormat()
{
    Win32::WAVEFORMATEX format{};
    // The empty format still carries cbSize as the record size, just as ReadFormat sets it.
    format.cbSize = FormatRecordSize;
    return format;
}

// Seeks to the chunk named code and reads its header; returns the chunk's position and size.
std::int64_t EnterChunk(Com::IStream* stream, std::uint32_t code, std::uint32_t& size)
{
    std::int64_t position = FindRiffChunk(stream, code);
    if (position < 0)
        throw CWaveDataException();
    SeekStream(stream, position, Com::STREAM_SEEK_SET);
    unsigned char header[8];
    if (ReadBytes(stream, header, sizeof header) < sizeof header)
        throw CWaveDataException();
    size = LittleEndian32(header + 4);
    return position;
}

} // namespace

CWaveDataFile::CWaveDataFile() : format_(EmptyFormat()) {}

CWaveDataFile::~CWaveDataFile() { Close(); }

bool CWaveDataFile::IsValid()
{
    return (format_.nChannels == 1 || format_.nChannels == 2) && format_.nSamplesPerSec != 0
        && format_.nAvgBytesPerSec != 0 && dataSize_ > 0;
}

int CWaveDataFile::GetDataSize() { return dataSize_; }

const Win32::WAVEFORMATEX* CWaveDataFile::GetFormat() { return &format_; }

bool CWaveDataFile::Read(int offset, int length, void* destination)
{
    if (!stream_ || offset < 0 || length < 0 || !destination)
        return false;
    try {
        // Offsets count from the data chunk's first byte, so offset 0 reads at dataOffset_.
        SeekStream(stream_, static_cast<std::int64_t>(dataOffset_) + offset, Com::STREAM_SEEK_SET);
        std::uint32_t read = ReadBytes(stream_, destination, static_cast<std::uint32_t>(length));
        // A truncated file plays silence where its data is missing.
        std::memset(static_cast<char*>(destination) + read, 0, static_cast<std::size_t>(length) - read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CWaveDataFile::Release() { delete this; }

bool CWaveDataFile::Open(Com::IStream* stream, bool ownsStream)
{
    if (stream_)
        Close();
    ownsStream_ = ownsStream;
    stream_ = stream;
    try {
        SeekStream(stream_, 0, Com::STREAM_SEEK_SET);
        ReadRiffHeader();
        CheckWave();
        ReadFormat();
        FindData();
        return true;
    } catch (const std::exception&) {
        // On failure the format, size and offset return to the empty state. Close releases the
        // stream only when it was owned, so a caller that passed ownership loses the stream either
        // way.
        format_ = EmptyFormat();
        dataSize_ = 0;
        Close();
        dataOffset_ = 0;
        return false;
    }
}

bool CWaveDataFile::Open(const char*) { return false; }

void CWaveDataFile::ReadRiffHeader()
{
    unsigned char header[8];
    if (ReadBytes(stream_, header, sizeof header) < sizeof header || LittleEndian32(header) != RiffCode)
        throw CWaveDataException();
}

void CWaveDataFile::CheckWave()
{
    // The form type sits where the chunk scan reads its first header.
    std::int64_t position = FindRiffChunk(stream_, WaveCode);
    if (position < 0)
        throw CWaveDataException();
    SeekStream(stream_, position, Com::STREAM_SEEK_SET);
    unsigned char form[4];
    if (ReadBytes(stream_, form, sizeof form) < sizeof form || LittleEndian32(form) != WaveCode)
        throw CWaveDataException();
}

void CWaveDataFile::ReadFormat()
{
    std::uint32_t size = 0;
    EnterChunk(stream_, FormatCode, size);
    // An extended format keeps only the common 18 bytes; the rest is skipped.
    Win32::WAVEFORMATEX record{};
    // A plain 16-byte PCM format chunk fills the record up to cbSize, which stays zero until it is
    // overwritten below. A 40-byte chunk reads 18 bytes and skips 22.
    std::uint32_t kept = std::min<std::uint32_t>(size, FormatRecordSize);
    if (ReadBytes(stream_, &record, kept) < kept)
        throw CWaveDataException();
    // The pad byte of an odd-sized chunk is skipped too, which leaves the stream at the next chunk
    // header for FindData.
    SeekStream(stream_, static_cast<std::int64_t>(size - kept) + (size & 1), Com::STREAM_SEEK_CUR);
    record.cbSize = FormatRecordSize;
    format_ = record;
}

void CWaveDataFile::FindData()
{
    std::uint32_t size = 0;
    std::int64_t position = EnterChunk(stream_, DataCode, size);
    // The data's start must fit the int dataOffset_.
    if (position + 8 > INT_MAX)
        throw CWaveDataException();
    // A size beyond the file's end is damage: only the bytes that are there are offered.
    std::int64_t end = SeekStream(stream_, 0, Com::STREAM_SEEK_END);
    // A data header at 36 with size 1000 in a 500-byte file gives a start of 44, 456 bytes present
    // and a data size of 456.
    std::int64_t present = std::max<std::int64_t>(end - (position + 8), 0);
    dataSize_ = static_cast<int>(std::min<std::int64_t>({size, present, INT_MAX}));
    dataOffset_ = static_cast<int>(position + 8);
}

void CWaveDataFile::Close()
{
    // A borrowed stream is only dropped, not released.
    if (stream_ && ownsStream_)
        stream_->Release();
    stream_ = nullptr;
}

} // namespace WaveData
