// The main window's Direct3D and sound: created with the window's visibility, reset
// after a lost device, and one frame of the current state.
#include "Controller/ControllerWnd.h"

#include "Controller/State.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/DisplayEnumeration.h"
#include "DX8/TextureFont.h"
#include "GameData/DataLoader.h"
#include "GameData/ObjectPool.h"
#include "LibTavirno/TavirnoException.h"
#include "Platform/MFC/Resources.h"
#include "Platform/Win32/Kernel.h"

#include <cstdio>

namespace Controller {

namespace {
constexpr std::uint32_t SdkVersion = 220;
constexpr double Megabyte = 1024.0 * 1024.0;
// Below this many megabytes the pool is told to spare texture memory.
constexpr int LowTextureMemory = 17;
} // namespace

IDirect3D8* CControllerWnd::CreateDirect3DObject() { return Direct3DCreate8(SdkVersion); }

// Throws with code 1 when Direct3D cannot be created; the display enumeration built from it has to
// exist before CreateDevice reads adapters, devices and modes from it.
void CControllerWnd::CreateDirect3D()
{
    m_direct3d = CreateDirect3DObject();
    if (!m_direct3d)
        Tavirno::ThrowTavirnoException(1);
    m_displayEnumeration = new CDisplayEnumeration(m_direct3d);
}

void CControllerWnd::ShowMainWindow()
{
    // A non-null device means the window is already shown, so a second call does nothing;
    // HideMainWindow uses the opposite test.
    if (m_device)
        return;
    ShowWindow(true);
    CreateSoundPlayer();
    CreateDevice();
}

void CControllerWnd::HideMainWindow()
{
    if (!m_device)
        return;
    // Teardown runs the reverse way: sound, then the font made for the device, then the object
    // pool and the device itself.
    ReleaseSoundPlayer();
    delete m_font;
    m_font = nullptr;
    ReleaseDevice();
    ShowWindow(false);
    // The cursor is the whole screen's here: without the device the dialogs need it back.
    OnSetCursor();
}

void CControllerWnd::CreateSoundPlayer()
{
    // The component outlives hide and show, so the library is loaded and its three entry points
    // are looked up by name once.
    if (!m_soundComponent) {
        m_soundComponent = new SoundComponent;
        Win32::HMODULE module = Win32::LoadLibraryA("Sound.dll");
        m_soundComponent->Module = module;
        if (module) {
            m_soundComponent->CreateDirectSoundControl = reinterpret_cast<CreateDirectSoundControlProc>(
                Win32::GetProcAddress(module, "CreateDirectSoundControl"));
            m_soundComponent->CreateWaveDataFromFile = reinterpret_cast<CreateWaveDataFromFileProc>(
                Win32::GetProcAddress(module, "CreateWaveDataFromFile"));
            m_soundComponent->OpenStream =
                reinterpret_cast<OpenStreamProc>(Win32::GetProcAddress(module, "OpenStream"));
        }
    }
    ISoundControl* control = nullptr;
    if (m_soundComponent->CreateDirectSoundControl) {
        control = m_soundComponent->CreateDirectSoundControl();
        if (control)
            control->Initialize(GetSafeHwnd(), 0);
    }
    // Without a control the player stays silent.
    auto* player = new CSoundPlayerImpl;
    player->Initialize(control, m_dataLoader);
    m_soundPlayer = player;
    // Each new player starts with the stored options.
    m_soundPlayer->ApplyOption(*m_optionData);
}

void CControllerWnd::ReleaseSoundPlayer()
{
    delete m_soundPlayer;
    m_soundPlayer = nullptr;
}

void CControllerWnd::CreateDevice()
{
    const CDisplayEnumeration::AdapterRecord& adapter = m_displayEnumeration->GetAdapter(m_adapterIndex);
    // For example, with a stored device index of -1 and an adapter whose CurrentDevice is 0,
    // device 0 is used, and its CurrentMode picks the mode the same way.
    int deviceIndex = m_deviceIndex < 0 ? adapter.CurrentDevice : m_deviceIndex;
    const CDisplayEnumeration::DeviceRecord& device = adapter.Devices[static_cast<std::size_t>(deviceIndex)];
    int modeIndex = m_modeIndex < 0 ? device.CurrentMode : m_modeIndex;
    const CDisplayEnumeration::ModeRecord& mode = device.Modes[static_cast<std::size_t>(modeIndex)];
    bool windowed = m_optionData->WindowMode;

    // Cleared first so every field not set below is zero; ResetDevice later reuses the same
    // parameters.
    m_presentParameters = D3DPRESENT_PARAMETERS{};
    m_presentParameters.BackBufferCount = 1;
    m_presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_presentParameters.hDeviceWindow = GetSafeHwnd();
    m_presentParameters.Windowed = windowed;
    m_presentParameters.EnableAutoDepthStencil = m_autoDepthStencil;
    m_presentParameters.AutoDepthStencilFormat = mode.DepthStencilFormat;
    // Windowed, the back buffer matches the client area and the desktop format; full screen, it
    // takes the chosen mode's size and format.
    if (windowed) {
        m_presentParameters.BackBufferWidth = static_cast<std::uint32_t>(m_clientWidth);
        m_presentParameters.BackBufferHeight = static_cast<std::uint32_t>(m_clientHeight);
        m_presentParameters.BackBufferFormat = adapter.DesktopMode.Format;
    } else {
        m_presentParameters.BackBufferWidth = mode.Width;
        m_presentParameters.BackBufferHeight = mode.Height;
        m_presentParameters.BackBufferFormat = mode.Format;
    }

    IDirect3DDevice8* d3dDevice = nullptr;
    // A negative HRESULT is a failure and throws with code 3.
    if (m_direct3d->CreateDevice(adapter.Ordinal, device.DeviceType, GetSafeHwnd(),
                                 mode.Behavior, &m_presentParameters, &d3dDevice) < 0)
        Tavirno::ThrowTavirnoException(3);
    m_device = new DX8::CDirect3DDevice(m_direct3d, d3dDevice, this);
    // The wrapper holds its own reference from here on.
    d3dDevice->Release();
    // The pool is built on the new device and deleted before it in ReleaseDevice.
    CreateObjectPool();
    m_deviceDescription = BuildDeviceDescription(m_adapterIndex, deviceIndex, modeIndex);
    // Free texture memory at creation, in whole megabytes: 67108864 bytes gives 64; it stays the
    // second figure of GetDeviceText.
    m_textureMemory = static_cast<int>(m_device->GetD3DDevice()->GetAvailableTextureMem() / Megabyte);
    m_font = new CTextureFont("Arial Black", 10, DX8::FONT_BOLD);
    m_font->InitDeviceObjects(m_device->GetD3DDevice());
    m_font->RestoreDeviceObjects();
    ApplyCursor();
    // 16 MB or less marks the pool low on memory, 17 or more does not.
    m_objectPool->SetLowTextureMemory(m_textureMemory < LowTextureMemory);
}

void CControllerWnd::CreateObjectPool() { m_objectPool = new GameData::CObjectPool(m_dataLoader, m_device); }

void CControllerWnd::DeleteObjectPool()
{
    delete m_objectPool;
    m_objectPool = nullptr;
}

void CControllerWnd::ReleaseDevice()
{
    DeleteObjectPool();
    delete m_device;
    m_device = nullptr;
}

std::string CControllerWnd::BuildDeviceDescription(int adapterIndex, int deviceIndex, int modeIndex) const
{
    const CDisplayEnumeration::AdapterRecord& adapter = m_displayEnumeration->GetAdapter(adapterIndex);
    const CDisplayEnumeration::DeviceRecord& device = adapter.Devices[static_cast<std::size_t>(deviceIndex)];
    const CDisplayEnumeration::ModeRecord& mode = device.Modes[static_cast<std::size_t>(modeIndex)];
    bool hardware = device.DeviceType == D3DDEVTYPE_HAL;
    // The pure-device test comes first, since a pure device also has the hardware flag: HAL with
    // both gives "HAL (pure hw vp): " and the adapter description, while REF with only hardware
    // gives "REF (simulated hw vp)"; the format name ends either.
    std::string text = hardware ? "HAL" : device.DeviceType == D3DDEVTYPE_REF ? "REF" : "SW";
    std::uint32_t behavior = mode.Behavior;
    if ((behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (behavior & D3DCREATE_PUREDEVICE))
        text += hardware ? " (pure hw vp)" : " (simulated pure hw vp)";
    else if (behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        text += hardware ? " (hw vp)" : " (simulated hw vp)";
    else if (behavior & D3DCREATE_MIXED_VERTEXPROCESSING)
        text += hardware ? " (mixed vp)" : " (simulated mixed vp)";
    else if (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        text += " (sw vp)";
    if (hardware) {
        text += ": ";
        text += adapter.Identifier.Description;
    }
    text += " ";
    text += GetFormatName(mode.Format);
    return text;
}

std::string CControllerWnd::GetDeviceText() const
{
    // Shows free texture memory now against the figure at creation, as in "(40/64MB)", with 0 for
    // now while there is no device.
    int now = m_device ? static_cast<int>(m_device->GetD3DDevice()->GetAvailableTextureMem() / Megabyte) : 0;
    char text[1024];
    std::snprintf(text, sizeof text, "%s (%d/%dMB)", m_deviceDescription.c_str(), now, m_textureMemory);
    return text;
}

void CControllerWnd::SetCursor(int type)
{
    // 1 loads the arrow, 2 the hand, and any other type stores no cursor.
    m_cursor = type == 1   ? Win32::LoadCursor(ArrowCursorId)
               : type == 2 ? Win32::LoadCursor(HandCursorId)
                           : nullptr;
    // Without a device the window's cursor is set directly.
    if (m_device)
        ApplyCursor();
    else
        OnSetCursor();
}

// Windowed, the system cursor is used; full screen, the device draws it.
void CControllerWnd::ApplyCursor()
{
    if (!m_optionData->WindowMode && m_cursor)
        m_device->SetCursorFromIcon(m_cursor);
    OnSetCursor();
}

void CControllerWnd::OnSetCursor()
{
    // Full screen with a device, the system cursor is hidden and the device's own is shown only
    // when one is stored.
    if (m_device && !m_optionData->WindowMode) {
        Win32::SetCursor(nullptr);
        m_device->GetD3DDevice()->ShowCursor(m_cursor != nullptr);
        return;
    }
    // With none stored the window's own cursor shows, as the window system's default would.
    Win32::SetCursor(m_cursor ? m_cursor : Win32::LoadCursor(ArrowCursorId));
}

void CControllerWnd::RunFrame(double clock)
{
    // States without the Direct3D flag are updated with no clear, scene or present.
    if (m_currentState->GetFlags() & CState::Direct3D) {
        // While the device is lost the whole frame is skipped, the state's update included.
        if (!CheckDevice())
            return;
        // Clears to black and the depth buffer to its far value 1.0.
        m_device->GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        m_device->BeginScene();
    }
    m_currentState->Update(clock);
    // The update may have closed the window.
    if (!m_currentState || !(m_currentState->GetFlags() & CState::Direct3D) || !m_device)
        return;
    // The frame-rate text is drawn inside the scene, before EndScene and Present.
    DrawFrameRate();
    m_device->GetD3DDevice()->EndScene();
    CountFrameRate();
    m_device->GetD3DDevice()->Present(nullptr, nullptr, nullptr, nullptr);
    // While F1 is held, Spec.txt is rewritten after every presented frame.
    if (m_f1Down)
        WriteSpec();
}

bool CControllerWnd::CheckDevice()
{
    Com::HRESULT result = m_device->GetD3DDevice()->TestCooperativeLevel();
    // A lost device cannot be reset yet; a device ready for reset is reset and the frame goes on.
    if (result == D3DERR_DEVICELOST)
        return false;
    if (result == D3DERR_DEVICENOTRESET)
        ResetDevice();
    return true;
}

void CControllerWnd::ResetDevice()
{
    // The desktop format may have changed while the device was lost, and a windowed back buffer
    // has to match it.
    if (m_optionData->WindowMode) {
        m_displayEnumeration->RefreshDesktopModes();
        m_presentParameters.BackBufferFormat = m_displayEnumeration->GetAdapter(m_adapterIndex).DesktopMode.Format;
    }
    // The state and the font release their device objects before Reset and restore them after it,
    // in that order; Reset failing throws with code 4.
    m_currentState->OnLostDevice();
    m_font->InvalidateDeviceObjects();
    if (m_device->GetD3DDevice()->Reset(&m_presentParameters) < 0)
        Tavirno::ThrowTavirnoException(4);
    ApplyCursor();
    m_font->RestoreDeviceObjects();
    m_currentState->OnResetDevice(m_device->GetD3DDevice());
}

void CControllerWnd::DrawFrameRate()
{
    if (!(m_debugFlags & ShowFpsFlag))
        return;
    char text[1024];
    std::snprintf(text, sizeof text, "%dFPS", static_cast<int>(m_frameRate));
    DrawText(0, 0, 0xFF808080, text);
    std::snprintf(text, sizeof text, "%s", GetDeviceText().c_str());
    DrawText(80, 0, 0xFF808080, text);
}

void CControllerWnd::CountFrameRate()
{
    // The wide tick count: the 32-bit one wraps after 49.7 days and would stop the count.
    if (m_measurementStart == 0)
        m_measurementStart = static_cast<double>(Win32::GetTickCount64());
    m_frameCount += 1;
    double now = static_cast<double>(Win32::GetTickCount64());
    if (now - m_measurementStart <= 1000)
        return;
    // For example, 75 frames over 1250 ms give 75 * 1000 / 1250 = 60 frames per second; the rate
    // changes only once a window of more than a second has passed.
    m_frameRate = m_frameCount * 1000 / (now - m_measurementStart);
    m_frameCount = 0;
    m_measurementStart = static_cast<double>(Win32::GetTickCount64());
}

void CControllerWnd::WriteSpec()
{
    // Each call overwrites the file; when it cannot be opened nothing is written.
    std::FILE* file = std::fopen("Spec.txt", "wb");
    if (!file)
        return;
    std::string text = GetDeviceText() + "\r\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

} // namespace Controller
