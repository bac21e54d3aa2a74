/*
 * Provides the IDirect3D8 object. Direct3DCreate8 takes a video subsystem reference, probes OpenGL
 * and wraps the result in a CAdapter, while CreateNullDirect3D builds an adapter with fixed
 * figures and no GL at all. The adapter answers only for adapter 0, reports caps filled in from
 * the probe, and accepts a small fixed set of display, back buffer, texture and depth formats.
 * CreateDevice completes the caller's present parameters, creates a CGLRenderer for the window
 * when OpenGL is in use, and hands both to a new CDevice. Desktop and Modes supply the display
 * modes and fall back to the game's size whenever no desktop mode can be read.
 */
#include "Platform/D3D8/D3D8.h"

#include "Platform/D3D8/Device.h"
#include "Platform/D3D8/GLRenderer.h"
#include "Platform/Win32/User.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace D3D8 {

namespace {

// The game's fixed resolution. It is the first display mode, the fallback desktop size, and the
// back buffer size when neither the parameters nor the window give one.
constexpr std::uint32_t GameWidth = 640;
constexpr std::uint32_t GameHeight = 480;

bool IsDepthFormat(D3DFORMAT format)
{
    // The three depth formats accepted for depth-stencil surfaces and depth matches.
    return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8;
}

bool IsTextureFormat(D3DFORMAT format)
{
    // The formats the adapter reports as usable for textures. R8G8B8 is not among them, even
    // though the renderer's GLFormat maps it.
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A8: return true;
    default: return false;
    }
}

// The one adapter: OpenGL through the window system, or nothing at all for the null device.
// The display modes always hold the game's 640 by 480, whatever the window system lists:
// full screen is a desktop-sized window showing the back buffer scaled.
class CAdapter final : public CRefCounted<IDirect3D8> {
public:
    CAdapter(bool openGL, const GLAdapterInfo& info) : openGL_(openGL)
    {
        // Zeroed first, so every identifier and caps field not set below reads as zero.
        std::memset(&identifier_, 0, sizeof identifier_);
        std::snprintf(identifier_.Driver, sizeof identifier_.Driver, "%s", openGL ? "OpenGL" : "null");
        std::snprintf(identifier_.Description, sizeof identifier_.Description, "%s", info.renderer.c_str());
        std::memset(&caps_, 0, sizeof caps_);
        caps_.DeviceType = D3DDEVTYPE_HAL;
        caps_.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
        caps_.CursorCaps = D3DCURSORCAPS_COLOR;
        caps_.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
        // Texture size and stage counts come from the probe; for the null adapter they come from
        // CreateNullDirect3D's fixed figures.
        caps_.MaxTextureWidth = caps_.MaxTextureHeight = info.maxTextureSize;
        caps_.MaxAnisotropy = 1;
        caps_.MaxTextureBlendStages = caps_.MaxSimultaneousTextures = info.textureUnits;
        // Eight lights, the same number the renderer places in GL.
        caps_.MaxActiveLights = 8;
        caps_.MaxPrimitiveCount = 0xFFFFF;
        caps_.MaxVertexIndex = 0xFFFFF;
        caps_.MaxStreams = 1;
        caps_.MaxStreamStride = 256;
    }

    ~CAdapter() override
    {
        // Releases the video reference that Direct3DCreate8 took; the null adapter took none.
        if (openGL_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::uint32_t GetAdapterCount() override { return 1; }

    HRESULT GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t, D3DADAPTER_IDENTIFIER8* identifier) override
    {
        if (adapter != 0 || !identifier)
            return D3DERR_INVALIDCALL;
        *identifier = identifier_;
        return D3D_OK;
    }

    std::uint32_t GetAdapterModeCount(std::uint32_t adapter) override
    {
        // Any adapter other than 0 has no modes.
        return adapter == 0 ? static_cast<std::uint32_t>(Modes().size()) : 0;
    }

    HRESULT EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode, D3DDISPLAYMODE* displayMode) override
    {
        // The list is rebuilt on every call, so mode indices follow the current desktop.
        std::vector<D3DDISPLAYMODE> modes = Modes();
        if (adapter != 0 || mode >= modes.size() || !displayMode)
            return D3DERR_INVALIDCALL;
        *displayMode = modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE* displayMode) override
    {
        if (adapter != 0 || !displayMode)
            return D3DERR_INVALIDCALL;
        *displayMode = Desktop();
        return D3D_OK;
    }

