/*
 * Decodes a whole Ogg Vorbis stream through libvorbisfile in the constructor, into a buffer of
 * 16-bit signed little-endian PCM with a matching PCM format record. After that the stream is not
 * used, and every Read copies from the buffer. A local guard owns the decoder, so ov_clear runs
 * however the constructor ends after a successful open.
 */
#include "WaveData/WaveDataOggVorbis.h"

#include "WaveData/OggStreamSource.h"
#include "WaveData/WaveDataException.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace WaveData {

namespace {

// Clears the decoder (and with it releases the stream) on every way out of the constructor.
class CVorbisFile {
public:
    explicit CVorbisFile(Com::IStream* stream) : source_(stream, false)
    {
        if (ov_open_callbacks(&source_, &file_, nullptr, 0, COggStreamSource::Callbacks) < 0) {
            // A failed open leaves the stream to us.
            if (stream)
                stream->Release();
            // Throwing from the constructor skips ~CVorbisFile, so ov_clear never runs on a
            // decoder that did not open.
            throw CWaveDataException();
        }
    }
    ~CVorbisFile() { ov_clear(&file_); }
    CVorbisFile(const CVorbisFile&) = delete;
    CVorbisFile& operator=(const CVorbisFile&) = delete;

    OggVorbis_File* operator->() { return &file_; }
    OggVorbis_File* get() { return &file_; }

private:
    COggStreamSource source_;
    OggVorbis_File file_{};
};

} // namespace

CWaveDataOggVorbis::CWaveDataOggVorbis(Com::IStream* stream)
{
    CVorbisFile file(stream);
    const vorbis_info* info = ov_info(file.get(), -1);
    ogg_int64_t samples = ov_pcm_total(file.get(), -1);
    if (!info || samples < 0)
        throw CWaveDataException();
    const int channels = info->channels;
    // The limit keeps the byte count samples * channels * 2 within int for pcmSize_. For stereo
    // that allows INT_MAX / 4 samples.
    if (channels <= 0 || samples > INT_MAX / (channels * 2))
        throw CWaveDataException();

    format_.wFormatTag = Win32::WAVE_FORMAT_PCM;
    format_.nChannels = static_cast<std::uint16_t>(channels);
    format_.nSamplesPerSec = static_cast<std::uint32_t>(info->rate);
    format_.wBitsPerSample = 16;
    format_.nBlockAlign = static_cast<std::uint16_t>(channels * 2);
    // Stereo at 44100 Hz gives a 4-byte block and 176400 bytes a second.
    format_.nAvgBytesPerSec = static_cast<std::uint32_t>(channels * 2 * info->rate);
    format_.cbSize = 0;

    // The announced length comes from the last page's position, which a damaged file can set to
    // anything: the buffer grows with what decodes and ends where decoding ends.
    const std::size_t announced = static_cast<std::size_t>(samples * channels * 2);
    constexpr std::size_t Step = 64 * 1024;
    std::size_t filled = 0;
    while (filled < announced) {
        std::size_t want = std::min(Step, announced - filled);
        pcm_.resize(filled + want);
        int bitstream = 0;
        // The arguments ask for little-endian, 16-bit, signed samples. A read may return fewer
        // bytes than wanted, so the loop goes on until the announced length is reached.
        long got = ov_read(file.get(), reinterpret_cast<char*>(pcm_.data()) + filled, static_cast<int>(want), 0, 2, 1,
                           &bitstream);
        // Zero marks the end of the stream.
        if (got == 0)
            break;
        if (got < 0)
            throw CWaveDataException();
        filled += static_cast<std::size_t>(got);
    }
    if (filled == 0)
        throw CWaveDataException();
    pcm_.resize(filled);
    pcm_.shrink_to_fit();
    pcmSize_ = static_cast<int>(filled);
}

bool CWaveDataOggVorbis::IsValid() { return true; }

int CWaveDataOggVorbis::GetDataSize() { return pcmSize_; }

const Win32::WAVEFORMATEX* CWaveDataOggVorbis::GetFormat() { return &format_; }

bool CWaveDataOggVorbis::Read(int offset, int length, void* destination)
{
    // The sum is taken in long long, so a large offset plus length cannot overflow int and slip
    // past the check.
    if (offset < 0 || length < 0 || !destination || static_cast<long long>(offset) + length > pcmSize_)
        return false;
    std::memcpy(destination, pcm_.data() + offset, static_cast<std::size_t>(length));
    return true;
}

void CWaveDataOggVorbis::Release() { delete this; }

} // namespace WaveData
