#pragma once
// The one way to the data tree. Every path is relative to the storage root
// ("data/" in the current directory), may use "\" or "/", and matches file and
// folder names without regard to ASCII case.
#include "Storage/MemoryBlock.h"
#include "Storage/Reader.h"
#include "Storage/StorageException.h"
#include "Storage/Writer.h"

#include "Platform/COM/Com.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Storage {

// The largest file of each kind the storage takes, far above any of the game's own: a damaged
// file beyond it is refused as a file that cannot be opened before anything is read into
// memory. Text is read by the token reader or whole by the enumeration; models, pictures and
// rule files are read whole; music and sounds are decoded from a stream as they play.
constexpr std::uint64_t MaxTextFileSize = std::uint64_t{64} << 20;
constexpr std::uint64_t MaxWholeFileSize = std::uint64_t{256} << 20;
constexpr std::uint64_t MaxStreamFileSize = std::uint64_t{1} << 30;

// Told about files the storage opens. Nothing in the game installs one.
class CStorageObserver {
public:
    virtual ~CStorageObserver() = default;
    virtual bool IsTarget(const std::string& path) = 0;
    virtual void OnReadText(const std::string& path, const CMemoryBlock& block) = 0;
    virtual void OnReadFile(const std::string& path, const CMemoryBlock& block) = 0;
    virtual void OnOpenStream(const std::string& path, Com::IStream* stream) = 0;
};

// Receives each enumerated file once: its lower-case path relative to the root
// and its whole content, which stays owned by the storage.
using CStorageCollector = std::function<void(const std::string& name, const CMemoryBlock& block)>;

class CStorage {
public:
    virtual ~CStorage() = default;
    // A new reader the caller deletes.
    virtual CReader* OpenReader(const std::string& path) = 0;
    // A new writer the caller deletes; its text waits in the storage until Commit.
    virtual CWriter* OpenWriter() = 0;
    // The whole file as a new block the caller deletes.
    virtual CMemoryBlock* ReadFile(const std::string& path) = 0;
    // A stream with one reference the caller releases.
    virtual Com::IStream* OpenStream(const std::string& path) = 0;
    // Writes the pending text of every writer to path and empties it.
    virtual void Commit(const std::string& path) = 0;
    virtual void SetObserver(std::shared_ptr<CStorageObserver> observer) = 0;
    virtual void ReleaseObserver() = 0;
    // Reads each file matching the pattern ("*" and "?" in its last part) into the
    // cache; later reads of those files are served from the cache.
    virtual void Enumerate(const std::string& pattern, const CStorageCollector& collector) = 0;
};

constexpr const char* StorageRoot = "data/";

// The process-wide storage over StorageRoot, made on first use.
CStorage& GetStorage();
// Puts another storage in its place (tests point it at a fixture tree); returns the old one.
std::unique_ptr<CStorage> ReplaceStorage(std::unique_ptr<CStorage> storage);

} // namespace Storage
