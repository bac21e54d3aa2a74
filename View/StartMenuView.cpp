/*
 * The start menu dialog: a window with a Direct3D device and object pool of its own, a CScreen
 * drawn on that device with a painted face, four buttons and three drop-down lists filled from the
 * display choice, and a WindowProc that routes Win32 messages. Create must run first: it makes the
 * device, then the screen on it. Button and list presses reach OnCommand through CScreen; it fires
 * the menu's event or hands the new selection to the choice and refills all three lists. Mouse and
 * key input goes first to an open list, and input messages repaint at once through UpdateWindow.
 */
#include "View/StartMenuView.h"

#include "Bitmap/MemoryDC.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/DisplayEnumeration.h"
#include "DX8/Sprite.h"
#include "GameData/DataLoader.h"
#include "GameData/GameFont.h"
#include "GameData/ObjectPool.h"
#include "LibTavirno/TavirnoException.h"
#include "LibTavirno/TextHelpers.h"
#include "Platform/Win32/User.h"
#include "Platform/MFC/Resources.h"
#include "View/Button.h"
#include "View/DGWindow.h"
#include "View/DropDownList.h"

namespace View {

using namespace Win32;

namespace {

constexpr COLORREF ButtonFace = RGB(212, 208, 200);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr int ListLeft = 15;
constexpr int ListTop = 300;
constexpr int ListStep = 40;
constexpr int ListLabelWidth = 90;
constexpr int ListBoxLeft = 110;
constexpr int ListBoxWidth = 225;
// Index i here, in ListLabels and in lists_ is also cast to CDisplayChoice::List in RefreshLists,
// so this order must match that enum's order.
constexpr int ListCodes[] = {CStartMenuView::AdapterList, CStartMenuView::DeviceList, CStartMenuView::FormatList};

// One caption per list, in ListCodes' order.
const char* const ListLabels[] = {"アダプタ", "デバイス", "フォーマット"};
const char* const MakerCredit = "制作 パベック制作室";
const char* const SponsorCredit = "協賛 配達文化振興会";

// The dialog's device reports a failed call as the main window does.
class ThrowingHandler : public DX8::CExceptionHandler {
public:
    // The exception is thrown as a pointer made with new, so whoever catches it owns it; an
    // HRESULT of 5 with text "x" gives the message "0x00000005 x".
    void OnError(Com::HRESULT code, const char* text) override
    {
        throw new Tavirno::CTavirnoException(7, FormatStdString("0x%08X %s", static_cast<unsigned>(code), text).c_str());
    }
};

} // namespace

// Everything that lives on the dialog's own device.
class CStartMenuView::CDevice {
public:
    // Members are built in declaration order, so handler_ exists before wrapper_ takes its
    // address, and loader_ and wrapper_ exist before pool_ takes theirs; reordering the fields
    // would hand over unbuilt objects.
    CDevice(IDirect3D8* direct3d, IDirect3DDevice8* device)
        : direct3d_(direct3d), device_(device), wrapper_(direct3d, device, &handler_), pool_(&loader_, &wrapper_)
    {
    }
    // Releases the one reference to each interface that the constructor took over, the device
    // before the Direct3D object that made it.
    ~CDevice()
    {
        device_->Release();
        direct3d_->Release();
    }
    // A copy would release both interfaces a second time.
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    DX8::CDirect3DDevice* Wrapper() { return &wrapper_; }
    GameData::CObjectPool* Pool() { return &pool_; }

private:
    IDirect3D8* direct3d_;
    IDirect3DDevice8* device_;
    ThrowingHandler handler_;
    DX8::CDirect3DDevice wrapper_;
    GameData::CDataLoader loader_;
    GameData::CObjectPool pool_;
};

// The dialog's face: a painted background with the title, the notice, the credit
// lines and the captions; the buttons; and the three lists' current entries.
class CStartMenuView::CScreen : public CDGWindow {
public:
    // Both GDI fonts belong to the screen from here until its destructor deletes them.
    explicit CScreen(CStartMenuView& dialog)
        : CDGWindow({}, 16, true), dialog_(dialog), noticeFont_(GameData::CreateGameFont(14, false)),
          creditFont_(GameData::CreateGameFont(18, true, "ＭＳ Ｐゴシック"))
    {
    }
    ~CScreen() override
    {
        DeleteObject(noticeFont_);
        DeleteObject(creditFont_);
    }

