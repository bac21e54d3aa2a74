/*
 * Serves the storage over plain files: each relative path is joined to the root for error messages
 * and resolved through the path resolver to its name on disk. Enumerate reads matching files whole
 * into a cache keyed by the normalized path. OpenReader and ReadFile look in that cache before the
 * disk, while OpenStream always goes to the disk. Writers append to the shared pending text, which
 * Commit takes out and writes through a temporary file renamed over the target.
 */
#include "Storage/StorageImplNoPack.h"

#include "Storage/FileStream.h"
#include "Storage/ReaderImplNoPack.h"

#include "Platform/Win32/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace Storage {

namespace {

// Wildcards "*" and "?" over code page 932 characters; ASCII letters match either case.
bool MatchesPattern(std::string_view pattern, std::string_view name)
{
    // Recursive match in which an exhausted pattern matches only an exhausted name. For "a*.txt"
    // against "A1.TXT", "a" matches "A" without regard to case, then "*" tries "1.TXT" and fails,
    // then tries ".TXT" and succeeds.
    if (pattern.empty())
        return name.empty();
    if (pattern[0] == '*') {
        // Each split point lies on a character boundary, so "*" never cuts a multi-byte character,
        // and the empty rest is tried before the bound check ends the loop.
        for (std::size_t pos = 0;; pos += Win32::Cp932CharLength(name, pos)) {
            if (MatchesPattern(pattern.substr(1), name.substr(pos)))
                return true;
            if (pos >= name.size())
                return false;
        }
    }
    if (name.empty())
        return false;
    std::size_t nameLength = Win32::Cp932CharLength(name, 0);
    if (pattern[0] == '?')
        return MatchesPattern(pattern.substr(1), name.substr(nameLength));
    std::size_t patternLength = Win32::Cp932CharLength(pattern, 0);
    if (!Win32::Cp932EqualNoCase(pattern.substr(0, patternLength), name.substr(0, nameLength)))
        return false;
    return MatchesPattern(pattern.substr(patternLength), name.substr(nameLength));
}

std::shared_ptr<CMemoryBlockImpl> ReadWholeFile(const std::string& fileName, const std::string& reportedName)
{
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowOpenFailure(errno, reportedName);
    struct stat info;
    // A failed fstat or a size of zero leaves expected at 0, and the loop below still reads
    // whatever the file holds.
    std::size_t expected = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    if (expected > MaxTextFileSize) {
        ::close(fd);
        ThrowStorageException(CStorageException::CannotOpen, reportedName);
    }
    // Read straight into the block, left uninitialised since the reads fill it; one
    // byte more than the size shows whether the file grew.
    std::size_t capacity = expected + 1;
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    std::size_t used = 0;
    for (;;) {
        // Example: a 10-byte file gets capacity 11, so one read returns 10 and the next asks for 1
        // byte and gets 0, and the buffer never grows. Had the file grown to 11 bytes, the full
        // buffer would double to 22.
        if (used == capacity) {
            // A file that grows while it is read is held to the same bound.
            if (used > MaxTextFileSize) {
                ::close(fd);
                ThrowStorageException(CStorageException::CannotOpen, reportedName);
            }
            auto larger = std::make_unique_for_overwrite<unsigned char[]>(capacity * 2);
            std::memcpy(larger.get(), bytes.get(), used);
            bytes = std::move(larger);
            capacity *= 2;
        }
        ssize_t got = ::read(fd, bytes.get() + used, capacity - used);
        // An interrupted read is retried; on any other error the descriptor is closed before the
        // throw, as it is before every throw in this function.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            ThrowStorageException(CStorageException::ReadFailure, reportedName);
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return std::make_shared<CMemoryBlockImpl>(std::move(bytes), used);
}

// Loops because write may take only part of the text; an interrupted call is retried, and an error
// or a write of nothing returns false.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::unique_ptr<CStorage>& Instance()
{
    static std::unique_ptr<CStorage> storage;
    return storage;
}

} // namespace

std::string NormalizeStorageKey(const std::string& path)
{
    return Win32::Cp932ToLower(CleanPath(path));
}

CStorage& GetStorage()
{
    std::unique_ptr<CStorage>& storage = Instance();
    if (!storage)
        storage = std::make_unique<CStorageImplNoPack>();
    return *storage;
}

std::unique_ptr<CStorage> ReplaceStorage(std::unique_ptr<CStorage> storage)
{
    // The old storage comes back through the swapped parameter and is null if none was made yet;
    // references taken earlier from GetStorage still refer to it.
    std::swap(Instance(), storage);
    return storage;
}

CStorageImplNoPack::CStorageImplNoPack(std::string root) : root_(std::move(root)), resolver_(root_) {}

std::shared_ptr<const CMemoryBlock> CStorageImplNoPack::FindCached(const std::string& path) const
{
    // Keyed like the cache, so spellings of a path that differ only in case or separators find the
    // same entry.
    auto found = cache_.find(NormalizeStorageKey(path));
    return found == cache_.end() ? nullptr : found->second;
}

CReader* CStorageImplNoPack::OpenReader(const std::string& path)
{
    std::string fullName = root_ + path;
    // A cached file is read from memory and shares the block; Enumerate already held it to the
    // size bound when it read it.
    if (std::shared_ptr<const CMemoryBlock> cached = FindCached(path))
        return new CReaderImplNoPack(std::move(cached), fullName);
    std::string resolved = resolver_.Resolve(path);
    // The observer gets its own block, loaded from the resolved file before the reader's
    // descriptor is opened.
    if (Observes(path)) {
        CMemoryBlockImplNoPack block(resolved, fullName);
        observer_->OnReadText(path, block);
    }
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowOpenFailure(errno, fullName);
    struct stat info;
    // When fstat fails the size check is skipped and the reader is made anyway; on success the
    // reader owns fd.
    if (::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > MaxTextFileSize) {
        ::close(fd);
        ThrowStorageException(CStorageException::CannotOpen, fullName);
    }
    return new CReaderImplNoPack(fd, fullName);
}

CWriter* CStorageImplNoPack::OpenWriter()
{
    return new CWriterImplNoPack(pending_);
}

CMemoryBlock* CStorageImplNoPack::ReadFile(const std::string& path)
{
    std::string fullName = root_ + path;
    if (std::shared_ptr<const CMemoryBlock> cached = FindCached(path)) {
        // An empty file is an error however it is reached.
        if (cached->GetSize() == 0)
            ThrowStorageException(CStorageException::EmptyFile, fullName);
        return new CMemoryBlockImpl(cached->GetData(), cached->GetSize());
    }
    auto block = std::make_unique<CMemoryBlockImplNoPack>(resolver_.Resolve(path), fullName);
    if (Observes(path))
        observer_->OnReadFile(path, *block);
    return block.release();
}

Com::IStream* CStorageImplNoPack::OpenStream(const std::string& path)
{
    std::string fullName = root_ + path;
    std::string resolved = resolver_.Resolve(path);
    struct stat info;
    if (::stat(resolved.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) > MaxStreamFileSize)
        ThrowStorageException(CStorageException::CannotOpen, fullName);
    Com::IStream* stream = CreateFileStream(resolved, GenericRead);
    // Only ENOENT counts as not found here; every other errno, ENOTDIR included, is reported as
    // cannot open.
    if (!stream)
        ThrowStorageException(errno == ENOENT ? CStorageException::NotFound : CStorageException::CannotOpen, fullName);
    if (Observes(path))
        observer_->OnOpenStream(path, stream);
    return stream;
}

// The text goes to a temporary file that replaces the old one only once it is
// whole, so a failed write leaves the previous content in place.
void CStorageImplNoPack::Commit(const std::string& path)
{
    // Taken out first: a failed commit must not leave its text in front of the next one.
    std::string text;
    text.swap(pending_);

    std::string fullName = root_ + path;
    std::string target = resolver_.Resolve(path);
    std::size_t slash = target.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::error_code error;
        std::filesystem::create_directories(target.substr(0, slash), error);
        resolver_.Forget();
        if (error)
            ThrowOpenFailure(error.value(), fullName);
    }
    struct stat info;
    // An existing non-empty target is still in place after any failure below, because only the
    // final rename replaces it, and the error code says so.
    bool hasBackup = ::stat(target.c_str(), &info) == 0 && info.st_size > 0;
    int failure = hasBackup ? CStorageException::WriteFailureRestored : CStorageException::WriteFailure;

