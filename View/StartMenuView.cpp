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
#include "View/Button.h"
#include "View/DGWindow.h"

namespace View {

using namespace Win32;

namespace {

constexpr COLORREF ButtonFace = RGB(212, 208, 200);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr int ListLeft = 15;
constexpr int ListTop = 300;
constexpr int ListStep = 40;
constexpr int ListLabelWidth = 95;
constexpr int ListTextLeft = 140;
constexpr int ListTextWidth = 180;
constexpr int ArrowSize = 24;

const char* const ListLabels[] = {"アダプタ", "デバイス", "フォーマット"};
const char* const MakerCredit = "制作 パベック制作室";
const char* const SponsorCredit = "協賛 配達文化振興会";

// The dialog's device reports a failed call as the main window does.
class ThrowingHandler : public DX8::CExceptionHandler {
public:
    void OnError(Com::HRESULT code, const char* text) override
    {
        throw new Tavirno::CTavirnoException(7, FormatStdString("0x%08X %s", static_cast<unsigned>(code), text).c_str());
    }
};

} // namespace

// Everything that lives on the dialog's own device.
class CStartMenuView::CDevice {
public:
    CDevice(IDirect3D8* direct3d, IDirect3DDevice8* device)
        : direct3d_(direct3d), device_(device), wrapper_(direct3d, device, &handler_), pool_(&loader_, &wrapper_)
    {
    }
    ~CDevice()
    {
        device_->Release();
        direct3d_->Release();
    }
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
        AddButton(15, 220, "Bitmap/View/StartMenu_Site1_Off.bmp", "Bitmap/View/StartMenu_Site1_On.bmp", MakerCode);
        AddButton(15, 280, "Bitmap/View/StartMenu_Site2_Off.bmp", "Bitmap/View/StartMenu_Site2_On.bmp", SponsorCode);
        for (int list = 0; list < 3; ++list) {
            int y = ListTop + 60 + list * ListStep;
            AddButton(ListTextLeft - ArrowSize - 4, y, "Bitmap/View/StartMenu_Previous_Off.bmp",
                      "Bitmap/View/StartMenu_Previous_On.bmp", AdapterPrevious + 2 * list);
            AddButton(ListTextLeft + ListTextWidth + 4, y, "Bitmap/View/StartMenu_Next_Off.bmp",
                      "Bitmap/View/StartMenu_Next_On.bmp", AdapterNext + 2 * list);
        }
        AddButton(350, 360, "Bitmap/View/StartMenu_Start_Off.bmp", "Bitmap/View/StartMenu_Start_On.bmp", StartCode);
        AddButton(465, 360, "Bitmap/View/StartMenu_Exit_Off.bmp", "Bitmap/View/StartMenu_Exit_On.bmp", QuitCode);
        RefreshLists();
    }

    void OnCommand(int code) override { dialog_.OnCommand(code); }

    void DrawOverlay() override
    {
        for (int list = 0; list < 3; ++list)
            if (lists_[list])
                lists_[list]->Draw(static_cast<float>(ListTextLeft), static_cast<float>(ListTop + 60 + list * ListStep));
    }

