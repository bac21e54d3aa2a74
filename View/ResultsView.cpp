/*
 * Shows the cleared orders. OnCreate adds OK, Up and Down buttons. If there are no user records it
 * loads a translucent no-results picture; otherwise it makes one row sprite per record. Each row
 * is painted on its own copy of the row picture. DrawOverlay draws the rows at 32-pixel steps
 * starting from firstRow_, which Up and Down move by one.
 */
#include "View/ResultsView.h"

#include "Bitmap/MemoryDC.h"
#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"
#include "LibTavirno/TextHelpers.h"
#include "View/ClickSound.h"

namespace View {

using namespace Win32;

CResultsView::CResultsView(const GameData::CUserDatas* userDatas, const GameData::CScenarioDatas* scenarios,
                           GameData::CSoundPlayer* player)
    : CViewBaseDGW("Bitmap/View/Results.bmp"), userDatas_(userDatas), scenarios_(scenarios), player_(player)
{
}

CResultsView::~CResultsView() = default;

void CResultsView::OnCreate(DX8::CDirect3DDevice*, GameData::CObjectPool*)
{
    AddButton(275, 420, "Bitmap/View/Results_OK_Off.bmp", "Bitmap/View/Results_OK_On.bmp", BackCode);
    AddButton(590, 124, "Bitmap/View/Control_Up_Off.bmp", "Bitmap/View/Control_Up_On.bmp", UpCode);
    AddButton(590, 360, "Bitmap/View/Control_Down_Off.bmp", "Bitmap/View/Control_Down_On.bmp", DownCode);
    // With no records rows_ stays empty, so only the no-results picture is drawn and Down never
    // scrolls.
    if (userDatas_->IsEmpty()) {
        noResults_.reset(CreateSpriteFromFile("Bitmap/View/Results_NoResults.bmp"));
        if (noResults_)
            noResults_->SetAlpha(0.8f);
        return;
    }
    // rows_ is filled only here, so it holds the records as they were at creation.
    for (int i = 0; i < userDatas_->GetSize(); ++i)
        rows_.emplace_back(MakeRow(i));
}

DX8::CSprite* CResultsView::MakeRow(int index)
{
    std::unique_ptr<CMemoryDC> picture = LoadPicture("View/Results_ExistResults.bmp");
    // Record i is paired with scenario i: the two lists are matched by position, not by scenario
    // number.
    const GameData::CUserData& record = *userDatas_->GetAt(index);
    // A record beyond the scenario list (a save file of a longer list) shows its times only.
    const GameData::CScenarioData* scenario = index < scenarios_->GetSize() ? scenarios_->GetAt(index) : nullptr;
    HDC dc = picture->GetSafeHdc();
    constexpr COLORREF black = RGB(0, 0, 0);
    if (scenario) {
        DrawTextBox(dc, 10, 8, 40, GetFontHeight(), FormatStdString("%03d", scenario->ScenarioNumber), black, 0);
        DrawTextBox(dc, 50, 8, 240, GetFontHeight(), scenario->SenderName, black, 0);
        DrawTextBox(dc, 270, 8, 70, GetFontHeight(), FormatStdString("%d円", scenario->Fare), black, DT_RIGHT);
        // TimeLimit is shown in whole minutes, e.g. 330 as " 5分". ClearTime is in milliseconds,
        // e.g. 125000 as " 2分05秒".
        DrawTextBox(dc, 340, 8, 50, GetFontHeight(), FormatStdString("%2d分", scenario->TimeLimit / 60), black, DT_RIGHT);
    }
    int seconds = record.ClearTime / 1000;
    DrawTextBox(dc, 400, 8, 70, GetFontHeight(), FormatStdString("%2d分%02d秒", seconds / 60, seconds % 60), black, DT_RIGHT);
    DrawTextBox(dc, 480, 8, 50, GetFontHeight(), FormatStdString("%5d", record.Damage), black, DT_RIGHT);
    return CreateSprite(*picture);
}

void CResultsView::OnCommand(int code)
{
    PlayClick(player_);
    switch (code) {
    case BackCode: ChooseEvent(Tavirno::ResultsBack); break;
    case UpCode:
        if (firstRow_ > 0)
            --firstRow_;
        break;
    case DownCode:
        // Down stops once the last record is on the page: with 10 rows firstRow_ reaches 3 at
        // most, showing rows 3 to 9.
        if (firstRow_ + RowsPerPage < GetRowCount())
            ++firstRow_;
        break;
    default: break;
    }
}

void CResultsView::OnRButtonDown(int x, int y)
{
    if (GetChildWindow()) {
        CViewBaseDGW::OnRButtonDown(x, y);
        return;
    }
    // A right click with no child window acts like the OK button, click sound included.
    OnCommand(BackCode);
}

void CResultsView::DrawOverlay()
{
    if (noResults_)
        noResults_->Draw(static_cast<float>(GetLeft() + 159), static_cast<float>(GetTop() + 80));
    // The loop stops at the page size or at the end of rows_, whichever comes first; a null row
    // sprite leaves its slot empty.
    for (int i = 0; i < RowsPerPage && firstRow_ + i < GetRowCount(); ++i)
        if (DX8::CSprite* row = rows_[static_cast<std::size_t>(firstRow_ + i)].get())
            row->Draw(static_cast<float>(GetLeft() + 38), static_cast<float>(GetTop() + 134 + 32 * i));
}

} // namespace View
