/*
 * Implements the device: it checks arguments, keeps all pipeline state in state_, and forwards
 * clears, draws, cursor changes and presents to the renderer. The renderer may be absent, and then
 * calls still validate and update state. Setters write into recording_ while a state block is
 * being recorded and into the live state otherwise; getters always read the live state. Bindings
 * hold no references, so OnResourceDestroyed unbinds a resource that goes away, while ended state
 * blocks own references on their textures. Draws need BeginScene and Present needs EndScene; Reset
 * requires every default-pool resource to be released first.
 */
#include "Platform/D3D8/Device.h"

#include "Platform/D3D8/GLRenderer.h"

#include <algorithm>
#include <cstring>

namespace D3D8 {

namespace {

// Reported as free texture memory: well above what the game needs to keep its full texture set.
constexpr std::uint32_t TextureMemory = 512u << 20;

} // namespace

// The constructor takes a reference on direct3d_, which the destructor gives back. D3DRS_ZENABLE
// is then set from EnableAutoDepthStencil, overriding whatever DeviceState::Defaults chose.
CDevice::CDevice(IDirect3D8* direct3d, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& parameters,
                 std::unique_ptr<CGLRenderer> renderer)
    : direct3d_(direct3d), caps_(caps), parameters_(parameters), renderer_(std::move(renderer)),
      state_(DeviceState::Defaults(parameters.BackBufferWidth, parameters.BackBufferHeight))
{
    direct3d_->AddRef();
    state_.renderStates[D3DRS_ZENABLE] = parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
}

// Only ended state blocks own texture references, so only they are released here. The block being
// recorded, and the live bindings, hold none.
CDevice::~CDevice()
{
    for (auto& [token, block] : stateBlocks_)
        for (auto& [stage, texture] : block->textures)
            if (texture)
                texture->Release();
    renderer_.reset();
    direct3d_->Release();
}

// Applies one square limit to both dimensions. CreateTexture checks sizes against it and
// GetDeviceCaps reports it: after SetMaxTextureSize(256), a 512×256 texture is refused.
void CDevice::SetMaxTextureSize(std::uint32_t size)
{
    caps_.MaxTextureWidth = size;
    caps_.MaxTextureHeight = size;
}

// Without a renderer this returns an empty vector.
std::vector<std::uint32_t> CDevice::ReadBackBuffer() const
{
    return renderer_ ? renderer_->ReadBackBuffer() : std::vector<std::uint32_t>{};
}

// Both counters are lowered again in OnResourceDestroyed. liveDefaultPool_ is the count that Reset
// requires to be zero.
void CDevice::OnResourceCreated(D3DPOOL pool)
{
    ++liveResources_;
    if (pool == D3DPOOL_DEFAULT)
        ++liveDefaultPool_;
}

// The chained static_casts bring the stored concrete pointers to the same IUnknown base that the
// resource reports, so the address comparison matches.
void CDevice::OnResourceDestroyed(Com::IUnknown* resource, D3DPOOL pool)
{
    --liveResources_;
    if (pool == D3DPOOL_DEFAULT)
        --liveDefaultPool_;
    // The device does not keep its bindings alive: a resource that goes is unbound. Ended state
    // blocks hold references; the one being recorded does not yet.
    for (auto& texture : state_.textures)
        if (texture && static_cast<Com::IUnknown*>(texture) == resource)
            texture = nullptr;
    if (recording_)
        recording_->Forget(resource);
    if (state_.stream && static_cast<Com::IUnknown*>(static_cast<IDirect3DVertexBuffer8*>(state_.stream)) == resource)
        state_.stream = nullptr;
    if (state_.indices && static_cast<Com::IUnknown*>(static_cast<IDirect3DIndexBuffer8*>(state_.indices)) == resource)
        state_.indices = nullptr;
}

// Returns the same constant whatever has been allocated.
std::uint32_t CDevice::GetAvailableTextureMem() { return TextureMemory; }

// The caller receives its own reference and must release it.
HRESULT CDevice::GetDirect3D(IDirect3D8** direct3d)
{
    if (!direct3d)
        return D3DERR_INVALIDCALL;
    direct3d_->AddRef();
    *direct3d = direct3d_;
    return D3D_OK;
}

// Copies caps_, including any texture-size limit set through SetMaxTextureSize.
HRESULT CDevice::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = caps_;
    return D3D_OK;
}