    HRESULT CheckDeviceType(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            int) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        // Only a 32-bit display with a 32-bit back buffer, with or without alpha, is reported as
        // usable.
        bool ok = displayFormat == D3DFMT_X8R8G8B8 &&
                  (backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8);
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, std::uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        // A depth-stencil usage must ask about a surface in a depth format. Every other usage is
        // checked against the texture list, whatever the resource type.
        bool ok = (usage & D3DUSAGE_DEPTHSTENCIL) ? resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat)
                                                  : IsTextureFormat(checkFormat);
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                   D3DFORMAT depthStencilFormat) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        return IsDepthFormat(depthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        // A bad adapter or a null pointer is an invalid call, while a non-HAL type is a valid
        // question with a negative answer.
        if (adapter != 0 || !caps)
            return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        *caps = caps_;
        return D3D_OK;
    }

    HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, SDL_Window* focusWindow, std::uint32_t,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override
    {
        // The out pointer is cleared before any other check, so every failure after this point
        // leaves it null.
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (adapter != 0 || type != D3DDEVTYPE_HAL || !parameters)
            return D3DERR_INVALIDCALL;
        // Works on a copy, which is written back to the caller only once the device is made.
        D3DPRESENT_PARAMETERS wanted = *parameters;
        if (!wanted.hDeviceWindow)
            wanted.hDeviceWindow = focusWindow;
        // A zero width or height takes the window's size under OpenGL, and 640 by 480 otherwise.
        if (wanted.BackBufferWidth == 0 || wanted.BackBufferHeight == 0) {
            int width = GameWidth, height = GameHeight;
            if (openGL_ && wanted.hDeviceWindow)
                SDL_GetWindowSize(wanted.hDeviceWindow, &width, &height);
            wanted.BackBufferWidth = static_cast<std::uint32_t>(width);
            wanted.BackBufferHeight = static_cast<std::uint32_t>(height);
        }
        // An unknown back buffer format becomes X8R8G8B8, one of the two that CheckDeviceType
        // accepts.
        if (wanted.BackBufferFormat == D3DFMT_UNKNOWN)
            wanted.BackBufferFormat = D3DFMT_X8R8G8B8;
        std::unique_ptr<CGLRenderer> renderer;
        // The null adapter skips the renderer, so the device it makes is a null device.
        if (openGL_) {
            renderer = CGLRenderer::Create(wanted);
            // When no renderer can be made, the call fails and nothing is written back to the
            // caller.
            if (!renderer)
                return D3DERR_NOTAVAILABLE;
        }
        *parameters = wanted;
        *device = new CDevice(this, caps_, wanted, std::move(renderer));
        return D3D_OK;
    }

private:
    D3DDISPLAYMODE Desktop() const
    {
        // Starts as the game's mode at 60 Hz. That value is kept when there is no GL, video is not
        // initialised, or SDL cannot read display 0.
        D3DDISPLAYMODE desktop{GameWidth, GameHeight, 60, D3DFMT_X8R8G8B8};
        SDL_DisplayMode mode;
        if (openGL_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            desktop.Width = static_cast<std::uint32_t>(mode.w);
            desktop.Height = static_cast<std::uint32_t>(mode.h);
            desktop.RefreshRate = static_cast<std::uint32_t>(mode.refresh_rate);
        }
        return desktop;
    }

    std::vector<D3DDISPLAYMODE> Modes() const
    {
        // A 1920 by 1080 desktop gives two modes, with 640 by 480 first; a 640 by 480 desktop
        // gives one.
        std::vector<D3DDISPLAYMODE> modes{{GameWidth, GameHeight, 60, D3DFMT_X8R8G8B8}};
        D3DDISPLAYMODE desktop = Desktop();
        if (desktop.Width != GameWidth || desktop.Height != GameHeight)
            modes.push_back(desktop);
        return modes;
    }

    bool openGL_;
    D3DADAPTER_IDENTIFIER8 identifier_;
    D3DCAPS8 caps_;
};

} // namespace

IDirect3D8* CreateNullDirect3D()
{
    // Fixed figures for the null adapter: a renderer name, a 4096 texel limit and four texture
    // units.
    GLAdapterInfo info{"Null device", 4096, 4};
    return new CAdapter(false, info);
}

} // namespace D3D8

IDirect3D8* Direct3DCreate8(std::uint32_t sdkVersion)
{
    // Any other SDK version gets no object.
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // The adapter keeps video initialised for its display modes and devices. Taking that
    // reference before the probe keeps the display connection open across it: a virtual
    // server with no other client resets when it closes, and the reopen then fails.
    if (!Win32::InitVideoSubSystem())
        return nullptr;
    D3D8::GLAdapterInfo info;
    if (!D3D8::ProbeOpenGL(&info)) {
        // Drops the reference taken above when OpenGL is unusable, so a failed create leaves
        // nothing initialised.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return new D3D8::CAdapter(true, info);
}
