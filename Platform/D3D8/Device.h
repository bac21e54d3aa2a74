/*
 * Declares the device class that applications drive through IDirect3DDevice8, with its reference
 * counting supplied by CRefCounted. Besides the interface's methods, it exposes hooks for tests: a
 * forced cooperative level, a result to inject for each listed call, and read access to resource
 * and draw counters, cursor data and the back buffer. Resources call OnResourceCreated and
 * OnResourceDestroyed with their pool, and those calls keep the live counters. The renderer is
 * held through a unique pointer, so it is destroyed with the device. IsNull reports true exactly
 * when no renderer was given.
 */
#pragma once
// The device: keeps a shadow of every state (starting from the interface's documented
// defaults, not OpenGL's), records state blocks, owns the resource bookkeeping, and hands
// draws to the OpenGL renderer. Without a renderer it is the null device.
#include "Platform/D3D8/DeviceState.h"
#include "Platform/D3D8/Resources.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace D3D8 {

class CGLRenderer;

class CDevice final : public CRefCounted<IDirect3DDevice8> {
public:
    // Calls a test can make fail with a chosen result.
    enum class Call { BeginScene, CreateTexture, CreateVertexBuffer, CreateIndexBuffer, CreateImageSurface, Reset, Count };

    // renderer null: the null device.
    CDevice(IDirect3D8* direct3d, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& parameters,
            std::unique_ptr<CGLRenderer> renderer);
    ~CDevice() override;

    // Test hooks.
    void SimulateCooperativeLevel(HRESULT result) { cooperativeLevel_ = result; }
    // The enum's values index failures_ directly, which is why Call::Count sizes that array rather
    // than naming a call.
    void FailCall(Call call, HRESULT result) { failures_[static_cast<int>(call)] = result; }
    void SetMaxTextureSize(std::uint32_t size);
    int LiveResources() const { return liveResources_; }
    int LiveDefaultPoolResources() const { return liveDefaultPool_; }
    int DrawCallCount() const { return drawCalls_; }
    // The null device is exactly the one built without a renderer, so this and Renderer()
    // returning null always agree.
    bool IsNull() const { return !renderer_; }
    bool CursorVisible() const { return cursorVisible_; }
    // The last cursor image given (0xAARRGGBB, rows from the top) and its hot spot.
    const std::vector<std::uint32_t>& CursorImage() const { return cursorImage_; }
    std::uint32_t CursorHotSpotX() const { return cursorHotSpotX_; }
    std::uint32_t CursorHotSpotY() const { return cursorHotSpotY_; }
    // The back buffer as 0xAARRGGBB, rows from the top; empty on the null device.
    std::vector<std::uint32_t> ReadBackBuffer() const;
    std::uint32_t BackBufferWidth() const { return parameters_.BackBufferWidth; }
    std::uint32_t BackBufferHeight() const { return parameters_.BackBufferHeight; }

    // Resource bookkeeping, called by the resources themselves.
    void OnResourceCreated(D3DPOOL pool);
    void OnResourceDestroyed(Com::IUnknown* resource, D3DPOOL pool);
    CGLRenderer* Renderer() const { return renderer_.get(); }
    const DeviceState& State() const { return state_; }

    // Reports the value last given to SimulateCooperativeLevel; it starts as D3D_OK.
    HRESULT TestCooperativeLevel() override { return cooperativeLevel_; }
    std::uint32_t GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT SetCursorProperties(std::uint32_t hotSpotX, std::uint32_t hotSpotY, IDirect3DSurface8* image) override;
    void SetCursorPosition(int x, int y, std::uint32_t flags) override;
    int ShowCursor(int show) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const D3DRECT* source, const D3DRECT* dest, SDL_Window* overrideWindow, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;

    HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateImageSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                               IDirect3DSurface8** surface) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                  std::uint32_t stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(std::uint32_t index, const D3DLIGHT8* light) override;
    HRESULT GetLight(std::uint32_t index, D3DLIGHT8* light) override;
    HRESULT LightEnable(std::uint32_t index, int enable) override;
    HRESULT GetLightEnable(std::uint32_t index, int* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) override;

    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(std::uint32_t* token) override;
    HRESULT ApplyStateBlock(std::uint32_t token) override;
    HRESULT CaptureStateBlock(std::uint32_t token) override;
    HRESULT DeleteStateBlock(std::uint32_t token) override;

    HRESULT GetTexture(std::uint32_t stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTexture(std::uint32_t stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) override;
    HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t minIndex, std::uint32_t numVertices,
                                 std::uint32_t startIndex, std::uint32_t primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                            std::uint32_t stride) override;
    HRESULT SetVertexShader(std::uint32_t fvf) override;
    HRESULT GetVertexShader(std::uint32_t* fvf) override;
    HRESULT SetStreamSource(std::uint32_t stream, IDirect3DVertexBuffer8* buffer, std::uint32_t stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, std::uint32_t baseVertexIndex) override;

private:
    // The injected result for a call. Because failures_ starts zeroed, this is D3D_OK (zero) for
    // each call until FailCall sets something else.
    HRESULT Failure(Call call) const { return failures_[static_cast<int>(call)]; }
    void ApplyBlock(const StateBlock& block);

    // The adapter that created the device, passed in as `this` by CAdapter::CreateDevice.
    IDirect3D8* direct3d_;
    // A copy of the adapter's caps, taken when the device is created.
    D3DCAPS8 caps_;
    // The present parameters as completed by the adapter, with defaults already filled in;
    // BackBufferWidth and BackBufferHeight read their values from here.
    D3DPRESENT_PARAMETERS parameters_;
    // Owned by the device: destroying it runs the renderer's destructor, which frees the GL
    // objects and the context and releases the video subsystem reference.
    std::unique_ptr<CGLRenderer> renderer_;
    // The shadow of every state, handed by const reference to the renderer with each draw and
    // clear.
    DeviceState state_;

    std::unique_ptr<StateBlock> recording_;
    // Recorded blocks keyed by token; each unique_ptr owns its block, so erasing an entry frees
    // that block.
    std::map<std::uint32_t, std::unique_ptr<StateBlock>> stateBlocks_;
    // Counter for new state-block tokens, starting at 1.
    std::uint32_t nextStateBlock_ = 1;

    HRESULT cooperativeLevel_ = D3D_OK;
    // Zero-initialised, so every call starts with no injected failure.
    HRESULT failures_[static_cast<int>(Call::Count)] = {};
    bool inScene_ = false;
    bool cursorVisible_ = false;
    std::vector<std::uint32_t> cursorImage_;
    std::uint32_t cursorHotSpotX_ = 0, cursorHotSpotY_ = 0;
    int liveResources_ = 0;
    int liveDefaultPool_ = 0;
    int drawCalls_ = 0;
};

// The device behind an interface pointer of this layer.
inline CDevice* AsDevice(IDirect3DDevice8* device) { return static_cast<CDevice*>(device); }

} // namespace D3D8
