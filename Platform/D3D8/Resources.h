#pragma once
// The device's resources: textures, surfaces and buffers. Each keeps its bytes in
// system memory (locks read and write there); the OpenGL renderer, when the device has
// one, mirrors them into GL objects at unlock time.
#include "Platform/COM/RefCounted.h"
#include "Platform/D3D8/D3D8.h"

#include <vector>

namespace D3D8 {

class CDevice;

// Reference counting shared by every object of the layer, each answering only IUnknown.
template <class Interface>
class CRefCounted : public Com::CRefCounted<Interface> {
public:
    HRESULT QueryInterface(const Com::IID& iid, void** object) override
    {
        return this->AnswerQuery(iid, object, {Com::IID_IUnknown});
    }
};

// Bytes per pixel of the texture formats this layer keeps; 0 for others.
std::uint32_t FormatBytes(D3DFORMAT format);

// What every resource does: keeps its device alive and tells it when it goes.
template <class Interface>
class CDeviceChild : public CRefCounted<Interface> {
public:
    CDeviceChild(CDevice* device, D3DPOOL pool);
    ~CDeviceChild() override;

    HRESULT GetDevice(IDirect3DDevice8** device) override;
    void PreLoad() override {}

    CDevice* Device() const { return device_; }
    D3DPOOL Pool() const { return pool_; }

protected:
    CDevice* device_;
    D3DPOOL pool_;
};

class CTexture final : public CDeviceChild<IDirect3DTexture8> {
public:
    struct Level {
        std::uint32_t width, height, pitch;
        std::vector<std::uint8_t> bytes;
        bool locked = false;
    };

    CTexture(CDevice* device, std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
             D3DFORMAT format, D3DPOOL pool);
    ~CTexture() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    void PreLoad() override;
    std::uint32_t GetLevelCount() override { return static_cast<std::uint32_t>(levels_.size()); }
    HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(std::uint32_t level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) override;
    HRESULT UnlockRect(std::uint32_t level) override;

    D3DFORMAT Format() const { return format_; }
    const std::vector<Level>& Levels() const { return levels_; }

    // The renderer's texture object and the sampler settings last given to it.
    unsigned glName = 0;
    std::uint32_t appliedSampler[5] = {};

private:
    std::vector<Level> levels_;
    std::uint32_t usage_;
    D3DFORMAT format_;
};

// A surface in system memory (image surfaces, texture levels) or the back buffer (not lockable).
class CSurface final : public CDeviceChild<IDirect3DSurface8> {
public:
    // An image surface of its own.
    CSurface(CDevice* device, std::uint32_t width, std::uint32_t height, D3DFORMAT format);
    // The back buffer's description only.
    CSurface(CDevice* device, const D3DSURFACE_DESC& backBuffer);
    // One level of a texture (keeps the texture alive).
    CSurface(CTexture* texture, std::uint32_t level);
    ~CSurface() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) override;
    HRESULT UnlockRect() override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    D3DSURFACE_DESC desc_{};
    std::vector<std::uint8_t> bytes_;
    bool lockable_ = true;
    CTexture* texture_ = nullptr;
    std::uint32_t level_ = 0;
};

// Vertex and index buffers share everything but their description.
class CBufferData {
public:
    CBufferData(std::uint32_t length, std::uint32_t usage) : bytes(length), usage(usage) {}

    HRESULT Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags);
    HRESULT Unlock(CDevice* device, bool indices);

    std::vector<std::uint8_t> bytes;
    std::uint32_t usage;
    unsigned glName = 0;
    bool locked = false;
    bool discard = false;
    std::uint32_t lockOffset = 0;
    std::uint32_t lockSize = 0;
};

class CVertexBuffer final : public CDeviceChild<IDirect3DVertexBuffer8> {
public:
    CVertexBuffer(CDevice* device, std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool);
    ~CVertexBuffer() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    CBufferData data;

private:
    std::uint32_t fvf_;
};

class CIndexBuffer final : public CDeviceChild<IDirect3DIndexBuffer8> {
public:
    CIndexBuffer(CDevice* device, std::uint32_t length, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool);
    ~CIndexBuffer() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    D3DFORMAT Format() const { return format_; }

    CBufferData data;

private:
    D3DFORMAT format_;
};

} // namespace D3D8
