/*
 * Builds the ranking screen. OnCreate makes the two white text boxes, paints the background with
 * the scenario number, the delivery time and the bike line, adds the Send, Skip and OK buttons,
 * loads the bike model and prepares the software keyboard, which is shown later as a child window.
 * SetInputDisplay, SetSendingDisplay and SetRankDisplay switch mode_ and the visible buttons.
 * mode_ decides whether the background shows the click request and whether a click on the name box
 * opens the keyboard. The keyboard reports back through OnEvent, which copies the typed name into
 * the name box.
 */
#include "View/RankingView.h"

#include "Bitmap/DIBitmap.h"
#include "Bitmap/MemoryDC.h"
#include "DX8/Frame.h"
#include "GameData/BikeData.h"
#include "GameData/GameFont.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/TextHelpers.h"
#include "View/Button.h"
#include "View/ClickSound.h"

#include <algorithm>
#include <cmath>

namespace View {

using namespace Win32;

namespace {
constexpr const char* RankingFace = "ＭＳ Ｐゴシック";
// Screen rectangle of the name box, 319 by 39 pixels, which is also the size of nameBox_;
// OnLButtonUp tests clicks against it.
constexpr RECT NameRect{50, 280, 369, 319};
// Rectangle of the message box, 605 by 51 pixels, with its text centred.
constexpr RECT MessageRect{16, 350, 621, 401};
constexpr const char* NamePrompt = "ユーザ名を入力してください";
// The picture asks for a click on the name box after the name's label; the gap between the
// two is plain paper, shaded from top to bottom only, so copies of it cover the request.
constexpr RECT ClickHintRect{182, 256, 364, 274};
// Left edge of the 12-pixel strip of plain paper. Across 182..364 it is copied 16 times, and
// std::min trims the last copy to 2 pixels.
constexpr int PaperGapLeft = 164;
constexpr int PaperGapWidth = 12;
} // namespace

CRankingView::CRankingView(const GameData::CBikeData* bike, const GameData::CScenarioData* scenario, int deliveryTime,
                           GameData::CSoundPlayer* player)
    : bike_(bike), scenario_(scenario), deliveryTime_(deliveryTime), player_(player),
      font40_(GameData::CreateGameFont(40, false, RankingFace)), font50_(GameData::CreateGameFont(50, false, RankingFace)),
      font32_(GameData::CreateGameFont(32, false, RankingFace)), keyboard_(this)
{
}

CRankingView::~CRankingView()
{
    DeleteObject(font40_);
    DeleteObject(font50_);
    DeleteObject(font32_);
}

// Example: 83456 ms is 83 seconds, giving "1分23秒456". Minutes are unpadded, seconds are padded
// with a space to two digits, and milliseconds are padded with zeros to three.
std::string CRankingView::FormatDeliveryTime(int milliseconds)
{
    int seconds = milliseconds / 1000;
    return FormatStdString("%d分%2d秒%03d", seconds / 60, seconds % 60, milliseconds % 1000);
}

std::string CRankingView::BikeLine(const GameData::CBikeData& bike)
{
    return FormatStdString("No.%d %s", bike.BikeNumber, bike.Name.c_str());
}

int CRankingView::BikeLineFontHeight(const std::string& line)
{
    return GameData::FitGameFontHeight(line, 200, 40, false, RankingFace);
}

void CRankingView::OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool)
{
    // Both box bitmaps are 24-bit DIBs made against the screen DC, which is released as soon as
    // they exist.
    HDC screen = GetDC(nullptr);
    nameBox_ = std::make_unique<Bitmap::CDIBitmap>();
    nameBox_->Create(screen, NameRect.right - NameRect.left, NameRect.bottom - NameRect.top, 24);
    messageBox_ = std::make_unique<Bitmap::CDIBitmap>();
    messageBox_->Create(screen, MessageRect.right - MessageRect.left, MessageRect.bottom - MessageRect.top, 24);
    ReleaseDC(nullptr, screen);

    // mode_ still holds its initial Input here, so this first paint leaves the click request
    // visible.
    PaintBackground();
    AddButton(130, 425, "Bitmap/View/Ranking_Send_Off.bmp", "Bitmap/View/Ranking_Send_On.bmp", SendCode);
    AddButton(330, 425, "Bitmap/View/Ranking_Skip_Off.bmp", "Bitmap/View/Ranking_Skip_On.bmp", SkipCode);
    AddButton(270, 425, "Bitmap/View/Results_OK_Off.bmp", "Bitmap/View/Results_OK_On.bmp", OkCode);
    // The model is built only when a bike was given; Draw3D and the device handlers skip a null
    // model_.
    if (bike_)
        model_.reset(device->CreateFrame(bike_->SelectObjectFile.c_str()));
    keyboard_.Open(device, pool, NamePrompt);
    keyboard_.SetMaxLength(MaxNameLength);
    keyboard_.SetSoundPlayer(player_);
    // The boxes are painted from the current userName_ and message_. A message set before OnCreate
    // is only stored by SetMessage, and it appears here.
    RedrawNameBox();
    RedrawMessageBox();
    // This runs last because ShowButtons looks up the three buttons by code, so they must already
    // be added.
    SetInputDisplay();
}

