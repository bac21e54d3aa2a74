/*
 * An in-memory IStream backed by a byte vector and a cursor: reads and writes move the cursor, and
 * writes grow the vector. Operations with no meaning here return E_NOTIMPL. The destructor is
 * private, so the reference count decides its life and only the last Release ends it.
 */
#include "Platform/COM/Com.h"
#include "Platform/COM/RefCounted.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Com {

namespace {

class MemoryStream final : public CRefCounted<IStream> {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerQuery(iid, object, {IID_IUnknown, IID_ISequentialStream, IID_IStream});
    }

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override
    {
        // A cursor at or past the end leaves nothing available, rather than a wrapped-round size.
        std::size_t available = position_ < data_.size() ? data_.size() - position_ : 0;
        std::size_t count = std::min<std::size_t>(size, available);
        if (count)
            std::memcpy(buffer, data_.data() + position_, count);
        position_ += count;
        if (read)
            *read = static_cast<ULONG>(count);
        // A short read gives S_FALSE: with 12 bytes and the cursor at 8, asking for 10 copies 4
        // and moves the cursor to 12.
        return count == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override
    {
        // Writing past the end grows the vector; any gap left by seeking beyond the end is filled
        // with zero bytes.
        if (position_ + size > data_.size())
            data_.resize(position_ + size);
        if (size)
            std::memcpy(data_.data() + position_, buffer, size);
        position_ += size;
        if (written)
            *written = size;
        return S_OK;
    }
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override
    {
        std::int64_t base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
        case STREAM_SEEK_END: base = static_cast<std::int64_t>(data_.size()); break;
        default: return E_INVALIDARG;
        }
        // Only a target before the start is refused; a position beyond the end is kept, and a
        // later Write fills the gap.
        if (base + move < 0)
            return E_INVALIDARG;
        position_ = static_cast<std::size_t>(base + move);
        if (newPosition)
            *newPosition = position_;
        return S_OK;
    }
    HRESULT SetSize(std::uint64_t size) override
    {
        // Shrinking leaves the cursor where it was, so the cursor may now lie past the end.
        data_.resize(static_cast<std::size_t>(size));
        return S_OK;
    }
    HRESULT CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) override { return E_NOTIMPL; }
    HRESULT Commit(std::uint32_t) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* stat, std::uint32_t) override
    {
        if (!stat)
            return E_INVALIDARG;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->size = data_.size();
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    ~MemoryStream() override = default;
    std::vector<unsigned char> data_;
    std::size_t position_ = 0;
};

} // namespace

// The new stream starts with one reference, which the caller gives back with Release.
HRESULT CreateStreamOnHGlobal(IStream** stream)
{
    if (!stream)
        return E_INVALIDARG;
    *stream = new MemoryStream;
    return S_OK;
}

} // namespace Com
