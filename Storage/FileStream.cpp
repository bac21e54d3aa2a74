/*
 * Wraps an open file descriptor in a reference-counted stream for the sound decoders.
 * CreateFileStream opens an existing file, builds the object with a count of 0 and lets
 * QueryInterface add the first reference, so the caller's last Release runs the destructor that
 * closes the descriptor. Read, Write and Seek map onto read, write and lseek, retrying interrupted
 * calls. Stat converts statx times to FILETIME, and the remaining stream operations report
 * E_NOTIMPL.
 */
#include "Storage/FileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Storage {

using namespace Com;

namespace {

// File times count 100 ns steps from 1601.
FILETIME ToFileTime(std::int64_t seconds, std::int64_t nanoseconds)
{
    // Seconds between 1601 and 1970; for the Unix epoch itself, 0 s and 0 ns give
    // 116444736000000000 ticks.
    constexpr std::uint64_t secondsFrom1601To1970 = 11644473600ull;
    // Sub-100 ns parts are truncated: 1 s and 250 ns add 10000002 ticks to the 1970 base.
    std::uint64_t ticks = (static_cast<std::uint64_t>(seconds) + secondsFrom1601To1970) * 10000000ull +
                          static_cast<std::uint64_t>(nanoseconds) / 100;
    // Low 32 bits first, then the high 32 bits.
    return FILETIME{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
}

} // namespace

CFileStream::~CFileStream()
{
    // A negative descriptor means none is owned.
    if (fd_ >= 0)
        ::close(fd_);
}

HRESULT CFileStream::QueryInterface(const IID& iid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
        // The reference handed out belongs to the caller; in CreateFileStream this takes the count
        // from 0 to 1.
        AddRef();
        *object = static_cast<IStream*>(this);
        return S_OK;
    }
    return E_INVALIDARG;
}

ULONG CFileStream::AddRef()
{
    return ++count_;
}

ULONG CFileStream::Release()
{
    // The count is copied to a local first because the object may be gone by the time it is
    // returned.
    ULONG left = --count_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CFileStream::Read(void* buffer, ULONG size, ULONG* read)
{
    ssize_t got;
    // A signal interrupting the call is retried rather than reported.
    do {
        got = ::read(fd_, buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return S_FALSE;
    // At end of file the call still succeeds, with 0 bytes read.
    if (read)
        *read = static_cast<ULONG>(got);
    return S_OK;
}

HRESULT CFileStream::Write(const void* buffer, ULONG size, ULONG* written)
{
    ssize_t put;
    do {
        put = ::write(fd_, buffer, size);
    } while (put < 0 && errno == EINTR);
    if (put < 0)
        return S_FALSE;
    if (written)
        *written = static_cast<ULONG>(put);
    return S_OK;
}

HRESULT CFileStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition)
{
    int whence;
    switch (origin) {
    case STREAM_SEEK_SET: whence = SEEK_SET; break;
    case STREAM_SEEK_CUR: whence = SEEK_CUR; break;
    case STREAM_SEEK_END: whence = SEEK_END; break;
    default: return E_INVALIDARG;
    }
    // lseek gives -1 on failure, which is the only negative result.
    off_t position = ::lseek(fd_, static_cast<off_t>(move), whence);
    if (position < 0)
        return E_FAIL;
    if (newPosition)
        *newPosition = static_cast<std::uint64_t>(position);
    return S_OK;
}

HRESULT CFileStream::Stat(STATSTG* stat, std::uint32_t flag)
{
    if (!stat || flag != STATFLAG_DEFAULT)
        return E_INVALIDARG;
    if (fd_ < 0)
        return S_FALSE;
    struct statx info;
    // An empty path with AT_EMPTY_PATH queries the descriptor itself.
    if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return S_FALSE;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->size = info.stx_size;
    // Not every file system records a birth time; the change time stands in.
    const struct statx_timestamp& born = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    stat->created = ToFileTime(born.tv_sec, born.tv_nsec);
    stat->accessed = ToFileTime(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
    stat->modified = ToFileTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    return S_OK;
}

HRESULT CFileStream::SetSize(std::uint64_t) { return E_NOTIMPL; }
HRESULT CFileStream::CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) { return E_NOTIMPL; }
HRESULT CFileStream::Commit(std::uint32_t) { return E_NOTIMPL; }
HRESULT CFileStream::Revert() { return E_NOTIMPL; }
HRESULT CFileStream::LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return E_NOTIMPL; }
HRESULT CFileStream::UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return E_NOTIMPL; }
HRESULT CFileStream::Clone(IStream**) { return E_NOTIMPL; }

IStream* CreateFileStream(const std::string& path, unsigned access)
{
    // Write with read gives O_RDWR and write alone O_WRONLY; any other value, 0 included, opens
    // read-only. Without O_CREAT the file must already exist.
    int flags = (access & GenericWrite) ? ((access & GenericRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    IStream* stream = nullptr;
    (new CFileStream(fd))->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream));
    // Null only if the IStream interface were refused, which QueryInterface never does for
    // IID_IStream.
    return stream;
}

} // namespace Storage
