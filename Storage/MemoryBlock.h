#pragma once
// Whole files held in memory.
#include <cstddef>
#include <memory>
#include <string>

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
    // Takes the first size bytes of a buffer filled by the caller.
    CMemoryBlockImpl(std::unique_ptr<unsigned char[]> bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size)
    {
    }
    std::size_t GetSize() const override { return size_; }
    const unsigned char* GetData() const override { return bytes_.get(); }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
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