    void OnCreate(DX8::CDirect3DDevice*, GameData::CObjectPool*) override
    {
        PaintFace();
        // The lists come first: an open list lies over the controls below it and takes their clicks.
        for (int list = 0; list < 3; ++list) {
            // Each box sits on its caption's row in PaintFace (ListTop + 62 + list * ListStep):
            // list 1 gives 300 + 60 + 40 + 2 = 402.
            int y = ListTop + 60 + list * ListStep + 2;
            // Kept in lists_ so that RefreshLists, List and DrawOverlay reach each list by its
            // index.
            lists_[list] = static_cast<CDropDownList*>(AddControl(
                std::make_unique<CDropDownList>(this, ListBoxLeft, y, ListBoxWidth, ListCodes[list], list == 2)));
        }
        AddButton(15, 220, "Bitmap/View/StartMenu_Site1_Off.bmp", "Bitmap/View/StartMenu_Site1_On.bmp", MakerCode);
        AddButton(15, 280, "Bitmap/View/StartMenu_Site2_Off.bmp", "Bitmap/View/StartMenu_Site2_On.bmp", SponsorCode);
        AddButton(350, 360, "Bitmap/View/StartMenu_Start_Off.bmp", "Bitmap/View/StartMenu_Start_On.bmp", StartCode);
        AddButton(465, 360, "Bitmap/View/StartMenu_Exit_Off.bmp", "Bitmap/View/StartMenu_Exit_On.bmp", QuitCode);
        // Runs after the lists exist, so they open with the choice's current entries and
        // selection.
        RefreshLists();
    }

    void OnCommand(int code) override { dialog_.OnCommand(code); }

    void DrawOverlay() override
    {
        // lists_ is filled only in OnCreate, so this needs OnCreate to have run.
        for (CDropDownList* list : lists_)
            list->DrawList();
    }

    // The entries of the three lists from the choice.
    void RefreshLists()
    {
        // All three lists are rebuilt each time, because a new adapter or device can change the
        // entries and the selection of the lists after it.
        const CDisplayChoice& choice = dialog_.choice_;
        for (int list = 0; list < 3; ++list) {
            auto which = static_cast<CDisplayChoice::List>(list);
            std::vector<std::string> entries;
            for (int i = 0; i < choice.GetCount(which); ++i)
                entries.push_back(choice.GetText(which, i));
            lists_[list]->SetEntries(std::move(entries), choice.GetSelected(which));
        }
    }

    // Null for any other code, and also before OnCreate has filled lists_.
    CDropDownList* List(int code) const
    {
        for (int list = 0; list < 3; ++list)
            if (ListCodes[list] == code)
                return lists_[list];
        return nullptr;
    }

private:
    void PaintFace()
    {
        // The whole face is painted once into a memory DC of the dialog's size and becomes a
        // single background sprite, so later changes to noticeText_ do not show.
        CMemoryDC face(Width, Height);
        HDC dc = face.GetSafeHdc();
        face.FillSolidRect(RECT{0, 0, Width, Height}, ButtonFace);
        std::unique_ptr<CMemoryDC> title = LoadPicture("View/StartMenu_Title.bmp");
        face.BitBlt(15, 10, 550, 200, title.get(), 0, 0, SRCCOPY);
        // The notice is drawn in white after the title picture, so it lies on top of it; line i is
        // at y = 26 + 16 * i, so the third line is at 58.
        std::vector<std::string> notice = SplitString(dialog_.noticeText_, "\n");
        for (std::size_t i = 0; i < notice.size(); ++i)
            DrawTextBox(dc, 15 + 16, 10 + 16 + static_cast<int>(i) * 16, 520, 16, notice[i], RGB(255, 255, 255), DT_LEFT,
                        noticeFont_);
        DrawTextBox(dc, 260, 220, 305, 50, MakerCredit, Black, DT_LEFT | DT_VCENTER, creditFont_);
        DrawTextBox(dc, 260, 280, 305, 50, SponsorCredit, Black, DT_LEFT | DT_VCENTER, creditFont_);
        DrawTextBox(dc, ListLeft, ListTop + 38, 300, 20, "ゲームの表示", Black, DT_LEFT, noticeFont_);
        for (int list = 0; list < 3; ++list)
            DrawTextBox(dc, ListLeft, ListTop + 62 + list * ListStep, ListLabelWidth, CDropDownList::RowHeight,
                        ListLabels[list], Black, DT_LEFT | DT_VCENTER, noticeFont_);
        DrawTextBox(dc, 350, 415, 110, 20, "ゲームスタート", Black, DT_CENTER, noticeFont_);
        DrawTextBox(dc, 465, 415, 110, 20, "終了", Black, DT_CENTER, noticeFont_);
        SetBackground(CreateSprite(face));
    }

