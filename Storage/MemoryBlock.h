#pragma once
// Whole files held in memory.
#include <cstddef>
#include <string>
#include <vector>

namespace Storage {

class CMemoryBlock {
public:
    virtual ~CMemoryBlock() = default;
    virtual std::size_t GetSize() const = 0;
    virtual const unsigned char* GetData() const = 0;
};

// A heap copy of bytes: cached files and the copies handed out of the cache.
class CMemoryBlockImpl final : public CMemoryBlock {
public:
    CMemoryBlockImpl(const void* data, std::size_t size);
    explicit CMemoryBlockImpl(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    std::size_t GetSize() const override { return bytes_.size(); }
    const unsigned char* GetData() const override { return bytes_.data(); }

private:
    std::vector<unsigned char> bytes_;
};

// A whole file mapped read-only. Not found: code 1; empty: code 2; other failures: code 3.
class CMemoryBlockImplNoPack final : public CMemoryBlock {
public:
    // Errors name reportedName (the path as the caller gave it).
    CMemoryBlockImplNoPack(const std::string& fileName, const std::string& reportedName);
    ~CMemoryBlockImplNoPack() override;
    CMemoryBlockImplNoPack(const CMemoryBlockImplNoPack&) = delete;
    CMemoryBlockImplNoPack& operator=(const CMemoryBlockImplNoPack&) = delete;

    std::size_t GetSize() const override { return size_; }
    const unsigned char* GetData() const override { return view_; }

private:
    std::size_t size_ = 0;
    const unsigned char* view_ = nullptr;
};

} // namespace Storage