void CRankingView::PaintBackground()
{
    std::unique_ptr<CMemoryDC> picture = LoadPicture("View/Ranking.bmp");
    HDC dc = picture->GetSafeHdc();
    constexpr COLORREF black = RGB(0, 0, 0);
    if (scenario_)
        DrawTextBox(dc, 180, 50, 200, 50, FormatStdString("%03d", scenario_->ScenarioNumber), black,
                    DT_RIGHT | DT_BOTTOM, font40_);
    DrawTextBox(dc, 16, 150, 360, 70, FormatDeliveryTime(deliveryTime_), black, DT_RIGHT | DT_BOTTOM, font50_);
    // Outside input mode the click request is covered by tiling the plain strip at PaperGapLeft
    // over ClickHintRect.
    if (mode_ != Input) {
        for (int x = ClickHintRect.left; x < ClickHintRect.right; x += PaperGapWidth)
            BitBlt(dc, x, ClickHintRect.top, std::min(PaperGapWidth, static_cast<int>(ClickHintRect.right) - x),
                   ClickHintRect.bottom - ClickHintRect.top, dc, PaperGapLeft, ClickHintRect.top, SRCCOPY);
    }
    DrawTextBox(dc, 50, 280, 320, 40, "テストユーザ", black, DT_BOTTOM, font40_);
    if (bike_) {
        std::string line = BikeLine(*bike_);
        // A font of the fitted height is made for this line alone and deleted right after drawing.
        HFONT font = GameData::CreateGameFont(BikeLineFontHeight(line), false, RankingFace);
        DrawTextBox(dc, 400, 270, 200, 50, line, black, DT_CENTER, font);
        DeleteObject(font);
    }
    // Replacing the background sprite is how a repaint from SetMode shows or hides the request.
    SetBackground(CreateSprite(*picture));
}

// Draws into the DIB through a temporary memory DC, then makes a new sprite from the DIB's file
// image. RedrawNameBox and RedrawMessageBox keep that sprite in a unique_ptr, which frees the
// previous one.
DX8::CSprite* CRankingView::PaintBox(Bitmap::CDIBitmap& box, const std::string& text, UINT format)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // The previous objects are selected back before DeleteDC, so neither the bitmap nor the stock
    // objects stay selected in the DC when it is deleted.
    HGDIOBJ previousBitmap = SelectObject(dc, box.GetHandle());
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ previousPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, 0, 0, box.GetWidth(), box.GetHeight());
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    DrawTextBox(dc, 4, 0, box.GetWidth() - 8, box.GetHeight(), text, RGB(0, 0, 0), format | DT_VCENTER, font32_);
    SelectObject(dc, previousBitmap);
    DeleteDC(dc);
    // Called after the GDI drawing and before GetFileImage is read into the sprite.
    box.UpdateImage();
    return GetDevice()->CreateSpriteFromDIB(box.GetFileImage(), static_cast<std::uint32_t>(box.GetFileSize()), 0);
}

void CRankingView::RedrawNameBox() { nameSprite_.reset(PaintBox(*nameBox_, userName_, DT_LEFT)); }

void CRankingView::RedrawMessageBox() { messageSprite_.reset(PaintBox(*messageBox_, message_, DT_CENTER)); }

void CRankingView::ShowButtons(bool send, bool sendEnabled, bool skip, bool ok)
{
    // The results of FindControl are used without a null check, so the buttons added in OnCreate
    // must exist.
    CControl* sendButton = FindControl(SendCode);
    sendButton->SetVisible(send);
    sendButton->SetEnabled(sendEnabled);
    FindControl(SkipCode)->SetVisible(skip);
    // Skip is enabled again on every call, so its state never carries over from one display to the
    // next.
    FindControl(SkipCode)->SetEnabled(true);
    FindControl(OkCode)->SetVisible(ok);
}

