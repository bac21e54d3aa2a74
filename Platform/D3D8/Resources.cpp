/*
 * Implements the resources declared alongside. Each one holds a reference on its device and tells
 * the device when it is created and destroyed. Each keeps its contents in system-memory vectors
 * and passes every change to the device's OpenGL renderer when the device has one. Texture levels
 * are sized at construction, locked whole, and uploaded one level at a time on unlock. Surfaces
 * either own their bytes, describe the back buffer (which cannot be locked), or forward to one
 * texture level. Vertex and index buffers share CBufferData, which checks lock ranges and records
 * the locked range and discard flag for the renderer's upload at unlock.
 */
#include "Platform/D3D8/Resources.h"

#include "Platform/D3D8/Device.h"
#include "Platform/D3D8/GLRenderer.h"

#include <algorithm>

namespace D3D8 {

std::uint32_t FormatBytes(D3DFORMAT format)
{
    // Packed sizes with no row padding: a 16-bit format such as D3DFMT_R5G6B5 gives 2, so a
    // 64-texel row is 128 bytes. A 0 makes the callers below size that resource's bytes as empty.
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2: return 2;
    case D3DFMT_A8:
    case D3DFMT_R3G3B2: return 1;
    default: return 0;
    }
}

template <class Interface>
CDeviceChild<Interface>::CDeviceChild(CDevice* device, D3DPOOL pool) : device_(device), pool_(pool)
{
    // The reference keeps the device alive for as long as any child exists; GetDevice and the
    // destructor rely on it.
    device_->AddRef();
    device_->OnResourceCreated(pool_);
}

template <class Interface>
CDeviceChild<Interface>::~CDeviceChild()
{
    // The device is told first and released after, so it is still alive while it handles the
    // notice.
    device_->OnResourceDestroyed(static_cast<Com::IUnknown*>(this), pool_);
    device_->Release();
}

template <class Interface>
HRESULT CDeviceChild<Interface>::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    // As with COM, the caller receives its own reference and must release it.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

// The template members are defined in this file, so every interface used elsewhere has to be
// instantiated here.
template class CDeviceChild<IDirect3DTexture8>;
template class CDeviceChild<IDirect3DSurface8>;
template class CDeviceChild<IDirect3DVertexBuffer8>;
template class CDeviceChild<IDirect3DIndexBuffer8>;

CTexture::CTexture(CDevice* device, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                   std::uint32_t usage, D3DFORMAT format, D3DPOOL pool)
    : CDeviceChild(device, pool), usage_(usage), format_(format)
{
    // Counts the levels of a full chain down to 1x1: a largest side of 256 halves eight times, so
    // most is 9.
    std::uint32_t most = 1;
    for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++most;
    // A request of 0 means the full chain, and a larger request is cut to it. For 256x64 with 0
    // levels there are 9 levels, and the height stays at 1 from level 6 on.
    std::uint32_t count = levels == 0 ? most : std::min(levels, most);
    for (std::uint32_t i = 0; i < count; ++i) {
        Level level;
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        level.pitch = level.width * FormatBytes(format);
        // Each level starts zeroed and tightly packed, with the pitch equal to width times bytes
        // per texel.
        level.bytes.assign(static_cast<std::size_t>(level.pitch) * level.height, 0);
        levels_.push_back(std::move(level));
    }
    // The GL object is created only after every level exists, so the renderer sees the final level
    // list.
    if (CGLRenderer* renderer = device_->Renderer())
        renderer->CreateTexture(*this);
}

CTexture::~CTexture()
{
    if (CGLRenderer* renderer = device_->Renderer())
        renderer->DeleteTexture(*this);
}

void CTexture::PreLoad() {}

HRESULT CTexture::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc)
{
    // Rejects an out-of-range level or a null desc without writing anything.
    if (level >= levels_.size() || !desc)
        return D3DERR_INVALIDCALL;
    const Level& l = levels_[level];
    *desc = {format_, D3DRTYPE_SURFACE, usage_, pool_, static_cast<std::uint32_t>(l.bytes.size()),
             D3DMULTISAMPLE_NONE, l.width, l.height};
    return D3D_OK;
}

HRESULT CTexture::GetSurfaceLevel(std::uint32_t level, IDirect3DSurface8** surface)
{
    if (level >= levels_.size() || !surface)
        return D3DERR_INVALIDCALL;
    *surface = new CSurface(this, level);
    return D3D_OK;
}

HRESULT CTexture::LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t)
{
    // Only whole levels can be locked: any rect is refused, and so is locking a level that is
    // already locked. The flags are ignored.
    if (level >= levels_.size() || !locked || rect || levels_[level].locked)
        return D3DERR_INVALIDCALL;
    Level& l = levels_[level];
    l.locked = true;
    locked->Pitch = static_cast<int>(l.pitch);
    locked->pBits = l.bytes.data();
    return D3D_OK;
}

