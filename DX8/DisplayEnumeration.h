#pragma once
// Every display adapter with the device types it supports and, for each, the 640 by 480
// display modes that can be used, with their vertex processing and depth-stencil format.
#include "Platform/D3D8/D3D8.h"

#include <vector>

// The display name of a back-buffer format ("32bits", "16bits(565)", ..., "Unknown").
const char* GetFormatName(D3DFORMAT format);

class CDisplayEnumeration {
public:
    struct ModeRecord {
        std::uint32_t Width;
        std::uint32_t Height;
        D3DFORMAT Format;
        std::uint32_t Behavior;
        D3DFORMAT DepthStencilFormat;
    };

    struct DeviceRecord {
        D3DDEVTYPE DeviceType;
        D3DCAPS8 Caps;
        std::vector<ModeRecord> Modes;
        const char* Name;
        bool CanDoWindowed = false;
        int CurrentMode = 0;
        bool Windowed = false;
    };

    struct AdapterRecord {
        // Direct3D's number for the adapter: adapters without a usable mode leave gaps in the list.
        std::uint32_t Ordinal = 0;
        D3DADAPTER_IDENTIFIER8 Identifier;
        D3DDISPLAYMODE DesktopMode;
        std::vector<DeviceRecord> Devices;
        int CurrentDevice = 0;
    };

    // Enumerates at once; with no usable adapter throws the product exception, code 2.
    explicit CDisplayEnumeration(IDirect3D8* direct3d);

    int GetAdapterCount() const { return static_cast<int>(m_adapters.size()); }
    const AdapterRecord& GetAdapter(int index) const { return m_adapters[index]; }
    int GetCurrentAdapter() const { return m_currentAdapter; }
    bool IsFullScreenOnly() const { return m_fullScreenOnly; }
    bool IsWindowed() const { return m_windowed; }
    // Reads every adapter's desktop mode again (before a windowed reset).
    void RefreshDesktopModes();

private:
    HRESULT Enumerate();
    bool BuildAdapter(std::uint32_t adapter, AdapterRecord* record);
    bool FindBehavior(const D3DCAPS8& caps, D3DFORMAT format, std::uint32_t* behavior) const;
    bool FindDepthStencil(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT* depthStencil) const;
    bool ConfirmDevice(const D3DCAPS8& caps, std::uint32_t behavior, D3DFORMAT format) const;

    IDirect3D8* m_direct3d;
    std::vector<AdapterRecord> m_adapters;
    bool m_fullScreenOnly = false;
    int m_currentAdapter = 0;
    bool m_depthBufferWanted = true;
    bool m_windowed = false;
    std::uint32_t m_minDepthBits = 16;
    std::uint32_t m_minStencilBits = 0;
};
