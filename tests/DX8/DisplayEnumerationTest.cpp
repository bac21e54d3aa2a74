/*
 * Tests the display enumeration against a table-driven fake Direct3D object, and once against the
 * real OpenGL-backed one. FakeAdapter describes an adapter's desktop mode, mode list, capabilities
 * and accepted formats. FakeDirect3D answers every query from that table by adapter number, so
 * each case only edits the table and then inspects the adapters, devices and modes that are kept.
 * When no adapter survives, construction throws a product exception pointer with code 2, which the
 * tests free with Delete.
 */
#include "DX8/DisplayEnumeration.h"
#include "LibTavirno/TavirnoException.h"
#include "support/GLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

// An adapter object described by a table: its adapters, modes, capabilities and accepted formats.
struct FakeAdapter {
    // The enumeration reads this at construction and again on RefreshDesktopModes.
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    // Empty by default, so a default adapter has no 640 by 480 mode and is dropped.
    std::vector<D3DDISPLAYMODE> modes;
    // With both flags the cases below expect hardware processing; clearing them gives software
    // processing.
    std::uint32_t devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    std::uint32_t caps2 = D3DCAPS2_CANRENDERWINDOWED;
    bool hasReference = false;
    // The display formats CheckDeviceType accepts; a desktop format outside this set cannot render
    // windowed.
    std::set<D3DFORMAT> displayFormats{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    // The depth formats CheckDeviceFormat accepts, whatever usage or resource type is asked for.
    std::set<D3DFORMAT> depthFormats{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
    // The depth formats CheckDepthStencilMatch accepts, whatever the display and back-buffer
    // formats are.
    std::set<D3DFORMAT> depthMatches{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
};

class FakeDirect3D final : public IDirect3D8 {
public:
    explicit FakeDirect3D(std::vector<FakeAdapter> adapters) : adapters(std::move(adapters)) {}

    HRESULT QueryInterface(const Com::IID&, void**) override { return Com::E_NOINTERFACE; }
    // Reference counting does nothing, so the object can live on the stack and Release never frees
    // it.
    Com::ULONG AddRef() override { return 1; }
    Com::ULONG Release() override { return 1; }

    std::uint32_t GetAdapterCount() override { return static_cast<std::uint32_t>(adapters.size()); }
    HRESULT GetAdapterIdentifier(std::uint32_t a, std::uint32_t, D3DADAPTER_IDENTIFIER8* identifier) override
    {
        std::memset(identifier, 0, sizeof *identifier);
        // Each adapter describes itself by its own number, which lets tests tell which adapter was
        // kept.
        std::snprintf(identifier->Description, sizeof identifier->Description, "adapter %u", a);
        return D3D_OK;
    }
    std::uint32_t GetAdapterModeCount(std::uint32_t a) override
    {
        // Adapter numbers index the table directly, so only numbers below GetAdapterCount are
        // valid.
        return static_cast<std::uint32_t>(adapters[a].modes.size());
    }
    HRESULT EnumAdapterModes(std::uint32_t a, std::uint32_t i, D3DDISPLAYMODE* mode) override
    {
        *mode = adapters[a].modes[i];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(std::uint32_t a, D3DDISPLAYMODE* mode) override
    {
        *mode = adapters[a].desktop;
        return D3D_OK;
    }
    HRESULT CheckDeviceType(std::uint32_t a, D3DDEVTYPE, D3DFORMAT format, D3DFORMAT, int) override
    {
        // Only the display format is checked; the device type, back-buffer format and windowed
        // flag are ignored.
        return adapters[a].displayFormats.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(std::uint32_t a, D3DDEVTYPE, D3DFORMAT, std::uint32_t, D3DRESOURCETYPE,
                              D3DFORMAT format) override
    {
        return adapters[a].depthFormats.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(std::uint32_t a, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT format) override
    {
        return adapters[a].depthMatches.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(std::uint32_t a, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        // A reference device exists only where the table says so; the hardware device always
        // answers.
        if (type == D3DDEVTYPE_REF && !adapters[a].hasReference)
            return D3DERR_NOTAVAILABLE;
        std::memset(caps, 0, sizeof *caps);
        caps->DeviceType = type;
        caps->DevCaps = adapters[a].devCaps;
        caps->Caps2 = adapters[a].caps2;
        return D3D_OK;
    }
    HRESULT CreateDevice(std::uint32_t, D3DDEVTYPE, SDL_Window*, std::uint32_t, D3DPRESENT_PARAMETERS*,
                         IDirect3DDevice8**) override
    {
        // Always fails; the cases rely on enumeration needing no device.
        return D3DERR_NOTAVAILABLE;
    }

    std::vector<FakeAdapter> adapters;
};

// Modes default to 640 by 480, the size an adapter needs to be kept.
D3DDISPLAYMODE Mode(std::uint32_t refresh, D3DFORMAT format, std::uint32_t width = 640, std::uint32_t height = 480)
{
    return {width, height, refresh, format};
}

TEST(FormatNameTest, NamesEveryBackBufferFormat)
{
    // Each pair is a D3DFORMAT value and the text expected for it. 28 and 80 have no name and give
    // "Unknown", and the eight-bit name keeps its leading space.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {20, "24bits"},       {21, "32bits"},       {22, "32bits"},       {23, "16bits(565)"},
        {24, "16bits(x555)"}, {25, "16bits(a555)"}, {26, "16bits(a444)"}, {27, " 8bits"},
        {29, "16bits(a332)"}, {30, "16bits(x444)"}, {28, "Unknown"},      {80, "Unknown"},
    };
    for (const auto& [format, name] : cases)
        EXPECT_STREQ(name, GetFormatName(static_cast<D3DFORMAT>(format))) << format;
}

struct EnumerationCase {
    const char* name;
    // Edits a table that starts as one default adapter.
    std::function<void(std::vector<FakeAdapter>&)> arrange;
    // None: no adapter is kept, and the product exception with code 2 is expected.
    std::function<void(const CDisplayEnumeration&)> check;
};

// The first device of the first kept adapter, which most cases inspect.
const CDisplayEnumeration::DeviceRecord& FirstDevice(const CDisplayEnumeration& e) { return e.GetAdapter(0).Devices[0]; }

const EnumerationCase Cases[] = {
    {"one mode per format whatever the refresh rate",
     [](auto& a) { a[0].modes = {Mode(60, D3DFMT_X8R8G8B8), Mode(75, D3DFMT_X8R8G8B8), Mode(60, D3DFMT_X8R8G8B8, 800, 600)}; },
     [](const auto& e) {
         // The 75 Hz copy of the same mode collapses into one entry, and the 800 by 600 mode is
         // left out.
         ASSERT_EQ(1u, FirstDevice(e).Modes.size());
         EXPECT_EQ(640u, FirstDevice(e).Modes[0].Width);
     }},
    {"a sixteen-bit mode is chosen before others",
     [](auto& a) { a[0].modes = {Mode(60, D3DFMT_X8R8G8B8), Mode(60, D3DFMT_R5G6B5)}; },
     [](const auto& e) {
         const auto& d = FirstDevice(e);
         // CurrentMode points at the R5G6B5 entry even though the X8R8G8B8 mode was listed first.
         EXPECT_EQ(D3DFMT_R5G6B5, d.Modes[d.CurrentMode].Format);
     }},
    {"only thirty-two bits: the last mode",
     [](auto& a) { a[0].modes = {Mode(60, D3DFMT_X8R8G8B8)}; },
     [](const auto& e) { EXPECT_EQ(D3DFMT_X8R8G8B8, FirstDevice(e).Modes[FirstDevice(e).CurrentMode].Format); }},
    {"hardware transform with a pure device takes hardware processing",
     [](auto& a) { a[0].modes = {Mode(60, D3DFMT_X8R8G8B8)}; },
     [](const auto& e) { EXPECT_EQ(0x40u, FirstDevice(e).Modes[0].Behavior); }},
    {"without hardware transform: software processing",
     [](auto& a) {
         a[0].modes = {Mode(60, D3DFMT_X8R8G8B8)};
         a[0].devCaps = 0;
     },
     [](const auto& e) { EXPECT_EQ(0x20u, FirstDevice(e).Modes[0].Behavior); }},
    {"a refused sixteen-bit depth match falls to twenty-four bits",
     [](auto& a) {
         a[0].modes = {Mode(60, D3DFMT_X8R8G8B8)};
         // With D16 refused, D24X8 is chosen while D24S8 is still accepted, so D24X8 is tried
         // before D24S8.
         a[0].depthMatches.erase(D3DFMT_D16);
     },
     [](const auto& e) { EXPECT_EQ(D3DFMT_D24X8, FirstDevice(e).Modes[0].DepthStencilFormat); }},
    {"a format without a depth format is dropped",
     [](auto& a) {
         a[0].modes = {Mode(60, D3DFMT_X8R8G8B8), Mode(60, D3DFMT_R5G6B5)};
         // Neither display format finds a depth format, so both modes go, the adapter goes with
         // them, and construction throws.
         a[0].depthFormats = {D3DFMT_D15S1};
     },
     nullptr},
    {"a desktop format that is not usable cannot render windowed",
     [](auto& a) {
         a[0].modes = {Mode(60, D3DFMT_R5G6B5)};
         // A8R8G8B8 is outside displayFormats, so the desktop format fails CheckDeviceType.
         a[0].desktop.Format = D3DFMT_A8R8G8B8;
     },
     [](const auto& e) {
         EXPECT_FALSE(FirstDevice(e).CanDoWindowed);
         EXPECT_TRUE(e.IsFullScreenOnly());
         EXPECT_FALSE(e.IsWindowed());
         // The only adapter stays current even though it cannot render windowed.
         EXPECT_EQ(0, e.GetCurrentAdapter());
     }},
    {"no windowed capability in the caps: full screen only",
     [](auto& a) {
         a[0].modes = {Mode(60, D3DFMT_X8R8G8B8)};
         a[0].caps2 = 0;
     },
     [](const auto& e) { EXPECT_TRUE(e.IsFullScreenOnly()); }},
    {"the second adapter is chosen when only it renders windowed",
     [](auto& a) {
         a[0].modes = {Mode(60, D3DFMT_X8R8G8B8)};
         a[0].caps2 = 0;
         // The copy becomes adapter 1 and differs only in rendering windowed.
         a.push_back(a[0]);
         a[1].caps2 = D3DCAPS2_CANRENDERWINDOWED;
     },
     [](const auto& e) {
         EXPECT_EQ(2, e.GetAdapterCount());
         // The adapter that can render windowed is chosen over the first one.
         EXPECT_EQ(1, e.GetCurrentAdapter());
         EXPECT_TRUE(e.IsWindowed());
         EXPECT_FALSE(e.IsFullScreenOnly());
     }},
    {"an adapter without a 640 by 480 mode is dropped",
     [](auto& a) {
         a[0].modes = {Mode(60, D3DFMT_X8R8G8B8, 800, 600)};
         // Adapter 1 keeps a 640 by 480 mode, while adapter 0 offers only 800 by 600.
         a.push_back(a[0]);
         a[1].modes = {Mode(60, D3DFMT_X8R8G8B8)};
     },
     [](const auto& e) {
         ASSERT_EQ(1, e.GetAdapterCount());
         // The kept adapter sits at list position 0 yet still describes itself as adapter 1.
         EXPECT_STREQ("adapter 1", e.GetAdapter(0).Identifier.Description);
     }},
    {"the reference device is listed after the hardware one",
     [](auto& a) {
         a[0].modes = {Mode(60, D3DFMT_X8R8G8B8)};
         a[0].hasReference = true;
     },
     [](const auto& e) {
         ASSERT_EQ(2u, e.GetAdapter(0).Devices.size());
         EXPECT_STREQ("HAL", e.GetAdapter(0).Devices[0].Name);
         EXPECT_STREQ("REF", e.GetAdapter(0).Devices[1].Name);
         // The hardware device stays current when a reference device is present.
         EXPECT_EQ(0, e.GetAdapter(0).CurrentDevice);
     }},
};

class EnumerationTest : public ::testing::TestWithParam<EnumerationCase> {};

TEST_P(EnumerationTest, Case)
{
    SCOPED_TRACE(GetParam().name);
    std::vector<FakeAdapter> adapters(1);
    GetParam().arrange(adapters);
    // The fake takes its own copy of the table.
    FakeDirect3D direct3d(adapters);
    try {
        CDisplayEnumeration enumeration(&direct3d);
        // Reaching here means construction succeeded, which a case without check must not do.
        ASSERT_TRUE(GetParam().check) << "expected no usable adapter";
        GetParam().check(enumeration);
    } catch (Tavirno::CTavirnoException* e) {
        EXPECT_EQ(2, e->Code);
        e->Delete();
        EXPECT_FALSE(GetParam().check) << "unexpected: no usable adapter";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EnumerationTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });


TEST(EnumerationFailureTest, NoUsableAdapterThrowsCodeTwo)
{
    // A default adapter has no modes, so nothing is kept.
    FakeDirect3D direct3d({FakeAdapter{}});
    try {
        CDisplayEnumeration enumeration(&direct3d);
        FAIL() << "no exception";
    } catch (Tavirno::CTavirnoException* e) {
        EXPECT_EQ(2, e->Code);
        e->Delete();
    }
}

TEST(EnumerationRefreshTest, RefreshReadsTheDesktopModeAgain)
{
    FakeAdapter adapter;
    adapter.modes = {Mode(60, D3DFMT_X8R8G8B8)};
    FakeDirect3D direct3d({adapter});
    CDisplayEnumeration enumeration(&direct3d);
    // The table changes after construction; the stored desktop mode keeps the old width until the
    // refresh.
    direct3d.adapters[0].desktop = {1280, 1024, 75, D3DFMT_X8R8G8B8};
    EXPECT_EQ(1024u, enumeration.GetAdapter(0).DesktopMode.Width);
    enumeration.RefreshDesktopModes();
    EXPECT_EQ(1280u, enumeration.GetAdapter(0).DesktopMode.Width);
    EXPECT_EQ(75u, enumeration.GetAdapter(0).DesktopMode.RefreshRate);
}

TEST(EnumerationRefreshTest, RefreshAsksEachAdapterByItsOwnNumber)
{
    // The first adapter has no 640 by 480 mode, so the kept one is adapter 1 at list position 0.
    FakeAdapter unusable;
    FakeAdapter usable;
    usable.modes = {Mode(60, D3DFMT_X8R8G8B8)};
    FakeDirect3D direct3d({unusable, usable});
    CDisplayEnumeration enumeration(&direct3d);
    ASSERT_EQ(1, enumeration.GetAdapterCount());
    // Adapter 0's new 800 width would show up if the refresh asked by list position; 1280 shows it
    // asks adapter 1.
    direct3d.adapters[0].desktop = {800, 600, 60, D3DFMT_R5G6B5};
    direct3d.adapters[1].desktop = {1280, 1024, 75, D3DFMT_X8R8G8B8};
    enumeration.RefreshDesktopModes();
    EXPECT_EQ(1280u, enumeration.GetAdapter(0).DesktopMode.Width);
}

TEST(EnumerationRefreshTest, TheOpenGLAdapterAlwaysOffersTheGamesMode)
{
    KeepMesaMapped();
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, direct3d) << "no OpenGL adapter";
    // Against the real adapter, the current mode is expected to be 32-bit with hardware
    // processing, as in the fake's pure-device case, and a 16-bit depth format.
    CDisplayEnumeration enumeration(direct3d);
    ASSERT_EQ(1, enumeration.GetAdapterCount());
    const auto& device = enumeration.GetAdapter(0).Devices[0];
    EXPECT_TRUE(enumeration.IsWindowed());
    EXPECT_EQ(D3DFMT_X8R8G8B8, device.Modes[device.CurrentMode].Format);
    EXPECT_EQ(0x40u, device.Modes[device.CurrentMode].Behavior);
    EXPECT_EQ(D3DFMT_D16, device.Modes[device.CurrentMode].DepthStencilFormat);
    direct3d->Release();
}

} // namespace
