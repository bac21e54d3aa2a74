#pragma once
// The storage over plain files under a root folder.
#include "Storage/PathResolver.h"
#include "Storage/Storage.h"

#include <map>

namespace Storage {

class CStorageImplNoPack final : public CStorage {
public:
    // root ends with "/" and is put in front of every relative path.
    explicit CStorageImplNoPack(std::string root = StorageRoot);

    CReader* OpenReader(const std::string& path) override;
    CWriter* OpenWriter() override;
    CMemoryBlock* ReadFile(const std::string& path) override;
    Com::IStream* OpenStream(const std::string& path) override;
    void Commit(const std::string& path) override;
    void SetObserver(std::shared_ptr<CStorageObserver> observer) override;
    void ReleaseObserver() override;
    void Enumerate(const std::string& pattern, const CStorageCollector& collector) override;

private:
    std::shared_ptr<const CMemoryBlock> FindCached(const std::string& path) const;
    bool Observes(const std::string& path) const { return observer_ && observer_->IsTarget(path); }

    std::string root_;
    CPathResolver resolver_;
    std::string pending_;
    std::shared_ptr<CStorageObserver> observer_;
    // Shared so that a reader over a cached file keeps its bytes without a copy.
    std::map<std::string, std::shared_ptr<const CMemoryBlock>> cache_;
};

// Cache key of a relative path: "/" separators, no repeats, ASCII letters lower-cased.
std::string NormalizeStorageKey(const std::string& path);

} // namespace Storage
