/*
 * Builds the order sheet shared by the order screens. It loads the sheet picture and fills it with
 * today's date, the order number out of the total, and the scenario's addresses, goods, condition,
 * fare and time. The result becomes the window's background. A subclass supplies the scenario
 * through GetScenario; with none, the sheet stays unfilled.
 */
#include "View/OrderViewBase.h"

#include "Bitmap/MemoryDC.h"
#include "DX8/Sprite.h"
#include "GameData/GameFont.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/TextHelpers.h"

#include <ctime>

namespace View {

using namespace Win32;

namespace {
constexpr const char* SheetFace = "ＭＳ Ｐゴシック";
}

COrderViewBase::COrderViewBase(const GameData::CScenarioDatas* scenarios)
    : CDGWindow({}, 25, false, SheetFace), scenarios_(scenarios),
      font25_(GameData::CreateGameFont(25, false, SheetFace)), font30_(GameData::CreateGameFont(30, false, SheetFace)),
      font35_(GameData::CreateGameFont(35, false, SheetFace))
{
}

// The three fonts created in the constructor are owned by this object.
COrderViewBase::~COrderViewBase()
{
    DeleteObject(font25_);
    DeleteObject(font30_);
    DeleteObject(font35_);
}

std::string COrderViewBase::FormatFare(int fare)
{
    std::string digits = std::to_string(fare);
    std::size_t firstDigit = digits[0] == '-' ? 1 : 0;
    // Commas go every three digits from the right, skipping a leading minus sign: 1234567 gives
    // 1,234,567 and -1234 gives -1,234.
    for (std::size_t at = digits.size(); at > firstDigit + 3;) {
        at -= 3;
        digits.insert(at, ",");
    }
    return digits;
}

void COrderViewBase::OnCreate(DX8::CDirect3DDevice*, GameData::CObjectPool*)
{
    std::unique_ptr<CMemoryDC> sheet = LoadPicture(SheetPicture);
    if (const GameData::CScenarioData* scenario = GetScenario())
        PaintSheet(sheet->GetSafeHdc(), *scenario);
    SetBackground(CreateSprite(*sheet));
}

void COrderViewBase::PaintSheet(HDC dc, const GameData::CScenarioData& scenario) const
{
    constexpr COLORREF black = RGB(0, 0, 0);
    constexpr UINT rightBottom = DT_RIGHT | DT_BOTTOM;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    // The date comes from the local clock; tm counts years from 1900 and months from 0.
    DrawTextBox(dc, 140, 15, 80, 30, FormatStdString("%4d", local.tm_year + 1900), black, rightBottom, font30_);
    DrawTextBox(dc, 250, 15, 60, 30, FormatStdString("%2d", local.tm_mon + 1), black, rightBottom, font30_);
    DrawTextBox(dc, 340, 15, 50, 30, FormatStdString("%2d", local.tm_mday), black, rightBottom, font30_);
    // With no scenario list the total shows as 000, as in 007/000.
    DrawTextBox(dc, 475, 20, 125, 30,
                FormatStdString("%03d/%03d", scenario.ScenarioNumber, scenarios_ ? scenarios_->GetSize() : 0),
                black, DT_BOTTOM, font30_);
    DrawTextLines(dc, 95, 90, 205, 50, scenario.SenderAddress, black);
    DrawTextBox(dc, 95, 175, 185, 60, scenario.SenderName, black, 0);
    DrawTextLines(dc, 340, 90, 215, 50, scenario.RecipientAddress, black);
    DrawTextBox(dc, 340, 175, 195, 60, scenario.RecipientName, black, 0);
    DrawTextLines(dc, 80, 280, 220, 60, scenario.Goods, black);
    DrawTextBox(dc, 400, 250, 130, 30, scenario.ClearCondition, black, rightBottom, font25_);
    DrawTextBox(dc, 400, 310, 130, 35, FormatFare(scenario.Fare), black, rightBottom, font35_);
    // The time limit is shown divided by 60, so 900 shows as 15.
    DrawTextBox(dc, 400, 370, 130, 30, FormatStdString("%d", scenario.TimeLimit / 60), black, rightBottom, font35_);
}

} // namespace View
