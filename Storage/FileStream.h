#pragma once
// A stream over an open file, for the sound decoders. It counts its own
// references and closes the file and deletes itself on the last Release.
#include "Platform/COM/Com.h"

#include <string>

namespace Storage {

class CFileStream final : public Com::IStream {
public:
    // Takes ownership of the descriptor. The count starts at 0.
    explicit CFileStream(int fd) : fd_(fd) {}

    Com::HRESULT QueryInterface(const Com::IID& iid, void** object) override;
    Com::ULONG AddRef() override;
    Com::ULONG Release() override;
    Com::HRESULT Read(void* buffer, Com::ULONG size, Com::ULONG* read) override;
    Com::HRESULT Write(const void* buffer, Com::ULONG size, Com::ULONG* written) override;
    Com::HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override;
    Com::HRESULT SetSize(std::uint64_t size) override;
    Com::HRESULT CopyTo(Com::IStream* target, std::uint64_t size, std::uint64_t* read, std::uint64_t* written) override;
    Com::HRESULT Commit(std::uint32_t flags) override;
    Com::HRESULT Revert() override;
    Com::HRESULT LockRegion(std::uint64_t offset, std::uint64_t size, std::uint32_t type) override;
    Com::HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t size, std::uint32_t type) override;
    Com::HRESULT Stat(Com::STATSTG* stat, std::uint32_t flag) override;
    Com::HRESULT Clone(Com::IStream** copy) override;

private:
    ~CFileStream();

    int fd_;
    Com::ULONG count_ = 0;
};

enum FileAccess : unsigned { GenericRead = 0x80000000u, GenericWrite = 0x40000000u };

// Opens an existing file for the given access; a stream with one reference, or
// null with errno telling why.
Com::IStream* CreateFileStream(const std::string& path, unsigned access);

} // namespace Storage