    CStartMenuView& dialog_;
    HFONT noticeFont_;
    HFONT creditFont_;
    CDropDownList* lists_[3] = {};
};

// Only stores its arguments; the window and the device appear in Create.
CStartMenuView::CStartMenuView(std::string noticeText, const CDisplayEnumeration* enumeration)
    : noticeText_(std::move(noticeText)), choice_(enumeration)
{
}

// ReleaseDevice also runs on WM_DESTROY; calling it twice is harmless, since resetting an empty
// unique_ptr does nothing.
CStartMenuView::~CStartMenuView() { ReleaseDevice(); }

IDirect3D8* CStartMenuView::CreateDirect3DObject() { return Direct3DCreate8(D3D_SDK_VERSION); }

bool CStartMenuView::Create()
{
    if (!CreateEx("Pavek", Width, Height))
        return false;
    SetIcon(LoadIcon(IconId));
    IDirect3D8* direct3d = CreateDirect3DObject();
    if (!direct3d)
        Tavirno::ThrowTavirnoException(1);
    // A windowed back buffer of Width x Height, the size PaintFace paints, with a 16-bit depth
    // buffer that UpdateWindow clears every frame.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = Width;
    parameters.BackBufferHeight = Height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = GetSafeHwnd();
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice8* device = nullptr;
    if (direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, GetSafeHwnd(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &parameters, &device) != D3D_OK ||
        !device) {
        direct3d->Release();
        Tavirno::ThrowTavirnoException(3);
    }
    // The device comes before the screen, because the screen is created on its wrapper and pool.
    device_ = std::make_unique<CDevice>(direct3d, device);
    screen_ = std::make_unique<CScreen>(*this);
    screen_->Create(device_->Wrapper(), device_->Pool());
    return true;
}

CDGWindow* CStartMenuView::GetScreen() const { return screen_.get(); }

void CStartMenuView::ReleaseDevice()
{
    // The reverse of Create's order: the screen and its sprites go before the device they live on.
    screen_.reset();
    device_.reset();
}

void CStartMenuView::UpdateWindow()
{
    // Without a screen there is nothing to draw, and device_ may be empty.
    if (!screen_)
        return;
    IDirect3DDevice8* d3d = device_->Wrapper()->GetD3DDevice();
    // Skips the frame while the device is unavailable, for example lost, instead of failing on the
    // calls below.
    if (d3d->TestCooperativeLevel() != D3D_OK)
        return;
    // Clears the target to black and the depth buffer to 1.0 before the screen draws.
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device_->Wrapper()->BeginScene();
    screen_->Update();
    d3d->EndScene();
    d3d->Present(nullptr, nullptr, nullptr, nullptr);
}

void CStartMenuView::OnCommand(int code)
{
    // The four button codes fire their event and return without a refill; the list codes store the
    // list's new selection and fall through to the refill; any other code returns.
    switch (code) {
    case StartCode: Fire(Tavirno::StartMenuStart); return;
    case QuitCode: Fire(Tavirno::StartMenuExit); return;
    case MakerCode: Fire(Tavirno::StartMenuOpenSite1); return;
    case SponsorCode: Fire(Tavirno::StartMenuOpenSite2); return;
    case AdapterList: choice_.SelectAdapter(GetList(code)->GetSelected()); break;
    case DeviceList: choice_.SelectDevice(GetList(code)->GetSelected()); break;
    case FormatList: choice_.SelectMode(GetList(code)->GetSelected()); break;
    default: return;
    }
    // Another adapter or device brings its own lists below.
    screen_->RefreshLists();
}

// Null until Create has made the screen, and after ReleaseDevice.
CDropDownList* CStartMenuView::GetList(int code) const { return screen_ ? screen_->List(code) : nullptr; }

CDropDownList* CStartMenuView::OpenList() const
{
    // The first open list in ListCodes' order.
    for (int code : ListCodes)
        if (CDropDownList* list = GetList(code); list && list->IsOpen())
            return list;
    return nullptr;
}

LRESULT CStartMenuView::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam)
{
    int x = LowWord(lParam), y = HighWord(lParam);
    switch (message) {
    case WM_PAINT: UpdateWindow(); return 0;
    case WM_CLOSE: Fire(Tavirno::StartMenuExit); return 0; // the close box quits like the quit button
    case WM_DESTROY: ReleaseDevice(); return 0;
    case WM_KEYDOWN: {
        // Up and Down step the open list, otherwise the last one clicked; Return or Escape closes
        // an open list, and only with none open do they start or quit, as the buttons do.
        CDropDownList* open = OpenList();
        CDropDownList* focused = open ? open : GetList(focusedList_);
        if ((wParam == VK_UP || wParam == VK_DOWN) && focused)
            focused->Step(wParam == VK_UP ? -1 : 1);
        else if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && open)
            open->Close(); // the choice stays: the list follows it as it moves
        else if (wParam == VK_RETURN)
            OnCommand(StartCode);
        else if (wParam == VK_ESCAPE)
            OnCommand(QuitCode);
        UpdateWindow();
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // The open list, else the one under the pointer, else the one with the focus.
        CDropDownList* target = OpenList();
        for (int code : ListCodes)
            if (CDropDownList* list = GetList(code); !target && list && list->Contains(x, y))
                target = list;
        if (!target)
            target = GetList(focusedList_);
        // A delta of 240 gives 2 notches and steps the list two entries up, like two presses of
        // Up; a delta under 120 gives 0 and changes nothing.
        int notches = HighWord(static_cast<LPARAM>(wParam)) / 120; // 120 a notch, away from the user positive
        if (target && notches != 0)
            target->Step(-notches);
        UpdateWindow();
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // A click while a list is open belongs to that list: an entry is chosen, and a click
        // anywhere else only closes it.
        if (CDropDownList* open = OpenList(); open && (message == WM_LBUTTONUP ? listClick_ : !open->Contains(x, y))) {
            listClick_ = message == WM_LBUTTONDOWN;
            if (message == WM_LBUTTONUP) {
                open->Select(open->EntryAt(x, y));
                open->Close();
            }
            UpdateWindow();
            return 0;
        }
        // Only a press on a list's area makes it the target of the arrow keys; a release falls
        // through here unchanged.
        for (int code : ListCodes)
            if (CDropDownList* list = GetList(code); list && message == WM_LBUTTONDOWN && list->Contains(x, y))
                focusedList_ = code;
        // Button messages that no open list took reach the screen as mouse moves do.
        [[fallthrough]];
    case WM_MOUSEMOVE:
        if (screen_) {
            if (message == WM_LBUTTONDOWN)
                screen_->OnLButtonDown(x, y);
            else if (message == WM_LBUTTONUP)
                screen_->OnLButtonUp(x, y);
            else
                screen_->OnMouseMove(x, y);
            UpdateWindow();
        }
        return 0;
    // Any other message gets CWnd's default handling.
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

} // namespace View
