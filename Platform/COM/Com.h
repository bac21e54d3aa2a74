/*
 * Result codes with their success test, interface identities compared field by field, and the
 * IUnknown, ISequentialStream and IStream interfaces that objects implement and that callers
 * release.
 */
#pragma once
// The component object model as the game meets it: result codes, interface
// identities, reference-counted interfaces and streams.
#include <cstdint>

namespace Com {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT S_OK = 0;
// S_FALSE is positive, so Succeeded counts it as success; a caller that needs a full result
// compares with S_OK.
constexpr HRESULT S_FALSE = 1;
// Each error code has the top bit set, so the cast makes it negative and Failed true for it.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

struct GUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
    // Defaulted equality compares all four fields, the eight-byte array element by element; this
    // is how a requested identity is matched.
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;

constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ISequentialStream{0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
constexpr IID IID_IStream{0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // The destructor is protected and not virtual: no caller can delete through the interface, and
    // an object's life ends only through its own Release.
    ~IUnknown() = default;
};

class ISequentialStream : public IUnknown {
public:
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

enum StreamSeek : std::uint32_t { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum StatFlag : std::uint32_t { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
enum StorageType : std::uint32_t { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3 };

// 100-nanosecond intervals since 1601, as the file times of the original.
struct FILETIME {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

struct STATSTG {
    // Null by default; STATFLAG_NONAME asks a stream to leave it unfilled.
    char* name = nullptr;
    std::uint32_t type = 0;
    std::uint64_t size = 0;
    FILETIME modified;
    FILETIME created;
    FILETIME accessed;
    std::uint32_t mode = 0;
    std::uint32_t locksSupported = 0;
    GUID clsid{};
    std::uint32_t stateBits = 0;
    std::uint32_t reserved = 0;
};

class IStream : public ISequentialStream {
public:
    // Moves relative to one of the StreamSeek origins and reports the new position through
    // newPosition when that is not null.
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream* target, std::uint64_t size, std::uint64_t* read, std::uint64_t* written) = 0;
    virtual HRESULT Commit(std::uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t size, std::uint32_t type) = 0;
    virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t size, std::uint32_t type) = 0;
    virtual HRESULT Stat(STATSTG* stat, std::uint32_t flag) = 0;
    virtual HRESULT Clone(IStream** copy) = 0;

protected:
    ~IStream() = default;
};

// A read-write stream over a growing memory block, with one reference.
HRESULT CreateStreamOnHGlobal(IStream** stream);

} // namespace Com
