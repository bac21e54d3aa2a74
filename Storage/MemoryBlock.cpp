/*
 * Builds the two memory blocks: a heap copy of given bytes, and a read-only private mapping of a
 * whole regular file. The mapping constructor opens, checks and maps the file, closing the
 * descriptor before each throw so none leaks; the destructor unmaps.
 */
#include "Storage/MemoryBlock.h"

#include "Storage/Storage.h"
#include "Storage/StorageException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Storage {

// Left uninitialised: every byte is written at once.
CMemoryBlockImpl::CMemoryBlockImpl(const void* data, std::size_t size)
    : bytes_(new unsigned char[size]), size_(size)
{
    // Skipping memcpy for 0 bytes keeps a possibly null source pointer out of it.
    if (size)
        std::memcpy(bytes_.get(), data, size);
}

CMemoryBlockImplNoPack::CMemoryBlockImplNoPack(const std::string& fileName, const std::string& reportedName)
{
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowOpenFailure(errno, reportedName);
    struct stat info;
    // A directory or device is refused like any other failure to open.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        ThrowStorageException(CStorageException::CannotOpen, reportedName);
    }
    // mmap refuses a length of 0, and an empty file is its own error.
    if (info.st_size == 0) {
        ::close(fd);
        ThrowStorageException(CStorageException::EmptyFile, reportedName);
    }
    // Its readers copy or decode what it maps.
    if (static_cast<std::uint64_t>(info.st_size) > MaxWholeFileSize) {
        ::close(fd);
        ThrowStorageException(CStorageException::CannotOpen, reportedName);
    }
    // The mapping outlives the descriptor, so the descriptor is closed right after mmap, whether
    // or not it succeeded.
    void* view = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED)
        ThrowStorageException(CStorageException::CannotOpen, reportedName);
    view_ = static_cast<const unsigned char*>(view);
    size_ = static_cast<std::size_t>(info.st_size);
}

CMemoryBlockImplNoPack::~CMemoryBlockImplNoPack()
{
    ::munmap(const_cast<unsigned char*>(view_), size_);
}

} // namespace Storage
