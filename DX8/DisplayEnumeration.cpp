/*
 * Finds the usable displays. Each adapter gets the 640 by 480 modes it offers, one per format. For
 * the HAL and REF device types in turn, each format is tested for device support, a
 * vertex-processing behaviour and, when wanted, a depth-stencil format. A device keeps the modes
 * whose format passed, with a default mode that prefers 16 bits. Enumerate then makes current the
 * first adapter and device able to render windowed, or else marks the set full-screen only.
 */
#include "DX8/DisplayEnumeration.h"

#include "LibTavirno/TavirnoException.h"

#include <algorithm>

namespace {

// Only modes of exactly this size are kept.
constexpr std::uint32_t GameWidth = 640;
constexpr std::uint32_t GameHeight = 480;

struct DepthCandidate {
    D3DFORMAT format;
    std::uint32_t depthBits;
    std::uint32_t stencilBits;
};

// The order matters, because FindDepthStencil takes the first entry that meets the minimum bits
// and passes both checks. With the defaults (16 depth, 0 stencil) D16 is tried first; a minimum of
// 1 stencil bit would skip it and start at D15S1.
constexpr DepthCandidate DepthCandidates[] = {
    {D3DFMT_D16, 16, 0},  {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
    {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
};

// These three formats make up the preferred default mode; other 16-bit formats such as A4R4G4B4 do
// not count.
bool IsSixteenBit(D3DFORMAT format)
{
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

} // namespace

const char* GetFormatName(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8: return "24bits";
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return "32bits";
    case D3DFMT_R5G6B5: return "16bits(565)";
    case D3DFMT_X1R5G5B5: return "16bits(x555)";
    case D3DFMT_A1R5G5B5: return "16bits(a555)";
    case D3DFMT_A4R4G4B4: return "16bits(a444)";
    case D3DFMT_R3G3B2: return " 8bits";
    case D3DFMT_A8R3G3B2: return "16bits(a332)";
    case D3DFMT_X4R4G4B4: return "16bits(x444)";
    default: return "Unknown";
    }
}

CDisplayEnumeration::CDisplayEnumeration(IDirect3D8* direct3d) : m_direct3d(direct3d)
{
    // Enumerate fails only when no adapter kept any device with a mode.
    if (Com::Failed(Enumerate()))
        Tavirno::ThrowTavirnoException(2);
}

void CDisplayEnumeration::RefreshDesktopModes()
{
    for (AdapterRecord& adapter : m_adapters)
        m_direct3d->GetAdapterDisplayMode(adapter.Ordinal, &adapter.DesktopMode);
}

HRESULT CDisplayEnumeration::Enumerate()
{
    for (std::uint32_t adapter = 0; adapter < m_direct3d->GetAdapterCount(); ++adapter) {
        AdapterRecord record;
        // A failed adapter is dropped, so indices into m_adapters need not equal Direct3D
        // ordinals.
        if (BuildAdapter(adapter, &record))
            m_adapters.push_back(std::move(record));
    }
    if (m_adapters.empty())
        return Com::E_FAIL;
    for (std::size_t a = 0; a < m_adapters.size(); ++a) {
        std::vector<DeviceRecord>& devices = m_adapters[a].Devices;
        // The first adapter in list order that has a windowed-capable device wins, and its first
        // such device becomes current.
        auto windowed = std::find_if(devices.begin(), devices.end(), [](const DeviceRecord& d) { return d.CanDoWindowed; });
        if (windowed != devices.end()) {
            m_currentAdapter = static_cast<int>(a);
            m_adapters[a].CurrentDevice = static_cast<int>(windowed - devices.begin());
            m_windowed = true;
            m_fullScreenOnly = false;
            return D3D_OK;
        }
    }
    // With no windowed device, the current adapter and device stay 0 and m_windowed stays false.
    m_fullScreenOnly = true;
    return D3D_OK;
}

bool CDisplayEnumeration::BuildAdapter(std::uint32_t adapter, AdapterRecord* record)
{
    record->Ordinal = adapter;
    m_direct3d->GetAdapterIdentifier(adapter, 0, &record->Identifier);
    m_direct3d->GetAdapterDisplayMode(adapter, &record->DesktopMode);

    // One 640 by 480 mode per format, whatever its refresh rate; the desktop format is tried first.
    std::vector<D3DFORMAT> formats{record->DesktopMode.Format};
    std::vector<D3DDISPLAYMODE> modes;
    for (std::uint32_t i = 0; i < m_direct3d->GetAdapterModeCount(adapter); ++i) {
        D3DDISPLAYMODE mode;
        if (Com::Failed(m_direct3d->EnumAdapterModes(adapter, i, &mode)) || mode.Width != GameWidth ||
            mode.Height != GameHeight)
            continue;
        if (std::none_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) { return m.Format == mode.Format; }))
            modes.push_back(mode);
        // The desktop format stays in formats even without a 640 by 480 mode, so that it can still
        // be tested for windowed use further on.
        if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end())
            formats.push_back(mode.Format);
    }

    // HAL is tried before REF, so a qualifying HAL device is always Devices[0].
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
        DeviceRecord device;
        device.DeviceType = type;
        device.Name = type == D3DDEVTYPE_HAL ? "HAL" : "REF";
        // A device type whose caps cannot be read is skipped entirely.
        if (Com::Failed(m_direct3d->GetDeviceCaps(adapter, type, &device.Caps)))
            continue;
        struct Usable {
            D3DFORMAT format;
            std::uint32_t behavior;
            D3DFORMAT depthStencil;
        };
        std::vector<Usable> usable;
        for (D3DFORMAT format : formats) {
            // The back buffer is tested in the same format as the display.
            if (Com::Failed(m_direct3d->CheckDeviceType(adapter, type, format, format, 0)))
                continue;
            std::uint32_t behavior = 0;
            if (!FindBehavior(device.Caps, format, &behavior))
                continue;
            D3DFORMAT depthStencil = D3DFMT_UNKNOWN;
            // Without a depth buffer wanted, depthStencil stays D3DFMT_UNKNOWN and the format is
            // not dropped.
            if (m_depthBufferWanted && !FindDepthStencil(adapter, type, format, &depthStencil))
                continue;
            usable.push_back({format, behavior, depthStencil});
        }
        auto find = [&](D3DFORMAT format) {
            return std::find_if(usable.begin(), usable.end(), [&](const Usable& u) { return u.format == format; });
        };
        for (const D3DDISPLAYMODE& mode : modes)
            if (auto it = find(mode.Format); it != usable.end())
                device.Modes.push_back({mode.Width, mode.Height, mode.Format, it->behavior, it->depthStencil});
        auto sixteen = std::find_if(device.Modes.begin(), device.Modes.end(),
                                    [](const ModeRecord& m) { return IsSixteenBit(m.Format); });
        // The default is the first 16-bit mode, or else the last mode. For [X8R8G8B8, R5G6B5] it
        // is 1; for [X8R8G8B8, A8R8G8B8] it is also 1. An empty list gives -1, but such a device
        // is not kept.
        device.CurrentMode = sixteen != device.Modes.end() ? static_cast<int>(sixteen - device.Modes.begin())
                                                           : static_cast<int>(device.Modes.size()) - 1;
        // Windowed use needs the desktop format to have passed the tests, not a 640 by 480 mode in
        // it, plus the caps bit.
        if (find(record->DesktopMode.Format) != usable.end() && (device.Caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) {
            device.CanDoWindowed = true;
            device.Windowed = true;
        }
        if (!device.Modes.empty())
            record->Devices.push_back(std::move(device));
    }
    return !record->Devices.empty();
}

