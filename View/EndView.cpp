/*
 * Runs the ending screen. At creation it renders each cleared order's record and each credit line
 * into its own sprite, stacked one line step apart below the window. DrawOverlay then moves them
 * all up with elapsed time. Once the last line passes the top, the scroll phase becomes Finished
 * and the fin picture replaces the item background. Unless a child window takes the input, any
 * mouse click or Escape plays a click and raises EndOk.
 */
#include "View/EndView.h"

#include "Bitmap/MemoryDC.h"
#include "GameData/GameFont.h"
#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"
#include "LibTavirno/TextHelpers.h"
#include "Platform/Win32/User.h"
#include "View/ClickSound.h"

namespace View {

using namespace Win32;

namespace {
constexpr int RecordLineWidth = 360;
constexpr int LineHeight = 20;
constexpr int CreditCharacterWidth = 16;
constexpr int ListBottom = 420;
} // namespace

CEndView::CEndView(GameData::CSoundPlayer* player, const GameData::CScenarioDatas* scenarios,
                   const GameData::CUserDatas* userDatas, const std::string& creditText)
    : CViewBaseDGW("Bitmap/View/Ending_BackGround.bmp"), player_(player), scenarios_(scenarios), userDatas_(userDatas),
      credits_(SplitCredits(creditText))
{
}

CEndView::~CEndView() = default;

std::vector<std::string> CEndView::SplitCredits(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text ended by a line feed makes a line, and the CR of a CRLF pair is dropped;
    // "a\r\nb\n" gives "a" and "b".
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void CEndView::OnCreate(DX8::CDirect3DDevice*, GameData::CObjectPool*)
{
    auto picture = [this](const char* name) {
        DX8::CSprite* sprite = CreateSpriteFromFile(name);
        return std::unique_ptr<DX8::CSprite>(sprite);
    };
    title_ = picture("Bitmap/View/Ending_Title.bmp");
    itemBackground_ = picture("Bitmap/View/Ending_ItemBackGround.bmp");
    fin_ = picture("Bitmap/View/Ending_Fin.bmp");

    HFONT boldFont = GameData::CreateGameFont(16, true);
    // Records are made only for indexes present in both the user data and the scenario list.
    for (int i = 0; i < userDatas_->GetSize() && i < scenarios_->GetSize(); ++i)
        AddRecordLines(i, boldFont);
    for (const std::string& credit : credits_)
        AddLine(std::max(1, static_cast<int>(credit.size()) * CreditCharacterWidth), {{0, credit}}, GetFont());
    DeleteObject(boldFont);

    scrollPhase_ = Scrolling;
    // Scrolling is timed from the tick count at creation.
    scrollStart_ = View::GetTickCount();
}

void CEndView::AddRecordLines(int index, HFONT font)
{
    const GameData::CScenarioData& scenario = *scenarios_->GetAt(index);
    const GameData::CUserData& record = *userDatas_->GetAt(index);
    // ClearTime is divided by 1000 to get seconds; 125000 shows as 2 minutes and 05 seconds.
    int seconds = record.ClearTime / 1000;
    AddLine(RecordLineWidth, {{0, FormatStdString("伝票番号:%03d", scenario.ScenarioNumber)}}, font);
    AddLine(RecordLineWidth, {{0, FormatStdString("『%s』", scenario.SenderName.c_str())}}, font);
    AddLine(RecordLineWidth,
            {{30, FormatStdString("運賃:%d円", scenario.Fare)}, {150, FormatStdString("残耐久力:%d", record.Damage)}},
            font);
    AddLine(RecordLineWidth,
            {{30, FormatStdString("指定時間:%d分", scenario.TimeLimit / 60)},
             {150, FormatStdString("配達時間:%d分%02d秒", seconds / 60, seconds % 60)}},
            font);
    // An empty spacer line separates one record from the next.
    AddLine(RecordLineWidth, {}, font);
}

void CEndView::AddLine(int width, const std::vector<std::pair<int, std::string>>& texts, HFONT font)
{
    CMemoryDC picture(width, LineHeight);
    picture.FillSolidRect(RECT{0, 0, width, LineHeight}, RGB(0, 0, 0));
    for (const auto& [x, text] : texts)
        DrawTextBox(picture.GetSafeHdc(), x, 0, width - x, LineHeight, text, RGB(255, 255, 255), DT_LEFT | DT_VCENTER,
                    font);
    // Black is the key: the lines float over the background.
    DX8::CSprite* sprite = CreateSprite(picture, 0xFF000000);
    if (sprite)
        sprite->SetAlpha(0.99f);
    // Each line sits LineStep below the previous one: the first at 479, the third at 519.
    int y = FirstLineY + static_cast<int>(lines_.size()) * LineStep;
    lines_.push_back(Line{std::unique_ptr<DX8::CSprite>(sprite), y});
}

void CEndView::Finish()
{
    PlayClick(player_);
    ChooseEvent(Tavirno::EndOk);
}

void CEndView::OnLButtonDown(int x, int y)
{
    if (GetChildWindow()) {
        CViewBaseDGW::OnLButtonDown(x, y);
        return;
    }
    Finish();
}

void CEndView::OnRButtonDown(int x, int y)
{
    if (GetChildWindow()) {
        CViewBaseDGW::OnRButtonDown(x, y);
        return;
    }
    Finish();
}

void CEndView::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (GetChildWindow()) {
        CViewBaseDGW::OnKeyDown(key, repeat, flags);
        return;
    }
    if (key == VK_ESCAPE)
        Finish();
}

void CEndView::DrawOverlay()
{
    float left = static_cast<float>(GetLeft());
    float top = static_cast<float>(GetTop());
    if (scrollPhase_ == Scrolling) {
        // 0.02 pixels per millisecond is one pixel every 50 ms, so after 10 seconds every line has
        // risen 200 pixels.
        int offset = static_cast<int>((View::GetTickCount() - scrollStart_) * PixelsPerMillisecond);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            int y = lines_[i].y - offset;
            // A line is drawn only once it has risen to the item area's top at 420; the title,
            // drawn last, covers lines passing under it.
            if (y <= ListBottom && lines_[i].sprite)
                lines_[i].sprite->Draw(left + LineX, top + static_cast<float>(y));
            // The phase ends once the last line has risen above the window's top.
            if (y < 0 && i + 1 == lines_.size())
                scrollPhase_ = Finished;
        }
        if (lines_.empty())
            scrollPhase_ = Finished;
    }
    // After Finished the lines are no longer drawn, and the fin picture takes the item
    // background's place at the bottom.
    DX8::CSprite* bottom = scrollPhase_ == Finished ? fin_.get() : itemBackground_.get();
    if (bottom)
        bottom->Draw(left + LineX, top + ListBottom);
    if (title_)
        title_->Draw(left + LineX, top);
}

} // namespace View
