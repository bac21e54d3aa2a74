#pragma once
// What the fuzz targets share: a writable copy of the game's text data as the storage root,
// and the null device wrapper that the model and picture readers load through.
#include "DX8/Direct3DDevice.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Fuzz {

// The text files of data/ under a fresh temporary folder, made the storage root for the
// whole process on first use.
class CDataTree {
public:
    static CDataTree& Instance();
    // Replaces a file (path under data/) with the bytes; Restore puts the shipped one back.
    void Put(const std::string& path, const std::uint8_t* data, std::size_t size);
    void Restore(const std::string& path);
    // Links the other files of data/ (models, pictures, sounds) into the tree, for targets
    // that build what the game builds from them; nothing writes them.
    void LinkAssets();
    const std::string& Root() const { return root_; }

private:
    CDataTree();
    std::string root_;
    std::map<std::string, std::string> shipped_;
};

// The device wrapper over a null device; files asked for by name come from Files.
class CNullDevice final : public DX8::CExceptionHandler, public DX8::CFileLoader {
public:
    static CNullDevice& Instance();
    DX8::CDirect3DDevice& Wrapper() { return *wrapper_; }
    void OnError(Com::HRESULT, const char*) override {}
    DX8::CFileData LoadFile(const char* name) override;
    DX8::CFileData LoadImage(const char* name) override;
    std::map<std::string, std::string> Files;

private:
    CNullDevice();
    DX8::CDirect3DDevice* wrapper_ = nullptr;
};

} // namespace Fuzz
