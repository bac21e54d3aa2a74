/*
 * Adapts a COM stream to libvorbisfile's callbacks. Each callback gets the COggStreamSource as its
 * datasource pointer, so the source must outlive the OggVorbis_File that uses it. Failures come
 * back as 0 bytes read or as -1, as the library expects.
 */
#include "WaveData/OggStreamSource.h"

namespace WaveData {

// In ov_callbacks' field order: read, seek, close, tell.
const ov_callbacks COggStreamSource::Callbacks{&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};

COggStreamSource::COggStreamSource(Com::IStream* stream, bool keepStream)
    : stream_(stream), keepStream_(keepStream)
{
    // Every probe or decode starts at byte 0, whatever the stream's position was.
    if (stream_)
        stream_->Seek(0, Com::STREAM_SEEK_SET, nullptr);
}

size_t COggStreamSource::ReadCallback(void* buffer, size_t elementSize, size_t count, void* source)
{
    auto* self = static_cast<COggStreamSource*>(source);
    size_t bytes = elementSize * count;
    if (bytes == 0 || !self->stream_)
        return 0;
    Com::ULONG read = 0;
    if (Com::Failed(self->stream_->Read(buffer, static_cast<Com::ULONG>(bytes), &read)))
        return 0;
    // Whole elements only: an element size of 4 with 10 bytes read gives 2, and the partial
    // element is dropped.
    return (read < bytes ? read : bytes) / elementSize;
}

int COggStreamSource::SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    auto* self = static_cast<COggStreamSource*>(source);
    std::uint32_t origin = 0;
    switch (whence) {
    case SEEK_SET: origin = Com::STREAM_SEEK_SET; break;
    case SEEK_CUR: origin = Com::STREAM_SEEK_CUR; break;
    case SEEK_END: origin = Com::STREAM_SEEK_END; break;
    default: return -1;
    }
    // The 64-bit offset goes straight to Seek with the matching STREAM_SEEK origin.
    if (!self->stream_ || Com::Failed(self->stream_->Seek(offset, origin, nullptr)))
        return -1;
    return 0;
}

int COggStreamSource::CloseCallback(void* source)
{
    auto* self = static_cast<COggStreamSource*>(source);
    if (self->stream_ && !self->keepStream_)
        self->stream_->Release();
    // Cleared even when kept, so any later callback returns 0 or -1 and no second close releases
    // the stream again.
    self->stream_ = nullptr;
    return 0;
}

long COggStreamSource::TellCallback(void* source)
{
    auto* self = static_cast<COggStreamSource*>(source);
    std::uint64_t position = 0;
    // A seek of 0 from the current position only reports where the stream stands.
    if (!self->stream_ || Com::Failed(self->stream_->Seek(0, Com::STREAM_SEEK_CUR, &position)))
        return -1;
    return static_cast<long>(position);
}

} // namespace WaveData
