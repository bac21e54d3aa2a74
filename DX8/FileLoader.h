#pragma once
// How the device wrapper reads the files of the data tree: through a loader the game data
// layer supplies.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace DX8 {

// A whole file's bytes (a copy the record owns); empty when the file could not be had.
class CFileData {
public:
    CFileData() = default;
    CFileData(const void* bytes, std::size_t size)
        : m_bytes(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size)
    {
    }

    const std::uint8_t* GetData() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    bool IsEmpty() const { return m_bytes.empty(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

class CFileLoader {
public:
    virtual ~CFileLoader() = default;
    virtual CFileData LoadFile(const char* name) = 0;
    // An image file (a bitmap of the data tree).
    virtual CFileData LoadImage(const char* name) = 0;
};

} // namespace DX8