// The mode mirrors the back buffer, with a fixed refresh rate of 60.
HRESULT CDevice::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode)
        return D3DERR_INVALIDCALL;
    *mode = {parameters_.BackBufferWidth, parameters_.BackBufferHeight, 60, parameters_.BackBufferFormat};
    return D3D_OK;
}

// Only A8R8G8B8 images are accepted. Their bytes are copied as 32-bit pixels, bytes.size() / 4 of
// them, so a 32×32 surface of 4096 bytes gives 1024 pixels and any trailing bytes beyond a
// multiple of 4 are dropped. The image is read through CSurface, the surface class this layer
// creates.
HRESULT CDevice::SetCursorProperties(std::uint32_t hotSpotX, std::uint32_t hotSpotY, IDirect3DSurface8* image)
{
    D3DSURFACE_DESC desc;
    if (!image || Com::Failed(image->GetDesc(&desc)) || desc.Format != D3DFMT_A8R8G8B8)
        return D3DERR_INVALIDCALL;
    const std::vector<std::uint8_t>& bytes = static_cast<CSurface*>(image)->Bytes();
    cursorImage_.assign(bytes.size() / 4, 0);
    std::memcpy(cursorImage_.data(), bytes.data(), cursorImage_.size() * 4);
    cursorHotSpotX_ = hotSpotX;
    cursorHotSpotY_ = hotSpotY;
    if (renderer_)
        renderer_->SetCursor(hotSpotX, hotSpotY, bytes, desc.Width, desc.Height);
    return D3D_OK;
}

// The window system's cursor follows the mouse by itself.
void CDevice::SetCursorPosition(int, int, std::uint32_t) {}

// Returns the previous visibility as 0 or 1, not a display counter.
int CDevice::ShowCursor(int show)
{
    bool previous = cursorVisible_;
    cursorVisible_ = show != 0;
    if (renderer_)
        renderer_->ShowCursor(cursorVisible_);
    return previous;
}

// The checks run in a fixed order: a null argument, then a nonzero result from Failure for this
// call, then any live default-pool resources. A zero width or height keeps the current size, so
// 0×0 on an 800×600 device stays 800×600. If the renderer refuses, parameters_ and state are left
// untouched. On success, all state returns to its defaults, any recording is dropped, the scene is
// ended and a lost device becomes usable again; ended state blocks survive.
HRESULT CDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    if (HRESULT failure = Failure(Call::Reset))
        return failure;
    // As on the original interface: every default-pool resource must be released first.
    if (liveDefaultPool_ > 0)
        return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS wanted = *parameters;
    if (wanted.BackBufferWidth == 0 || wanted.BackBufferHeight == 0) {
        wanted.BackBufferWidth = parameters_.BackBufferWidth;
        wanted.BackBufferHeight = parameters_.BackBufferHeight;
    }
    if (!wanted.hDeviceWindow)
        wanted.hDeviceWindow = parameters_.hDeviceWindow;
    if (renderer_ && !renderer_->Reset(wanted))
        return D3DERR_NOTAVAILABLE;
    parameters_ = wanted;
    state_ = DeviceState::Defaults(wanted.BackBufferWidth, wanted.BackBufferHeight);
    state_.renderStates[D3DRS_ZENABLE] = wanted.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    recording_.reset();
    inScene_ = false;
    cooperativeLevel_ = D3D_OK;
    return D3D_OK;
}

// A lost device is reported before the in-scene check. The rectangles, window and region arguments
// are ignored.
HRESULT CDevice::Present(const D3DRECT*, const D3DRECT*, SDL_Window*, const void*)
{
    if (cooperativeLevel_ != D3D_OK)
        return D3DERR_DEVICELOST;
    if (inScene_)
        return D3DERR_INVALIDCALL;
    if (renderer_)
        renderer_->Present();
    return D3D_OK;
}

