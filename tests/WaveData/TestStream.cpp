/*
 * Reads and seeks over the byte string the stream was built with. Read copies whatever lies
 * between the position and the end, up to the size asked for, and advances the position. Seek
 * moves the position from the start, the current position or the end.
 */
#include "TestStream.h"

#include <algorithm>
#include <cstring>

Com::HRESULT TestStream::Read(void* buffer, Com::ULONG size, Com::ULONG* read)
{
    // Seek may leave the position past the end, so this check gives zero available bytes instead
    // of an unsigned underflow, and the read still returns S_OK.
    std::uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    auto count = static_cast<Com::ULONG>(std::min<std::uint64_t>(size, available));
    if (count)
        std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    if (read)
        *read = count;
    return Com::S_OK;
}

Com::HRESULT TestStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition)
{
    std::int64_t base = origin == Com::STREAM_SEEK_SET   ? 0
                        : origin == Com::STREAM_SEEK_CUR ? static_cast<std::int64_t>(position_)
                        : origin == Com::STREAM_SEEK_END ? static_cast<std::int64_t>(bytes_.size())
                                                         : -1;
    // An unknown origin yields base -1 and is refused, as is any target before zero; a target past
    // the end is accepted.
    if (base < 0 || base + move < 0)
        return Com::E_INVALIDARG;
    position_ = static_cast<std::uint64_t>(base + move);
    if (newPosition)
        *newPosition = position_;
    return Com::S_OK;
}