    std::string temporary = target + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        ThrowOpenFailure(errno, fullName);
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        ThrowStorageException(failure, fullName);
    }
    resolver_.Forget();
}

void CStorageImplNoPack::SetObserver(std::shared_ptr<CStorageObserver> observer)
{
    observer_ = std::move(observer);
}

void CStorageImplNoPack::ReleaseObserver()
{
    observer_.reset();
}

void CStorageImplNoPack::Enumerate(const std::string& pattern, const CStorageCollector& collector)
{
    std::string clean = CleanPath(pattern);
    std::size_t slash = clean.rfind('/');
    std::string folder = slash == std::string::npos ? "" : clean.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? clean : clean.substr(slash + 1);
    std::string directory = folder.empty() ? root_ : resolver_.Resolve(folder);

    std::vector<std::string> names;
    std::error_code error;
    // Errors go to the error code and are not thrown: a missing folder yields no names, and an
    // error partway stops the listing with the names found so far.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && MatchesPattern(namePattern, it->path().filename().string()))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        std::string relative = NormalizeStorageKey(folder + name);
        // Files already cached are skipped, so the collector never sees a file twice across calls.
        if (cache_.count(relative))
            continue;
        std::string onDisk = directory + (directory.empty() || directory.back() == '/' ? "" : "/") + name;
        std::shared_ptr<CMemoryBlockImpl> block = ReadWholeFile(onDisk, root_ + folder + name);
        collector(relative, *block);
        // The file is cached only after the collector returns, so a collector that throws leaves
        // it uncached and the next call reads it again.
        cache_.emplace(relative, std::move(block));
    }
}

} // namespace Storage
