#pragma once
// A stream over bytes that the test owns: it counts references instead of deleting itself,
// so a test can see that a stream was released exactly once.
#include "Platform/COM/Com.h"

#include <string>

class TestStream final : public Com::IStream {
public:
    explicit TestStream(std::string bytes) : bytes_(std::move(bytes)) {}

    // References held; starts at 1 for the one handed out.
    int References() const { return references_; }
    // Releases below zero: a stream released once too often.
    int OverReleases() const { return overReleases_; }
    std::uint64_t Position() const { return position_; }

    Com::HRESULT QueryInterface(const Com::IID&, void**) override { return Com::E_NOINTERFACE; }
    Com::ULONG AddRef() override { return static_cast<Com::ULONG>(++references_); }
    Com::ULONG Release() override
    {
        if (references_ == 0) {
            ++overReleases_;
            return 0;
        }
        return static_cast<Com::ULONG>(--references_);
    }
    Com::HRESULT Read(void* buffer, Com::ULONG size, Com::ULONG* read) override;
    Com::HRESULT Write(const void*, Com::ULONG, Com::ULONG*) override { return Com::E_NOTIMPL; }
    Com::HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override;
    Com::HRESULT SetSize(std::uint64_t) override { return Com::E_NOTIMPL; }
    Com::HRESULT CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) override { return Com::E_NOTIMPL; }
    Com::HRESULT Commit(std::uint32_t) override { return Com::E_NOTIMPL; }
    Com::HRESULT Revert() override { return Com::E_NOTIMPL; }
    Com::HRESULT LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return Com::E_NOTIMPL; }
    Com::HRESULT UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return Com::E_NOTIMPL; }
    Com::HRESULT Stat(Com::STATSTG*, std::uint32_t) override { return Com::E_NOTIMPL; }
    Com::HRESULT Clone(IStream**) override { return Com::E_NOTIMPL; }

private:
    std::string bytes_;
    std::uint64_t position_ = 0;
    int references_ = 1;
    int overReleases_ = 0;
};