bool CDisplayEnumeration::FindBehavior(const D3DCAPS8& caps, D3DFORMAT format, std::uint32_t* behavior) const
{
    std::vector<std::uint32_t> candidates;
    // Candidates go from strongest to weakest, and software processing is always offered last.
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
            candidates.push_back(D3DCREATE_PUREDEVICE | D3DCREATE_HARDWARE_VERTEXPROCESSING);
        candidates.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        candidates.push_back(D3DCREATE_MIXED_VERTEXPROCESSING);
    }
    candidates.push_back(D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    for (std::uint32_t candidate : candidates) {
        // ConfirmDevice rejects the pure device, so a card with hardware T&L ends up with plain
        // hardware vertex processing.
        if (ConfirmDevice(caps, candidate, format)) {
            *behavior = candidate;
            return true;
        }
    }
    return false;
}

// The game reads states back from the device, which a pure device cannot answer.
bool CDisplayEnumeration::ConfirmDevice(const D3DCAPS8&, std::uint32_t behavior, D3DFORMAT) const
{
    return (behavior & D3DCREATE_PUREDEVICE) == 0;
}

bool CDisplayEnumeration::FindDepthStencil(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT format,
                                           D3DFORMAT* depthStencil) const
{
    for (const DepthCandidate& candidate : DepthCandidates) {
        if (candidate.depthBits < m_minDepthBits || candidate.stencilBits < m_minStencilBits)
            continue;
        // The format must serve as a depth-stencil surface and also match this render-target
        // format.
        if (Com::Failed(m_direct3d->CheckDeviceFormat(adapter, type, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                                      candidate.format)) ||
            Com::Failed(m_direct3d->CheckDepthStencilMatch(adapter, type, format, format, candidate.format)))
            continue;
        *depthStencil = candidate.format;
        return true;
    }
    return false;
}