// Only index 0 is valid. Each call allocates a new surface object describing the back buffer,
// whose Size for 800×600 is 800 × 600 × 4 = 1,920,000 bytes.
HRESULT CDevice::GetBackBuffer(std::uint32_t index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{parameters_.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                         parameters_.BackBufferWidth * parameters_.BackBufferHeight * 4, D3DMULTISAMPLE_NONE,
                         parameters_.BackBufferWidth, parameters_.BackBufferHeight};
    *surface = new CSurface(this, desc);
    return D3D_OK;
}

// The output is nulled first, so every failure leaves it null. Sizes are checked against the caps
// limits and formats through FormatBytes, and the two 3-3-2 formats are refused outright. levels
// is passed on unchecked.
HRESULT CDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (HRESULT failure = Failure(Call::CreateTexture))
        return failure;
    if (width == 0 || height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    if (FormatBytes(format) == 0 || format == D3DFMT_R3G3B2 || format == D3DFMT_A8R3G3B2)
        return D3DERR_INVALIDCALL;
    *texture = new CTexture(this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

// Only a zero length is refused. fvf and usage are handed to the buffer unchecked.
HRESULT CDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool,
                                    IDirect3DVertexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (HRESULT failure = Failure(Call::CreateVertexBuffer))
        return failure;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    *buffer = new CVertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

// Only the 16-bit and 32-bit index formats are accepted, with any nonzero length.
HRESULT CDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (HRESULT failure = Failure(Call::CreateIndexBuffer))
        return failure;
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *buffer = new CIndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

// Follows the same pattern: the output is nulled, Failure is checked, then size and format are
// validated.
HRESULT CDevice::CreateImageSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                    IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (HRESULT failure = Failure(Call::CreateImageSurface))
        return failure;
    if (width == 0 || height == 0 || FormatBytes(format) == 0)
        return D3DERR_INVALIDCALL;
    *surface = new CSurface(this, width, height, format);
    return D3D_OK;
}

// Failure is checked before the nesting check, so an injected failure wins even while inside a
// scene.
HRESULT CDevice::BeginScene()
{
    if (HRESULT failure = Failure(Call::BeginScene))
        return failure;
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

// Unlike BeginScene, this does not consult Failure.
HRESULT CDevice::EndScene()
{
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// The depth and stencil bits need an automatic depth-stencil buffer: TARGET | ZBUFFER = 0x3 fails
// on a device created without one. Clearing is allowed outside a scene.
HRESULT CDevice::Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                       std::uint32_t stencil)
{
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !parameters_.EnableAutoDepthStencil)
        return D3DERR_INVALIDCALL;
    if (renderer_)
        renderer_->Clear(state_, count, rects, flags, color, z, stencil);
    return D3D_OK;
}

// While recording, only the block changes and GetTransform keeps returning the live matrix until
// the block is applied. The same split holds for every setter below that checks recording_.
HRESULT CDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (recording_)
        recording_->transforms[type] = *matrix;
    else
        *state_.Transform(type) = *matrix;
    return D3D_OK;
}

HRESULT CDevice::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    *matrix = *state_.Transform(type);
    return D3D_OK;
}

// On an 800-wide back buffer, X = 100 with Width = 700 passes, while Width = 701 fails.
HRESULT CDevice::SetViewport(const D3DVIEWPORT8* viewport)
{
    if (!viewport || viewport->X + viewport->Width > parameters_.BackBufferWidth ||
        viewport->Y + viewport->Height > parameters_.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    if (recording_)
        recording_->viewport = *viewport;
    else
        state_.viewport = *viewport;
    return D3D_OK;
}

HRESULT CDevice::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = state_.viewport;
    return D3D_OK;
}

HRESULT CDevice::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    if (recording_)
        recording_->material = *material;
    else
        state_.material = *material;
    return D3D_OK;
}

HRESULT CDevice::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = state_.material;
    return D3D_OK;
}

// Any index is accepted. Setting a light does not change whether it is enabled.
HRESULT CDevice::SetLight(std::uint32_t index, const D3DLIGHT8* light)
{
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (recording_)
        recording_->lights[index] = *light;
    else
        state_.lights[index].light = *light;
    return D3D_OK;
}

