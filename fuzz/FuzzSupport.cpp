/*
 * Sets up the state the fuzz targets share, each object built once on the first call to its
 * Instance. CDataTree copies every .txt file under the source tree's data folder into a new
 * temporary folder, keeps each file's original bytes, and makes that folder the storage root. Put
 * can then overwrite a file for one input, and Restore puts back the original bytes or removes a
 * file that had none. CNullDevice wraps a null Direct3D device and serves files by name from its
 * Files map, which targets fill before loading and empty afterwards.
 */
#include "FuzzSupport.h"

#include "Platform/D3D8/D3D8.h"
#include "Storage/Storage.h"
#include "Storage/StorageImplNoPack.h"
#include "support/WindowedDevice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Fuzz {

namespace {

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The empty iterator is end-of-stream, so a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const fs::path& path, const char* data, std::size_t size)
{
    // Truncating means a shorter input leaves no tail of the earlier content behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

} // namespace

CDataTree& CDataTree::Instance()
{
    static CDataTree tree;
    return tree;
}

CDataTree::CDataTree()
{
    // A memory file system keeps the writes of every run cheap.
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "pavek-fuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place inside pattern's buffer, so pattern then names the
    // folder it made.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    root_ = pattern + "/";
    fs::path source = fs::path(PAVEK_SOURCE_DIR) / "data";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".txt")
            continue;
        std::string relative = fs::relative(entry.path(), source).generic_string();
        fs::create_directories((fs::path(root_) / relative).parent_path());
        // Keys are forward-slash paths relative to data/, the same form Put and Restore take.
        shipped_[relative] = ReadWhole(entry.path());
        Restore(relative);
    }
    Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(root_));
    // The folder goes with the process, however it ends.
    static std::string removeAtExit = root_;
    // atexit takes a capture-less function, so the path is held in a static the lambda reads.
    std::atexit([] { fs::remove_all(removeAtExit); });
}

void CDataTree::LinkAssets()
{
    fs::path source = fs::path(PAVEK_SOURCE_DIR) / "data";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        fs::path link = fs::path(root_) / fs::relative(entry.path(), source);
        // symlink_status counts an existing link even if it dangles, so a repeated call skips
        // links already made.
        if (!entry.is_regular_file() || entry.path().extension() == ".txt" || fs::exists(fs::symlink_status(link)))
            continue;
        fs::create_directories(link.parent_path());
        fs::create_symlink(entry.path(), link);
    }
}

void CDataTree::Put(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    WriteWhole(fs::path(root_) / path, reinterpret_cast<const char*>(data), size);
}

void CDataTree::Restore(const std::string& path)
{
    auto found = shipped_.find(path);
    if (found == shipped_.end()) {
        // A path with no original bytes was created by Put, so restoring it means removing it.
        fs::remove(fs::path(root_) / path);
        return;
    }
    WriteWhole(fs::path(root_) / path, found->second.data(), found->second.size());
}

CNullDevice& CNullDevice::Instance()
{
    static CNullDevice device;
    return device;
}

CNullDevice::CNullDevice()
{
    IDirect3D8* direct3d = D3D8::CreateNullDirect3D();
    IDirect3DDevice8* device = CreateWindowedDevice(direct3d);
    wrapper_ = new DX8::CDirect3DDevice(direct3d, device, this);
    wrapper_->SetFileLoader(this);
    device->Release();
    direct3d->Release();
}

DX8::CFileData CNullDevice::LoadFile(const char* name)
{
    auto found = Files.find(name);
    // An unknown name gives an empty CFileData rather than an error.
    return found == Files.end() ? DX8::CFileData() : DX8::CFileData(found->second.data(), found->second.size());
}

DX8::CFileData CNullDevice::LoadImage(const char* name) { return LoadFile(name); }

} // namespace Fuzz