    // Repaints the three entries shown.
    void RefreshLists()
    {
        for (int list = 0; list < 3; ++list) {
            auto which = static_cast<CDisplayChoice::List>(list);
            CMemoryDC picture(ListTextWidth, ArrowSize);
            picture.FillSolidRect(RECT{0, 0, ListTextWidth, ArrowSize}, RGB(255, 255, 255));
            const CDisplayChoice& choice = dialog_.choice_;
            DrawTextBox(picture.GetSafeHdc(), 4, 0, ListTextWidth - 8, ArrowSize,
                        choice.GetText(which, choice.GetSelected(which)), Black, DT_LEFT | DT_VCENTER, noticeFont_);
            lists_[list].reset(CreateSprite(picture));
        }
    }

private:
    void PaintFace()
    {
        CMemoryDC face(Width, Height);
        HDC dc = face.GetSafeHdc();
        face.FillSolidRect(RECT{0, 0, Width, Height}, ButtonFace);
        std::unique_ptr<CMemoryDC> title = LoadPicture("View/StartMenu_Title.bmp");
        face.BitBlt(15, 10, 550, 200, title.get(), 0, 0, SRCCOPY);
        std::vector<std::string> notice = SplitString(dialog_.noticeText_, "\n");
        for (std::size_t i = 0; i < notice.size(); ++i)
            DrawTextBox(dc, 15 + 16, 10 + 16 + static_cast<int>(i) * 16, 520, 16, notice[i], RGB(255, 255, 255), DT_LEFT,
                        noticeFont_);
        DrawTextBox(dc, 260, 220, 305, 50, MakerCredit, Black, DT_LEFT | DT_VCENTER, creditFont_);
        DrawTextBox(dc, 260, 280, 305, 50, SponsorCredit, Black, DT_LEFT | DT_VCENTER, creditFont_);
        DrawTextBox(dc, ListLeft, ListTop + 38, 300, 20, "ゲームの表示", Black, DT_LEFT, noticeFont_);
        for (int list = 0; list < 3; ++list)
            DrawTextBox(dc, ListLeft, ListTop + 60 + list * ListStep, ListLabelWidth, ArrowSize, ListLabels[list], Black,
                        DT_LEFT | DT_VCENTER, noticeFont_);
        DrawTextBox(dc, 350, 415, 110, 20, "ゲームスタート", Black, DT_CENTER, noticeFont_);
        DrawTextBox(dc, 465, 415, 110, 20, "終了", Black, DT_CENTER, noticeFont_);
        SetBackground(CreateSprite(face));
    }

    CStartMenuView& dialog_;
    HFONT noticeFont_;
    HFONT creditFont_;
    std::unique_ptr<DX8::CSprite> lists_[3];
};

CStartMenuView::CStartMenuView(std::string noticeText, const CDisplayEnumeration* enumeration)
    : noticeText_(std::move(noticeText)), choice_(enumeration)
{
}

CStartMenuView::~CStartMenuView() { ReleaseDevice(); }

bool CStartMenuView::Create()
{
    if (!CreateEx("Pavek", Width, Height))
        return false;
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!direct3d)
        return true;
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
        return true;
    }
    device_ = std::make_unique<CDevice>(direct3d, device);
    screen_ = std::make_unique<CScreen>(*this);
    screen_->Create(device_->Wrapper(), device_->Pool());
    return true;
}

CDGWindow* CStartMenuView::GetScreen() const { return screen_.get(); }

void CStartMenuView::ReleaseDevice()
{
    screen_.reset();
    device_.reset();
}

void CStartMenuView::UpdateWindow()
{
    if (!screen_)
        return;
    IDirect3DDevice8* d3d = device_->Wrapper()->GetD3DDevice();
    if (d3d->TestCooperativeLevel() != D3D_OK)
        return;
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device_->Wrapper()->BeginScene();
    screen_->Update();
    d3d->EndScene();
    d3d->Present(nullptr, nullptr, nullptr, nullptr);
}

void CStartMenuView::OnCommand(int code)
{
    switch (code) {
    case StartCode: Fire(Tavirno::StartMenuStart); return;
    case QuitCode: Fire(Tavirno::StartMenuExit); return;
    case MakerCode: Fire(Tavirno::StartMenuOpenSite1); return;
    case SponsorCode: Fire(Tavirno::StartMenuOpenSite2); return;
    default: break;
    }
    if (code < AdapterPrevious || code > FormatNext)
        return;
    int list = (code - AdapterPrevious) / 2;
    choice_.Step(static_cast<CDisplayChoice::List>(list), (code - AdapterPrevious) % 2 ? 1 : -1);
    if (screen_)
        screen_->RefreshLists();
}

LRESULT CStartMenuView::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam)
{
    int x = LowWord(lParam), y = HighWord(lParam);
    switch (message) {
    case WM_PAINT: UpdateWindow(); return 0;
    case WM_CLOSE: Fire(Tavirno::StartMenuExit); return 0; // the close box quits like the quit button
    case WM_DESTROY: ReleaseDevice(); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
            OnCommand(StartCode);
        else if (wParam == VK_ESCAPE)
            OnCommand(QuitCode);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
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
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

} // namespace View
