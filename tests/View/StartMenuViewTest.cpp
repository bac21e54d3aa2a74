// The start menu: the display choice with its defaults, the four events, and the
// window drawn with its own device.
#include "ViewFixture.h"

#include "DX8/DisplayEnumeration.h"
#include "Platform/Win32/User.h"
#include "GameData/GameFont.h"
#include "Platform/MFC/Exception.h"
#include "View/DropDownList.h"
#include "View/StartMenuView.h"
#include "Platform/D3D8/Device.h"
#include "support/GLTest.h"

#include <cstdlib>

#include <cstring>

using namespace View;
using namespace Win32;

namespace {

// Two adapters; the second offers a reference device as well, and formats 22 and 23.
class TwoAdapters final : public IDirect3D8 {
public:
    // A fake Direct3D object: adapter 0 has one mode (32-bit) and only a HAL device, adapter 1 has
    // two modes (32-bit, then 16-bit 565) and HAL plus REF; the desktop mode is 1024x768 32-bit.
    HRESULT QueryInterface(const Com::IID&, void**) override { return Com::E_NOINTERFACE; }
    // Reference counts are fixed at 1 and nothing is freed, because the test owns this object on
    // its stack.
    Com::ULONG AddRef() override { return 1; }
    Com::ULONG Release() override { return 1; }
    std::uint32_t GetAdapterCount() override { return 2; }
    HRESULT GetAdapterIdentifier(std::uint32_t a, std::uint32_t, D3DADAPTER_IDENTIFIER8* identifier) override
    {
        std::memset(identifier, 0, sizeof *identifier);
        std::snprintf(identifier->Description, sizeof identifier->Description, "adapter %u", a);
        return D3D_OK;
    }
    // Mode index i of adapter 1 is the 32-bit format for 0 and the 16-bit one for 1.
    std::uint32_t GetAdapterModeCount(std::uint32_t a) override { return a == 0 ? 1 : 2; }
    HRESULT EnumAdapterModes(std::uint32_t, std::uint32_t i, D3DDISPLAYMODE* mode) override
    {
        *mode = {640, 480, 60, i == 0 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5};
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(std::uint32_t, D3DDISPLAYMODE* mode) override
    {
        *mode = {1024, 768, 60, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    HRESULT CheckDeviceType(std::uint32_t, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, int) override { return D3D_OK; }
    HRESULT CheckDeviceFormat(std::uint32_t, D3DDEVTYPE, D3DFORMAT, std::uint32_t, D3DRESOURCETYPE, D3DFORMAT) override
    {
        return D3D_OK;
    }
    HRESULT CheckDepthStencilMatch(std::uint32_t, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
    HRESULT GetDeviceCaps(std::uint32_t a, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        // Refusing REF caps for adapter 0 is what gives the two adapters different device counts.
        if (type == D3DDEVTYPE_REF && a == 0)
            return D3DERR_NOTAVAILABLE;
        std::memset(caps, 0, sizeof *caps);
        caps->DeviceType = type;
        caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED;
        return D3D_OK;
    }
    HRESULT CreateDevice(std::uint32_t, D3DDEVTYPE, SDL_Window*, std::uint32_t, D3DPRESENT_PARAMETERS*,
                         IDirect3DDevice8**) override
    {
        // Device creation always fails: only the enumeration of adapters, devices and modes is
        // exercised.
        return D3DERR_NOTAVAILABLE;
    }
};

TEST(DisplayChoiceTest, AnotherAdapterBringsItsOwnDefaults)
{
    TwoAdapters direct3d;
    CDisplayEnumeration enumeration(&direct3d);
    CDisplayChoice choice(&enumeration);
    EXPECT_EQ(choice.GetCount(CDisplayChoice::Adapters), 2);
    EXPECT_EQ(choice.GetText(CDisplayChoice::Adapters, 1), "adapter 1");
    EXPECT_EQ(choice.GetAdapter(), 0);
    EXPECT_EQ(choice.GetText(CDisplayChoice::Devices, choice.GetDevice()), "HAL");

    // Changing the adapter replaces the device and format with that adapter's own defaults: the
    // device the enumeration marks current, and the 16-bit mode at index 1.
    choice.Step(CDisplayChoice::Adapters, 1);
    ASSERT_EQ(choice.GetAdapter(), 1);
    EXPECT_EQ(choice.GetCount(CDisplayChoice::Devices), 2);
    EXPECT_EQ(choice.GetDevice(), enumeration.GetAdapter(1).CurrentDevice);
    EXPECT_EQ(choice.GetCount(CDisplayChoice::Formats), 2);
    EXPECT_EQ(choice.GetText(CDisplayChoice::Formats, choice.GetMode()), "16bits(565)") << "the 16-bit mode is chosen";

    choice.Step(CDisplayChoice::Formats, -1);
    EXPECT_EQ(choice.GetText(CDisplayChoice::Formats, choice.GetMode()), "32bits");
    // Choosing REF resets the format to its default index 1, undoing the step to 32-bit just made.
    choice.Step(CDisplayChoice::Devices, 1);
    EXPECT_EQ(choice.GetText(CDisplayChoice::Devices, choice.GetDevice()), "REF");
    EXPECT_EQ(choice.GetMode(), 1) << "a new device brings its default format";
    choice.Step(CDisplayChoice::Formats, -1);
    // Back on adapter 0 there is one device and one mode, so both indexes return to 0.
    choice.Step(CDisplayChoice::Adapters, -1);
    EXPECT_EQ(choice.GetDevice(), 0);
    EXPECT_EQ(choice.GetMode(), 0);
    // Stepping below the first entry leaves the choice where it is.
    choice.Step(CDisplayChoice::Adapters, -1);
    EXPECT_EQ(choice.GetAdapter(), 0) << "the lists do not wrap";
}

class StartMenuTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so direct3d exists before enumeration uses it and
    // enumeration before the view does.
    StartMenuTest() : directory(SourceDirectory()), enumeration(&direct3d), view("お知らせ\n二行目\n", &enumeration)
    {
        KeepMesaMapped();
        view.SetListener(&listener);
    }
    void Click(int x, int y)
    {
        // The press carries MK_LBUTTON in wParam and the release carries none, as a real click's
        // messages do.
        view.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
        view.WindowProc(WM_LBUTTONUP, 0, MakeLParam(x, y));
    }

    ScopedCurrentDirectory directory;
    TwoAdapters direct3d;
    CDisplayEnumeration enumeration;
    CStartMenuView view;
    RecordingListener<Tavirno::EStartMenuEvent> listener;
};

TEST_F(StartMenuTest, EveryWayOutFiresItsEventAndTheDialogStays)
{
    ASSERT_TRUE(view.Create());
    if (!view.HasDevice())
        GTEST_SKIP() << "no OpenGL here";
    view.UpdateWindow();
    // Expected order below: maker gives OpenSite1, each sponsor click OpenSite2, WM_CLOSE and
    // Escape Exit, Return and the start button Start, and the quit button Exit.
    Click(20 + 5, 220 + 5);  // maker
    Click(20 + 5, 280 + 5);  // sponsor
    Click(20 + 5, 280 + 5);
    view.WindowProc(WM_CLOSE, 0, 0);
    view.WindowProc(WM_KEYDOWN, VK_ESCAPE, 0);
    view.WindowProc(WM_KEYDOWN, VK_RETURN, 0);
    Click(350 + 5, 360 + 5); // start
    Click(465 + 5, 360 + 5); // quit
    using namespace Tavirno;
    EXPECT_EQ(listener.events, (std::vector<EStartMenuEvent>{StartMenuOpenSite1, StartMenuOpenSite2, StartMenuOpenSite2,
                                                              StartMenuExit, StartMenuExit, StartMenuStart,
                                                              StartMenuStart, StartMenuExit}));
    // After eight ways out the window still has a handle: the view only reports them.
    EXPECT_NE(view.GetSafeHwnd(), nullptr) << "closing is the state's business";
}

// Clicks, the wheel and the arrow keys choose; a list shows where it ends by ending.
TEST_F(StartMenuTest, TheListsDropDownAndChoose)
{
    ASSERT_TRUE(view.Create());
    if (!view.HasDevice())
        GTEST_SKIP() << "no OpenGL here";
    CDropDownList* adapters = view.GetList(CStartMenuView::AdapterList);
    CDropDownList* devices = view.GetList(CStartMenuView::DeviceList);
    CDropDownList* formats = view.GetList(CStartMenuView::FormatList);
    ASSERT_TRUE(adapters && devices && formats);
    EXPECT_EQ(adapters->GetCount(), 2);

    // Open, then the second entry: the second adapter with its defaults.
    Click(adapters->GetX() + 5, adapters->GetY() + 5);
    EXPECT_TRUE(adapters->IsOpen());
    // Position 2 × RowHeight + 5 down from the box maps to entry 1, so entry 0 begins one row
    // below the box's top.
    EXPECT_EQ(adapters->EntryAt(adapters->GetX() + 5, adapters->GetY() + 2 * CDropDownList::RowHeight + 5), 1);
    Click(adapters->GetX() + 5, adapters->GetY() + 2 * CDropDownList::RowHeight + 5);
    EXPECT_FALSE(adapters->IsOpen());
    EXPECT_EQ(view.GetAdapterIndex(), 1);
    // The second adapter's default format is the 16-bit mode at index 1.
    EXPECT_EQ(view.GetModeIndex(), 1);
    EXPECT_EQ(devices->GetCount(), 2) << "the second adapter's devices";

    // The wheel over a list steps it and stops at its first entry.
    auto wheel = [&](CDropDownList* list, int notches) {
        // The wheel delta goes in the high word of wParam at 120 per notch; it is passed through
        // uint16 so a negative count would keep its two's-complement bits.
        view.WindowProc(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(notches * 120)) << 16,
                        MakeLParam(list->GetX() + 5, list->GetY() + 5));
    };
    // One notch forward steps the format from 1 to 0; three more leave it at 0.
    wheel(formats, 1);
    EXPECT_EQ(view.GetModeIndex(), 0);
    wheel(formats, 3);
    EXPECT_EQ(view.GetModeIndex(), 0);

    // The arrow keys move the list last clicked; Escape and Enter close an open list and
    // neither quit nor start.
    Click(devices->GetX() + 5, devices->GetY() + 5);
    EXPECT_TRUE(devices->IsOpen());
    // Down moves the open device list from 0 to 1.
    view.WindowProc(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(view.GetDeviceIndex(), 1);
    view.WindowProc(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(devices->IsOpen());
    // Up still acts on the device list after Escape closed it, because it was the list last
    // clicked.
    view.WindowProc(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(view.GetDeviceIndex(), 0);

    // A click beside an open list only closes it: the start button under it stays unpressed.
    Click(adapters->GetX() + 5, adapters->GetY() + 5);
    // The first click opened the adapter list, so this one lands while it is open.
    Click(350 + 5, 360 + 5);
    EXPECT_FALSE(adapters->IsOpen());
    // No event has fired in this whole test: neither the list clicks, the wheel nor Escape on an
    // open list reach the menu's ways out.
    EXPECT_TRUE(listener.events.empty());
}

// However long an adapter's name, the box shows all of it.
TEST_F(StartMenuTest, TheChosenEntryIsShownWhole)
{
    ASSERT_TRUE(view.Create());
    if (!view.HasDevice())
        GTEST_SKIP() << "no OpenGL here";
    CDropDownList* adapters = view.GetList(CStartMenuView::AdapterList);
    std::string name = "A very long adapter name of a driver that says everything about itself";
    // The long name replaces the list's entries, with entry 0 chosen.
    adapters->SetEntries({name}, 0);
    HFONT font = GameData::CreateGameFont(adapters->GetBoxFontHeight(), false);
    // The text width is compared at the height the box chose for its font.
    EXPECT_LE(GameData::MeasureText(font, name), adapters->GetWidth() - 18 - 8);
    DeleteObject(font);
    EXPECT_LT(adapters->GetBoxFontHeight(), 14);
}

class NoDirect3DMenu : public CStartMenuView {
public:
    using CStartMenuView::CStartMenuView;

protected:
    // Without a Direct3D object the menu has nothing to draw with.
    IDirect3D8* CreateDirect3DObject() override { return nullptr; }
};

TEST_F(StartMenuTest, AMenuThatCannotDrawIsAFailureNotAnEmptyWindow)
{
    NoDirect3DMenu menu("", &enumeration);
    std::string report;
    try {
        menu.Create();
    } catch (CException* e) {
        report = e->ReportText();
        e->Delete();
    }
    EXPECT_FALSE(report.empty()) << "the failure is reported";
}

TEST_F(StartMenuTest, DrawsItsFaceThroughItsOwnDevice)
{
    ASSERT_TRUE(view.Create());
    if (!view.HasDevice())
        GTEST_SKIP() << "no OpenGL here";
    view.WindowProc(WM_PAINT, 0, 0);
    // Drawn once more and read back before it is presented.
    IDirect3DDevice8* d3d = view.GetScreen()->GetDevice()->GetD3DDevice();
    // The back buffer is cleared to magenta so any pixel the menu leaves unpainted stands out
    // against the dialog's colours.
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF, 1.0f, 0);
    d3d->BeginScene();
    view.GetScreen()->Update();
    d3d->EndScene();
    // The back buffer is read before any Present, so it holds exactly what this Update drew.
    Frame frame{CStartMenuView::Width, CStartMenuView::Height, D3D8::AsDevice(d3d)->ReadBackBuffer()};
    // Setting PAVEK_SAVE_FRAMES to a folder also writes the frame as a PNG there for inspection.
    if (const char* folder = std::getenv("PAVEK_SAVE_FRAMES"))
        frame.WritePng(std::string(folder) + "/StartMenu.png");
    EXPECT_TRUE(PixelNear(frame, 5, 5, 0xD4D0C8)) << "the dialog's face";
    // This check allows a tolerance of 40, where the others use PixelNear's own.
    EXPECT_TRUE(PixelNear(frame, 15, 10, 0x28468C, 40)) << "the title picture's corner";
    EXPECT_TRUE(PixelNear(frame, 112, 364, 0xFFFFFF)) << "the white box of the adapter list";
}

} // namespace
