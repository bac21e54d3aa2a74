/*
 * Feeds one input, prefixed by the given header, to two X file readers. WalkFile enumerates the
 * top-level objects from memory, and Walk asks each for its data, name and type, then recurses
 * into data children and resolves references, releasing every interface it obtains. The same bytes
 * are then stored in the null device's Files under a new name and loaded as a frame, a D3D
 * animation set and an animation set, each destroyed at once; a thrown long is caught and ignored.
 */
#include "XFileTarget.h"

#include "FuzzSupport.h"

#include "DX8/AnimationSet.h"
#include "DX8/AnimationSetD3D.h"
#include "DX8/Frame.h"
#include "Platform/XFile/XFile.h"

#include <memory>
#include <string>

namespace Fuzz {

namespace {

// Children are walked to a fixed depth: the reader itself bounds nesting, this only bounds the walk.
void Walk(XFile::IDirectXFileData* data, int depth)
{
    std::uint32_t size = 0;
    void* bytes = nullptr;
    // Only the size and pointer are requested; the bytes they point to are not read here.
    data->GetData(nullptr, &size, &bytes);
    std::uint32_t length = 0;
    data->GetName(nullptr, &length);
    const Com::GUID* type = nullptr;
    data->GetType(&type);
    IDirectXFileObject* child = nullptr;
    // An object at depth 64 still has its data, name and type read, but its children are not
    // enumerated.
    while (depth < 64 && Com::Succeeded(data->GetNextObject(&child))) {
        IDirectXFileData* childData = nullptr;
        IDirectXFileDataReference* reference = nullptr;
        if (Com::Succeeded(child->QueryInterface(XFile::IID_IDirectXFileData, reinterpret_cast<void**>(&childData)))) {
            Walk(childData, depth + 1);
            // Each interface obtained from QueryInterface or Resolve is released after use, and
            // the child itself is released on every branch.
            childData->Release();
        } else if (Com::Succeeded(child->QueryInterface(XFile::IID_IDirectXFileDataReference,
                                                        reinterpret_cast<void**>(&reference)))) {
            IDirectXFileData* resolved = nullptr;
            if (Com::Succeeded(reference->Resolve(&resolved)))
                resolved->Release();
            reference->Release();
        }
        child->Release();
    }
}

void WalkFile(const std::string& bytes)
{
    IDirectXFile* file = CNullDevice::Instance().Wrapper().CreateXFileInterface();
    XFile::DXFILELOADMEMORY memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    IDirectXFileEnumObject* enumerator = nullptr;
    if (Com::Succeeded(file->CreateEnumObject(&memory, XFile::DXFILELOAD_FROMMEMORY, &enumerator))) {
        IDirectXFileData* data = nullptr;
        while (Com::Succeeded(enumerator->GetNextDataObject(&data))) {
            Walk(data, 0);
            data->Release();
        }
        enumerator->Release();
    }
    file->Release();
}

} // namespace

void RunXFile(std::string_view header, const std::uint8_t* data, std::size_t size)
{
    std::string bytes(header);
    bytes.append(reinterpret_cast<const char*>(data), size);
    WalkFile(bytes);

    CNullDevice& device = CNullDevice::Instance();
    // The wrapper shares loaded files by name: a fresh name for every input.
    static unsigned serial = 0;
    std::string name = "fuzz" + std::to_string(++serial) + ".x";
    // The stored bytes include the header, the same buffer walked above.
    device.Files[name] = bytes;
    DX8::CDirect3DDevice& wrapper = device.Wrapper();
    try {
        std::unique_ptr<DX8::CFrame>(wrapper.CreateFrame(name.c_str()));
        std::unique_ptr<DX8::CAnimationSetD3D>(wrapper.CreateAnimationSetD3D(name.c_str()));
        std::unique_ptr<DX8::CAnimationSet>(wrapper.CreateAnimationSet(name.c_str(), 30));
    } catch (long) {
        // The wrapper reports a damaged file through the handler or as the failed result code.
    }
    device.Files.erase(name);
}

} // namespace Fuzz