// Fails for an index that has never been set or enabled.
HRESULT CDevice::GetLight(std::uint32_t index, D3DLIGHT8* light)
{
    auto it = state_.lights.find(index);
    if (!light || it == state_.lights.end())
        return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

// The live path creates the light on first use. Enabling index 5 before any SetLight(5) therefore
// gives a white directional light pointing along +z.
HRESULT CDevice::LightEnable(std::uint32_t index, int enable)
{
    if (recording_) {
        recording_->lightEnables[index] = enable != 0;
        return D3D_OK;
    }
    auto [it, added] = state_.lights.try_emplace(index);
    if (added) // enabling a light never set gives the default white directional light
        it->second.light = {D3DLIGHT_DIRECTIONAL, {1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0, 0, 0, 0, 0, 0, 0};
    it->second.enabled = enable != 0;
    return D3D_OK;
}

HRESULT CDevice::GetLightEnable(std::uint32_t index, int* enable)
{
    auto it = state_.lights.find(index);
    if (!enable || it == state_.lights.end())
        return D3DERR_INVALIDCALL;
    *enable = it->second.enabled;
    return D3D_OK;
}

// Values are stored unchecked; only the type is range-checked.
HRESULT CDevice::SetRenderState(D3DRENDERSTATETYPE type, std::uint32_t value)
{
    if (type >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    if (recording_)
        recording_->renderStates[type] = value;
    else
        state_.renderStates[type] = value;
    return D3D_OK;
}

HRESULT CDevice::GetRenderState(D3DRENDERSTATETYPE type, std::uint32_t* value)
{
    if (type >= D3DRS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.renderStates[type];
    return D3D_OK;
}

// Only one block can be recorded at a time, and a nested begin is refused.
HRESULT CDevice::BeginStateBlock()
{
    if (recording_)
        return D3DERR_INVALIDCALL;
    recording_ = std::make_unique<StateBlock>();
    return D3D_OK;
}

// This is where the block starts owning its textures: each recorded texture gets a reference here.
// Tokens come from a counter that only increases, so a deleted token is not handed out again by
// the next call.
HRESULT CDevice::EndStateBlock(std::uint32_t* token)
{
    if (!recording_ || !token)
        return D3DERR_INVALIDCALL;
    for (auto& [stage, texture] : recording_->textures)
        if (texture)
            texture->AddRef();
    *token = nextStateBlock_++;
    stateBlocks_[*token] = std::move(recording_);
    return D3D_OK;
}

// Copies only the entries the block recorded, leaving all other state as it is. Textures are bound
// without taking references, like SetTexture. ApplyStateBlock refuses while recording, so
// LightEnable here always takes the live path and may create a default light.
void CDevice::ApplyBlock(const StateBlock& block)
{
    for (const auto& [type, value] : block.renderStates)
        state_.renderStates[type] = value;
    for (const auto& [key, value] : block.stageStates)
        state_.stageStates[key.first][key.second] = value;
    for (const auto& [stage, texture] : block.textures)
        state_.textures[stage] = texture;
    for (const auto& [type, matrix] : block.transforms)
        *state_.Transform(type) = matrix;
    if (block.material)
        state_.material = *block.material;
    for (const auto& [index, light] : block.lights)
        state_.lights[index].light = light;
    for (const auto& [index, enabled] : block.lightEnables)
        LightEnable(index, enabled);
    if (block.viewport)
        state_.viewport = *block.viewport;
    if (block.fvf)
        state_.fvf = *block.fvf;
}

HRESULT CDevice::ApplyStateBlock(std::uint32_t token)
{
    auto it = stateBlocks_.find(token);
    if (recording_ || it == stateBlocks_.end())
        return D3DERR_INVALIDCALL;
    ApplyBlock(*it->second);
    return D3D_OK;
}

// For each stage the block recorded, the live texture is referenced before the old one is
// released, since the block holds the live texture after Capture. Referencing first matters when
// both are the same texture: releasing first could drop its last reference.
HRESULT CDevice::CaptureStateBlock(std::uint32_t token)
{
    auto it = stateBlocks_.find(token);
    if (recording_ || it == stateBlocks_.end())
        return D3DERR_INVALIDCALL;
    StateBlock& block = *it->second;
    for (auto& [stage, texture] : block.textures)
        if (state_.textures[stage])
            state_.textures[stage]->AddRef();
    for (auto& [stage, texture] : block.textures)
        if (texture)
            texture->Release();
    block.Capture(state_);
    return D3D_OK;
}

// The block leaves the map before its texture references are dropped.
HRESULT CDevice::DeleteStateBlock(std::uint32_t token)
{
    auto it = stateBlocks_.find(token);
    if (recording_ || it == stateBlocks_.end())
        return D3DERR_INVALIDCALL;
    std::unique_ptr<StateBlock> block = std::move(it->second);
    stateBlocks_.erase(it);
    for (auto& [stage, texture] : block->textures)
        if (texture)
            texture->Release();
    return D3D_OK;
}

// A non-null texture is returned with a new reference for the caller. An empty stage yields null
// and D3D_OK.
HRESULT CDevice::GetTexture(std::uint32_t stage, IDirect3DBaseTexture8** texture)
{
    if (stage >= D3DTSS_STAGES || !texture)
        return D3DERR_INVALIDCALL;
    *texture = state_.textures[stage];
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

// The binding takes no reference. OnResourceDestroyed clears it if the texture goes away.
HRESULT CDevice::SetTexture(std::uint32_t stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= D3DTSS_STAGES)
        return D3DERR_INVALIDCALL;
    if (recording_)
        recording_->textures[stage] = texture;
    else
        state_.textures[stage] = texture;
    return D3D_OK;
}

HRESULT CDevice::GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value)
{
    if (stage >= D3DTSS_STAGES || type >= D3DTSS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.stageStates[stage][type];
    return D3D_OK;
}

HRESULT CDevice::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value)
{
    if (stage >= D3DTSS_STAGES || type >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    if (recording_)
        recording_->stageStates[{stage, type}] = value;
    else
        state_.stageStates[stage][type] = value;
    return D3D_OK;
}

// drawCalls_ counts every accepted draw, even when no renderer is attached.
HRESULT CDevice::DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    if (!inScene_ || !state_.stream)
        return D3DERR_INVALIDCALL;
    ++drawCalls_;
    if (renderer_)
        renderer_->DrawPrimitive(state_, type, startVertex, primitiveCount);
    return D3D_OK;
}

// The minimum-index and vertex-count arguments are ignored. The renderer receives only the start
// index and primitive count.
HRESULT CDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t, std::uint32_t, std::uint32_t startIndex,
                                      std::uint32_t primitiveCount)
{
    if (!inScene_ || !state_.stream || !state_.indices)
        return D3DERR_INVALIDCALL;
    ++drawCalls_;
    if (renderer_)
        renderer_->DrawIndexedPrimitive(state_, type, startIndex, primitiveCount);
    return D3D_OK;
}

// Because the stream is cleared afterwards, a later DrawPrimitive fails until SetStreamSource
// binds a buffer again.
HRESULT CDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                 std::uint32_t stride)
{
    if (!inScene_ || !vertices || stride == 0)
        return D3DERR_INVALIDCALL;
    ++drawCalls_;
    if (renderer_)
        renderer_->DrawPrimitiveUP(state_, type, primitiveCount, vertices, stride);
    // Drawing from memory leaves no stream bound, as on the original interface.
    state_.stream = nullptr;
    return D3D_OK;
}

// The value is stored as an FVF code in state_.fvf.
HRESULT CDevice::SetVertexShader(std::uint32_t fvf)
{
    if (recording_)
        recording_->fvf = fvf;
    else
        state_.fvf = fvf;
    return D3D_OK;
}

HRESULT CDevice::GetVertexShader(std::uint32_t* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = state_.fvf;
    return D3D_OK;
}

// Only stream 0 exists. This setter and SetIndices do not check recording_, so they always change
// the live state, even during recording.
HRESULT CDevice::SetStreamSource(std::uint32_t stream, IDirect3DVertexBuffer8* buffer, std::uint32_t stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    state_.stream = static_cast<CVertexBuffer*>(buffer);
    state_.streamStride = stride;
    return D3D_OK;
}

// A null buffer unbinds, and indexed draws then fail. baseVertexIndex is kept in state_ for the
// renderer.
HRESULT CDevice::SetIndices(IDirect3DIndexBuffer8* buffer, std::uint32_t baseVertexIndex)
{
    state_.indices = static_cast<CIndexBuffer*>(buffer);
    state_.baseVertexIndex = baseVertexIndex;
    return D3D_OK;
}

} // namespace D3D8