HRESULT CTexture::UnlockRect(std::uint32_t level)
{
    if (level >= levels_.size() || !levels_[level].locked)
        return D3DERR_INVALIDCALL;
    levels_[level].locked = false;
    // Only the level just unlocked is sent to the renderer, and only after its lock flag is
    // cleared.
    if (CGLRenderer* renderer = device_->Renderer())
        renderer->UploadTexture(*this, level);
    return D3D_OK;
}

CSurface::CSurface(CDevice* device, std::uint32_t width, std::uint32_t height, D3DFORMAT format)
    : CDeviceChild(device, D3DPOOL_SYSTEMMEM)
{
    // The size is width times height times bytes per texel, with no row padding, and the bytes
    // start zeroed.
    desc_ = {format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, width * height * FormatBytes(format),
             D3DMULTISAMPLE_NONE, width, height};
    bytes_.assign(desc_.Size, 0);
}

// Has no bytes, and lockable_ is false, so LockRect always fails and UnlockRect returns
// D3DERR_INVALIDCALL.
CSurface::CSurface(CDevice* device, const D3DSURFACE_DESC& backBuffer)
    : CDeviceChild(device, D3DPOOL_DEFAULT), desc_(backBuffer), lockable_(false)
{
}

CSurface::CSurface(CTexture* texture, std::uint32_t level)
    : CDeviceChild(texture->Device(), D3DPOOL_SCRATCH), texture_(texture), level_(level)
{
    texture_->AddRef();
    // Takes a copy of the level's description at construction; the pixels themselves stay in the
    // texture.
    texture_->GetLevelDesc(level, &desc_);
}

CSurface::~CSurface()
{
    if (texture_)
        texture_->Release();
}

HRESULT CSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

HRESULT CSurface::LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags)
{
    if (texture_)
        return texture_->LockRect(level_, locked, rect, flags);
    // Same rules as a texture level: the whole surface only, and only when it owns bytes. There is
    // no locked flag here, so repeated locks are not refused.
    if (!lockable_ || !locked || rect)
        return D3DERR_INVALIDCALL;
    locked->Pitch = static_cast<int>(desc_.Width * FormatBytes(desc_.Format));
    locked->pBits = bytes_.data();
    return D3D_OK;
}

HRESULT CSurface::UnlockRect()
{
    if (texture_)
        return texture_->UnlockRect(level_);
    // Surfaces that own their bytes have no GL object, so unlocking uploads nothing.
    return lockable_ ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CBufferData::Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags)
{
    // The offset is checked before the subtraction below, so bytes.size() - offset cannot wrap
    // around.
    if (!data || locked || offset > bytes.size())
        return D3DERR_INVALIDCALL;
    // A size of 0 means everything from offset to the end. For a 100-byte buffer, offset 40 and
    // size 0 lock 60 bytes; a size of 70 fails.
    if (size == 0)
        size = static_cast<std::uint32_t>(bytes.size()) - offset;
    if (size > bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    locked = true;
    // The discard flag and the locked range stay recorded after Unlock, and the renderer's
    // UploadBuffer reads them there.
    discard = (flags & D3DLOCK_DISCARD) != 0;
    lockOffset = offset;
    lockSize = size;
    *data = bytes.data() + offset;
    return D3D_OK;
}

HRESULT CBufferData::Unlock(CDevice* device, bool indices)
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    // The indices flag tells the renderer whether it is uploading index or vertex data.
    if (CGLRenderer* renderer = device->Renderer())
        renderer->UploadBuffer(*this, indices);
    return D3D_OK;
}

CVertexBuffer::CVertexBuffer(CDevice* device, std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool)
    : CDeviceChild(device, pool), data(length, usage), fvf_(fvf)
{
    // The data member is already built by this point, so the renderer can size its buffer from
    // bytes.
    if (CGLRenderer* renderer = device_->Renderer())
        renderer->CreateBuffer(data, false);
}

CVertexBuffer::~CVertexBuffer()
{
    if (CGLRenderer* renderer = device_->Renderer())
        renderer->DeleteBuffer(data);
}

HRESULT CVertexBuffer::Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** bytes, std::uint32_t flags)
{
    return data.Lock(offset, size, bytes, flags);
}

HRESULT CVertexBuffer::Unlock() { return data.Unlock(device_, false); }

HRESULT CVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, data.usage, pool_, static_cast<std::uint32_t>(data.bytes.size()), fvf_};
    return D3D_OK;
}

CIndexBuffer::CIndexBuffer(CDevice* device, std::uint32_t length, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool)
    : CDeviceChild(device, pool), data(length, usage), format_(format)
{
    if (CGLRenderer* renderer = device_->Renderer())
        renderer->CreateBuffer(data, true);
}

CIndexBuffer::~CIndexBuffer()
{
    if (CGLRenderer* renderer = device_->Renderer())
        renderer->DeleteBuffer(data);
}

HRESULT CIndexBuffer::Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** bytes, std::uint32_t flags)
{
    return data.Lock(offset, size, bytes, flags);
}

HRESULT CIndexBuffer::Unlock() { return data.Unlock(device_, true); }

HRESULT CIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_INDEXBUFFER, data.usage, pool_, static_cast<std::uint32_t>(data.bytes.size())};
    return D3D_OK;
}

} // namespace D3D8
