/*
 * Draws a drop-down list as three sprites painted from memory bitmaps: the closed box, the full
 * list of entries and a translucent highlight row. The mouse handlers open or close the list on a
 * click that both starts and ends on the box, and track the hovered row. DrawList is kept apart
 * from Draw so the open list can be drawn over other controls. Repaint rebuilds all three sprites
 * whenever the entries or the choice change.
 */
#include "View/DropDownList.h"

#include "Bitmap/MemoryDC.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/Sprite.h"
#include "GameData/GameFont.h"
#include "View/DGWindow.h"

#include <algorithm>

namespace View {

using namespace Win32;

namespace {
constexpr int TextHeight = 14;
constexpr int Padding = 4;
constexpr int ArrowWidth = 18;
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Frame = RGB(64, 64, 64);
constexpr COLORREF ArrowFace = RGB(212, 208, 200);
} // namespace

CDropDownList::CDropDownList(CDGWindow* owner, int x, int y, int width, int code, bool openUpwards)
    : CControl(owner, x, y, code), boxWidth_(width), openUpwards_(openUpwards)
{
    SetSize(width, RowHeight);
}

CDropDownList::~CDropDownList() = default;

void CDropDownList::SetEntries(std::vector<std::string> entries, int selected)
{
    entries_ = std::move(entries);
    // An out-of-range choice is clamped; for example, 7 with 3 entries becomes 2. With no entries
    // the choice is 0.
    selected_ = entries_.empty() ? 0 : std::clamp(selected, 0, GetCount() - 1);
    hovered_ = -1;
    Repaint();
}

void CDropDownList::Close()
{
    open_ = false;
    hovered_ = -1;
    pressedOnBox_ = false;
}

void CDropDownList::Step(int step)
{
    if (entries_.empty())
        return;
    // Select ignores an unchanged index, so stepping past either end does not notify the owner.
    Select(std::clamp(selected_ + step, 0, GetCount() - 1));
}

void CDropDownList::Select(int index)
{
    if (index < 0 || index >= GetCount() || index == selected_)
        return;
    selected_ = index;
    Repaint();
    GetOwner()->OnCommand(GetCode());
}

// Opening upwards puts the list's bottom at the box's top: with y at 400 and five 20-pixel rows,
// the list starts at 300. Opening downwards, it starts just under the box.
int CDropDownList::ListTop() const { return openUpwards_ ? GetY() - GetCount() * RowHeight : GetY() + RowHeight; }

int CDropDownList::ListWidth() const
{
    int width = boxWidth_;
    // A font is created and deleted on every call, and EntryAt makes this call for each hit test.
    HFONT font = GameData::CreateGameFont(TextHeight, false);
    for (const std::string& entry : entries_)
        width = std::max(width, GameData::MeasureText(font, entry) + 2 * Padding);
    DeleteObject(font);
    return width;
}

int CDropDownList::EntryAt(int x, int y) const
{
    // A point left of, right of or above the open list misses here; one below it is caught by the
    // row check.
    if (!open_ || x < GetX() || x >= GetX() + ListWidth() || y < ListTop())
        return -1;
    int row = (y - ListTop()) / RowHeight;
    return row < GetCount() ? row : -1;
}

bool CDropDownList::Covers(int x, int y) const { return Contains(x, y) || EntryAt(x, y) >= 0; }

void CDropDownList::OnMouseDown(int x, int y)
{
    // Remembered so that a release toggles the list only when the press also began on the box.
    pressedOnBox_ = Contains(x, y);
}

void CDropDownList::OnMouseUp(int x, int y)
{
    if (pressedOnBox_ && Contains(x, y)) {
        open_ = !open_;
        // Opening highlights the current choice until the pointer moves over another row.
        hovered_ = open_ ? selected_ : -1;
    }
    pressedOnBox_ = false;
}

void CDropDownList::OnMouseMove(int x, int y)
{
    if (open_) {
        int entry = EntryAt(x, y);
        // Moving off the list keeps the last hovered row highlighted.
        if (entry >= 0)
            hovered_ = entry;
    }
}

void CDropDownList::Draw(DX8::CDirect3DDevice*)
{
    if (box_)
        box_->Draw(static_cast<float>(GetOwner()->GetLeft() + GetX()), static_cast<float>(GetOwner()->GetTop() + GetY()));
}

void CDropDownList::DrawList()
{
    if (!open_)
        return;
    float left = static_cast<float>(GetOwner()->GetLeft() + GetX());
    float top = static_cast<float>(GetOwner()->GetTop() + ListTop());
    if (list_)
        list_->Draw(left, top);
    if (highlight_ && hovered_ >= 0)
        highlight_->Draw(left, top + static_cast<float>(hovered_ * RowHeight));
}

// The box's entry is shown whole: a font small enough for its width, however long it is.
void CDropDownList::Repaint()
{
    // Without a device no sprites can be made, so any earlier sprites stay as they are.
    if (!GetOwner()->GetDevice())
        return;
    const std::string chosen = entries_.empty() ? std::string() : entries_[static_cast<std::size_t>(selected_)];
    // The text space leaves out the arrow column and both paddings: a 200-pixel box leaves 174.
    int textWidth = boxWidth_ - ArrowWidth - 2 * Padding;
    boxFontHeight_ = GameData::FitGameFontHeight(chosen, textWidth, TextHeight, false);

    CMemoryDC box(boxWidth_, RowHeight);
    // A one-pixel border in the frame colour, white inside, then the arrow's face over the right
    // column.
    box.FillSolidRect(RECT{0, 0, boxWidth_, RowHeight}, Frame);
    box.FillSolidRect(RECT{1, 1, boxWidth_ - 1, RowHeight - 1}, White);
    box.FillSolidRect(RECT{boxWidth_ - ArrowWidth, 1, boxWidth_ - 1, RowHeight - 1}, ArrowFace);
    HFONT font = GameData::CreateGameFont(boxFontHeight_, false);
    GetOwner()->DrawTextBox(box.GetSafeHdc(), Padding, 0, textWidth, RowHeight, chosen, Black, DT_LEFT | DT_VCENTER, font);
    DeleteObject(font);
    GetOwner()->DrawTextBox(box.GetSafeHdc(), boxWidth_ - ArrowWidth, 0, ArrowWidth, RowHeight, "▼", Black,
                            DT_CENTER | DT_VCENTER);
    box_.reset(GetOwner()->CreateSprite(box));

    int width = ListWidth();
    // At least one pixel high, so an empty list still gets a bitmap.
    int height = std::max(1, GetCount() * RowHeight);
    CMemoryDC list(width, height);
    list.FillSolidRect(RECT{0, 0, width, height}, Frame);
    list.FillSolidRect(RECT{1, 1, width - 1, height - 1}, White);
    font = GameData::CreateGameFont(TextHeight, false);
    for (int i = 0; i < GetCount(); ++i)
        GetOwner()->DrawTextBox(list.GetSafeHdc(), Padding, i * RowHeight, width - 2 * Padding, RowHeight,
                                entries_[static_cast<std::size_t>(i)], Black, DT_LEFT | DT_VCENTER, font);
    DeleteObject(font);
    list_.reset(GetOwner()->CreateSprite(list));

    CMemoryDC highlight(width, RowHeight);
    highlight.FillSolidRect(RECT{0, 0, width, RowHeight}, RGB(0, 90, 200));
    highlight_.reset(GetOwner()->CreateSprite(highlight));
    if (highlight_)
        highlight_->SetAlpha(0.35f);
}

} // namespace View
