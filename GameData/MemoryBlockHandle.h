#pragma once
// A counted handle to a whole file in memory, shared by whoever holds a copy.
#include "Storage/MemoryBlock.h"

#include <memory>
#include <string>

namespace GameData {

class CMemoryBlockHandle {
public:
    CMemoryBlockHandle() = default;
    explicit CMemoryBlockHandle(Storage::CMemoryBlock* block) : block_(block) {}

    // The whole file through the storage; a failure is a data exception naming the relative path.
    static CMemoryBlockHandle ReadFile(const std::string& path);

    bool IsNull() const { return !block_; }
    std::size_t GetSize() const { return block_ ? block_->GetSize() : 0; }
    const unsigned char* GetData() const { return block_ ? block_->GetData() : nullptr; }

private:
    std::shared_ptr<Storage::CMemoryBlock> block_;
};

} // namespace GameData
