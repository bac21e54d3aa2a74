// The device wrapper's factories of X-file objects: frame trees, meshes, animation sets and
// the file interface they read through.
#include "DX8/AnimationSet.h"
#include "DX8/AnimationSetD3D.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "DX8/Mesh.h"
#include "DX8/XFileAccess.h"

namespace DX8 {

CFrame* CDirect3DDevice::CreateFrame(const char* fileName)
{
    // The lambda builds a new frame from the file name and the id CreateShared passes to it.
    return CreateShared<CFrame>(SharedList::Frames, fileName, [&](int id) { return new CFrame(this, fileName, id); });
}

CAnimationSetD3D* CDirect3DDevice::CreateAnimationSetD3D(const char* fileName)
{
    // Built the same way as frames, but through the list of animation sets.
    return CreateShared<CAnimationSetD3D>(SharedList::AnimationSets, fileName,
                                          [&](int id) { return new CAnimationSetD3D(this, fileName, id); });
}

CAnimationSet* CDirect3DDevice::CreateAnimationSet(const char* fileName, int framesPerSecond)
{
    // A result thrown as a long is reported to the handler with the file name, and null is
    // returned. Exceptions of any other type pass on.
    try {
        return new CAnimationSet(this, fileName, framesPerSecond);
    } catch (long code) {
        m_handler->OnError(static_cast<Com::HRESULT>(code), fileName);
        return nullptr;
    }
}

CMesh* CDirect3DDevice::CreateMesh(XFile::IDirectXFileData* data)
{
    try {
        // The data pointer is dereferenced, so it must not be null. Failures are reported under
        // the label "Mesh".
        return new CMesh(this, *data);
    } catch (long code) {
        m_handler->OnError(static_cast<Com::HRESULT>(code), "Mesh");
        return nullptr;
    }
}

XFile::IDirectXFile* CDirect3DDevice::CreateXFileInterface()
{
    XFilePtr<XFile::IDirectXFile> file;
    ThrowIfFailed(XFile::DirectXFileCreate(file.Out()));
    // Both the standard and the skin templates are registered, so meshes and skinning data in the
    // files can be parsed. Any failing result is thrown.
    ThrowIfFailed(file->RegisterTemplates(XFile::StandardTemplates.data(),
                                          static_cast<std::uint32_t>(XFile::StandardTemplates.size())));
    ThrowIfFailed(file->RegisterTemplates(XFile::SkinTemplates.data(), static_cast<std::uint32_t>(XFile::SkinTemplates.size())));
    // Detach hands the interface to the caller, who must release it.
    return file.Detach();
}

} // namespace DX8
