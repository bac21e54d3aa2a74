/*
 * Pure interfaces only. The adapter object answers capability and mode queries and creates a
 * device. The device creates textures, surfaces and vertex and index buffers, holds transform,
 * lighting, render, texture-stage and stream state, and draws between BeginScene and EndScene.
 * Objects reach the caller through out-pointers that already hold a reference. Each destructor is
 * protected and not virtual, so Release is the only way to end an object. Window arguments are SDL
 * windows.
 */
#pragma once
// The 3D device interface the graphics layer is written against: the adapter object,
// the device and its resources. Reference-counted like the component object model:
// every object starts with one reference and deletes itself at the last Release.
#include "Platform/D3D8/D3D8Types.h"

using Com::HRESULT;

// Declared ahead because the adapter object's CreateDevice and each resource's GetDevice name the
// device before its definition.
class IDirect3DDevice8;

class IDirect3D8 : public Com::IUnknown {
public:
    // Adapters are numbered from 0 to one less than this count; every adapter argument below uses
    // that numbering.
    virtual std::uint32_t GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;
    // Together with EnumAdapterModes, walks an adapter's display modes: mode runs from 0 to one
    // less than this count.
    virtual std::uint32_t GetAdapterModeCount(std::uint32_t adapter) = 0;
    virtual HRESULT EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE* displayMode) = 0;
    // windowed is a boolean passed as an int; a failed result means the format pair is not
    // supported for that device type.
    virtual HRESULT CheckDeviceType(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, int windowed) = 0;
    virtual HRESULT CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                      std::uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    // Checks that a depth-stencil format can be used together with a render-target format on the
    // adapter.
    virtual HRESULT CheckDepthStencilMatch(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
    // On success *device holds one reference, which the caller gives back with Release.
    virtual HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, SDL_Window* focusWindow, std::uint32_t behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;

protected:
    ~IDirect3D8() = default;
};

class IDirect3DResource8 : public Com::IUnknown {
public:
    // Hands out a reference to the owning device, which the caller must release.
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
    // Makes a managed resource resident; nothing to do here beyond uploading.
    virtual void PreLoad() = 0;

protected:
    ~IDirect3DResource8() = default;
};

class IDirect3DSurface8 : public IDirect3DResource8 {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // A null rect locks the whole surface; each successful LockRect is matched by UnlockRect.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) = 0;
    virtual HRESULT UnlockRect() = 0;

protected:
    ~IDirect3DSurface8() = default;
};

class IDirect3DBaseTexture8 : public IDirect3DResource8 {
public:
    virtual std::uint32_t GetLevelCount() = 0;

protected:
    ~IDirect3DBaseTexture8() = default;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
public:
    virtual HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // The surface handed out holds its own reference and must be released.
    virtual HRESULT GetSurfaceLevel(std::uint32_t level, IDirect3DSurface8** surface) = 0;
    // rect must be null: levels are locked whole.
    virtual HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) = 0;
    virtual HRESULT UnlockRect(std::uint32_t level) = 0;

protected:
    ~IDirect3DTexture8() = default;
};

class IDirect3DVertexBuffer8 : public IDirect3DResource8 {
public:
    // size 0 locks from offset to the end.
    virtual HRESULT Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DVertexBuffer8() = default;
};

class IDirect3DIndexBuffer8 : public IDirect3DResource8 {
public:
    virtual HRESULT Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DIndexBuffer8() = default;
};

class IDirect3DDevice8 : public Com::IUnknown {
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual std::uint32_t GetAvailableTextureMem() = 0;
    virtual HRESULT GetDirect3D(IDirect3D8** direct3d) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
    virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT SetCursorProperties(std::uint32_t hotSpotX, std::uint32_t hotSpotY, IDirect3DSurface8* image) = 0;
    virtual void SetCursorPosition(int x, int y, std::uint32_t flags) = 0;
    // Returns the previous visibility.
    virtual int ShowCursor(int show) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    // Null source and destination rectangles present the whole back buffer to the whole window; a
    // null overrideWindow keeps the device's own window.
    virtual HRESULT Present(const D3DRECT* source, const D3DRECT* dest, SDL_Window* overrideWindow, const void* dirtyRegion) = 0;
    // The back-buffer surface comes with a reference that the caller must release.
    virtual HRESULT GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) = 0;

    // A levels of 0 asks for the full chain of mipmap levels down to 1 by 1.
    virtual HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) = 0;
    virtual HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) = 0;
    virtual HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer) = 0;
    virtual HRESULT CreateImageSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                       IDirect3DSurface8** surface) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // A count of 0 with null rects clears the whole viewport; flags pick which of target, depth
    // and stencil are set to color, z and stencil.
    virtual HRESULT Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                          std::uint32_t stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
    virtual HRESULT SetLight(std::uint32_t index, const D3DLIGHT8* light) = 0;
    virtual HRESULT GetLight(std::uint32_t index, D3DLIGHT8* light) = 0;
    virtual HRESULT LightEnable(std::uint32_t index, int enable) = 0;
    virtual HRESULT GetLightEnable(std::uint32_t index, int* enable) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) = 0;

    // Recording: setters between Begin and End are stored in the block, not applied.
    virtual HRESULT BeginStateBlock() = 0;
    // The token names the recorded block for Apply, Capture and Delete; Capture refreshes the
    // block's stored values from the current state.
    virtual HRESULT EndStateBlock(std::uint32_t* token) = 0;
    virtual HRESULT ApplyStateBlock(std::uint32_t token) = 0;
    virtual HRESULT CaptureStateBlock(std::uint32_t token) = 0;
    virtual HRESULT DeleteStateBlock(std::uint32_t token) = 0;

    // Hands out the stage's texture with a reference, or null when the stage has none.
    virtual HRESULT GetTexture(std::uint32_t stage, IDirect3DBaseTexture8** texture) = 0;
    virtual HRESULT SetTexture(std::uint32_t stage, IDirect3DBaseTexture8* texture) = 0;
    virtual HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) = 0;

    // primitiveCount counts primitives, not vertices: a triangle list of 2 triangles reads 6
    // vertices from the stream source.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
    // Indices come from the buffer set by SetIndices, each offset by its baseVertexIndex; minIndex
    // and numVertices bound the vertices those indices reach.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t minIndex, std::uint32_t numVertices,
                                         std::uint32_t startIndex, std::uint32_t primitiveCount) = 0;
    // Draws from caller memory, stride bytes per vertex, without a vertex buffer.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                    std::uint32_t stride) = 0;
    // The vertex "shader" is a fixed-function vertex format code.
    virtual HRESULT SetVertexShader(std::uint32_t fvf) = 0;
    virtual HRESULT GetVertexShader(std::uint32_t* fvf) = 0;
    // stride is the byte distance between vertices in the buffer that the draw calls read from.
    virtual HRESULT SetStreamSource(std::uint32_t stream, IDirect3DVertexBuffer8* buffer, std::uint32_t stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, std::uint32_t baseVertexIndex) = 0;

protected:
    ~IDirect3DDevice8() = default;
};

// The adapter object over the window system's OpenGL; null when no OpenGL context can be had.
IDirect3D8* Direct3DCreate8(std::uint32_t sdkVersion);

namespace D3D8 {

// An adapter object whose devices keep every state and resource but draw nothing.
IDirect3D8* CreateNullDirect3D();

} // namespace D3D8
