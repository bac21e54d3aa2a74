/*
 * Implements the device wrapper. The constructor takes a reference on the Direct3D object and the
 * device, and caches the caps and the back-buffer description. The buffer factories turn a thrown
 * long into a report to the exception handler and a null result. The shared lists map file names
 * to listed objects, found by name and released by id. SetCamera keeps the view transform and
 * billboard matrix in step, and BeginScene restarts the statistics the buffers add to.
 */
#include "DX8/Direct3DDevice.h"

#include "DX8/VertexBuffer.h"

#include <strings.h>

#include <cmath>
#include <cstring>

namespace DX8 {

CDirect3DDevice::CDirect3DDevice(IDirect3D8* direct3d, IDirect3DDevice8* device, CExceptionHandler* handler)
    : m_direct3d(direct3d), m_device(device), m_handler(handler)
{
    // Both references are given back in the destructor, device first.
    m_direct3d->AddRef();
    m_device->AddRef();
    m_device->GetDeviceCaps(&m_caps);
    IDirect3DSurface8* backBuffer = nullptr;
    // If the back buffer cannot be had, m_backBuffer keeps its zero initial value, so the width
    // and height getters return 0.
    if (Com::Succeeded(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        backBuffer->GetDesc(&m_backBuffer);
        backBuffer->Release();
    }
    // The billboard stays an identity until the first SetCamera.
    D3DXMatrixIdentity(&m_billboard);
}

// Objects still listed belong to copies someone kept; only the lists themselves go.
CDirect3DDevice::~CDirect3DDevice()
{
    m_device->Release();
    m_direct3d->Release();
}

CIndexedVertexBuffer* CDirect3DDevice::CreateIndexedVertexBuffer(D3DPRIMITIVETYPE type, std::uint32_t fvf,
                                                                 const void* vertices, std::uint32_t byteCount,
                                                                 const std::uint16_t* indices, std::uint32_t indexCount,
                                                                 bool dynamic)
{
    // Only a thrown long is caught and reported; any other exception passes to the caller.
    try {
        return new CIndexedVertexBuffer(this, type, fvf, vertices, byteCount, indices, indexCount, dynamic, &m_statistics);
    } catch (long code) {
        m_handler->OnError(static_cast<Com::HRESULT>(code), "IndexedVertexBuffer");
        return nullptr;
    }
}

CVertexBufferUP<D3DTLVERTEX>* CDirect3DDevice::CreateVertexBufferUP(D3DPRIMITIVETYPE type, std::uint32_t vertexCount)
{
    return new CVertexBufferUP<D3DTLVERTEX>(this, type, vertexCount, &m_statistics);
}

CD3DObject* CDirect3DDevice::FindShared(SharedList list, const char* fileName) const
{
    // The length is taken once, so entries whose stored length differs are passed over without
    // calling strcasecmp.
    const std::size_t length = std::strlen(fileName);
    for (const SharedEntry& entry : m_lists[static_cast<int>(list)])
        if (entry.length == length && strcasecmp(entry.fileName.c_str(), fileName) == 0)
            return entry.object;
    return nullptr;
}

void CDirect3DDevice::AddShared(SharedList list, const char* fileName, CD3DObject* object)
{
    List(list).push_back({fileName, object, std::strlen(fileName)});
}

void CDirect3DDevice::ReleaseObject(CD3DObject* object)
{
    for (std::vector<SharedEntry>& list : m_lists) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            // The match is by id, not by pointer: the caller is a copy carrying the listed
            // object's id.
            if (it->object->GetId() != object->GetId())
                continue;
            // Out of the list first: the listed object's destructor may come back here.
            CD3DObject* listed = it->object;
            list.erase(it);
            delete listed;
            // The break is needed because erase invalidated the iterator; the outer loop still
            // goes on through the other lists.
            break;
        }
    }
}

CFileData CDirect3DDevice::LoadFile(const char* name) { return m_loader ? m_loader->LoadFile(name) : CFileData(); }

CFileData CDirect3DDevice::LoadImageFile(const char* name)
{
    return m_loader ? m_loader->LoadImage(name) : CFileData();
}

void CDirect3DDevice::SetCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up)
{
    m_eye = eye;
    m_at = at;
    m_up = up;
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    m_device->SetTransform(D3DTS_VIEW, &view);
    float dx = at.x - eye.x;
    // The billboard turns about Y by 90° minus the view direction's angle in the XZ plane. For eye
    // (0,0,0) and at (1,0,1): dx=1, atan2(1,1)≈0.785, angle≈0.785. When dx is 0 the angle is 0
    // whichever way z points.
    float angle = dx == 0.0f ? 0.0f : 1.5707964f - std::atan2(at.z - eye.z, dx);
    D3DXMatrixRotationY(&m_billboard, angle);
}

HRESULT CDirect3DDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DXMATRIX& matrix)
{
    return m_device->SetTransform(type, &matrix);
}

HRESULT CDirect3DDevice::BeginScene()
{
    m_statistics = DrawStatistics{};
    return m_device->BeginScene();
}

} // namespace DX8