void CRankingView::SetMode(int mode)
{
    // Repaints only when the mode moves into or out of Input and a device exists. For example,
    // Input to Sending repaints, while Sending to Done keeps the painted picture.
    bool repaint = (mode == Input) != (mode_ == Input) && GetDevice();
    mode_ = mode;
    // The click on the name box opens the keyboard only in input mode: the request for it goes with it.
    if (repaint)
        PaintBackground();
}

void CRankingView::SetInputDisplay()
{
    SetMode(Input);
    ShowButtons(true, true, true, false);
}

void CRankingView::SetSendingDisplay()
{
    SetMode(Sending);
    ShowButtons(true, false, true, false);
    SetMessage("サーバーに送信中です・・・");
}

void CRankingView::SetRankDisplay(int rank)
{
    SetMode(Done);
    ShowButtons(false, false, false, true);
    SetMessage(FormatStdString("あなたのランキングは%d位です!", rank));
}

void CRankingView::SetMessage(const std::string& message)
{
    message_ = message;
    // Before OnCreate the message is only stored, and OnCreate paints it.
    if (messageBox_)
        RedrawMessageBox();
}

void CRankingView::OnCommand(int code)
{
    PlayClick(player_);
    switch (code) {
    case SendCode:
        // Outside the Active phase a Send click only plays the click sound.
        if (GetPhase() == Active)
            NotifyListener(Tavirno::RankingSend);
        break;
    case SkipCode:
    // Skip and OK both end the screen with RankingClose.
    case OkCode: ChooseEvent(Tavirno::RankingClose); break;
    default: break;
    }
}

void CRankingView::OnLButtonUp(int x, int y)
{
    // While a child window is open, the click only goes to the base handler and the name box is
    // not tested.
    if (GetChildWindow()) {
        CViewBaseDGW::OnLButtonUp(x, y);
        return;
    }
    CViewBaseDGW::OnLButtonUp(x, y);
    // The test is half-open like the box bitmap: x runs from 50 to 368 and y from 280 to 318.
    bool inNameBox = x >= NameRect.left && x < NameRect.right && y >= NameRect.top && y < NameRect.bottom;
    if (inNameBox && mode_ == Input && !GetChildWindow()) {
        // The keyboard starts from the current name, and SetText puts its cursor at the end.
        keyboard_.SetText(userName_);
        SetChildWindow(&keyboard_);
    }
}

void CRankingView::OnEvent(ESoftwareKeyboardEvent event)
{
    // Only Enter takes the typed text, and any other event leaves userName_ as it was. Every event
    // closes the keyboard, and Reset empties it for the next opening.
    if (event == KeyboardEnter) {
        userName_ = keyboard_.GetText();
        RedrawNameBox();
        // A message asked for the name or reported the last try: it is out of date now.
        if (!message_.empty()) {
            message_.clear();
            RedrawMessageBox();
        }
    }
    ClearChildWindow();
    keyboard_.Reset();
}

void CRankingView::DrawOverlay()
{
    if (nameSprite_)
        nameSprite_->Draw(static_cast<float>(GetLeft() + NameRect.left), static_cast<float>(GetTop() + NameRect.top));
    if (messageSprite_)
        messageSprite_->Draw(static_cast<float>(GetLeft() + MessageRect.left),
                             static_cast<float>(GetTop() + MessageRect.top));
}

void CRankingView::Draw3D()
{
    if (!model_)
        return;
    constexpr double TurnPerMillisecond = 0.000125; // one turn in 8 seconds
    // fmod keeps only the fraction of a turn, so the angle stays within one turn however large the
    // tick count grows. At 2000 ms it is 0.25, which is -π/2 about Y.
    double turns = std::fmod(TurnPerMillisecond * View::GetTickCount(), 1.0);
    D3DXMATRIX scale, turn, tilt, move;
    D3DXMatrixScaling(&scale, 0.18f, 0.18f, 0.18f);
    D3DXMatrixRotationY(&turn, static_cast<float>(-2 * M_PI * turns));
    D3DXMatrixRotationX(&tilt, -0.3491f);
    D3DXMatrixTranslation(&move, 0.32f, 0.04f, 0.8f);
    // D3DX composes row vectors left to right, so the model is scaled, spun about Y, tilted about
    // X, then moved into place.
    model_->Render(scale * turn * tilt * move);
}

void CRankingView::OnLostDevice()
{
    CViewBaseDGW::OnLostDevice();
    if (model_)
        model_->OnLostDevice();
}

void CRankingView::OnResetDevice()
{
    CViewBaseDGW::OnResetDevice();
    if (model_)
        model_->OnResetDevice();
}

} // namespace View
