#pragma once
// A drop-down list drawn on a Direct3D screen: a box showing the chosen entry, which a
// click opens into the list of all entries; a click on an entry chooses it and closes the
// list. The wheel and the arrow keys step the choice. The owner hears of every change of
// the choice through its OnCommand with the list's code.
#include "Platform/D3D8/D3D8Types.h"
#include "View/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace DX8 {
class CSprite;
}

namespace View {

class CDropDownList : public CControl {
public:
    static constexpr int RowHeight = 20;

    // width: the box's; the open list is as wide as its widest entry needs.
    // openUpwards: the list opens above the box (for a box near the screen's bottom).
    CDropDownList(CDGWindow* owner, int x, int y, int width, int code, bool openUpwards);
    ~CDropDownList() override;

    // New entries with one chosen; the owner is not told.
    void SetEntries(std::vector<std::string> entries, int selected);
    int GetSelected() const { return selected_; }
    int GetCount() const { return static_cast<int>(entries_.size()); }
    bool IsOpen() const { return open_; }
    void Close();
    // Moves the choice by step entries, staying inside the list; the owner is told of a change.
    void Step(int step);
    // Chooses the entry; the owner is told of a change.
    void Select(int index);

    // The open list: drawn over everything else, after the screen's controls.
    void DrawList();
    // The entry under a point of the window when the list is open; -1 outside it.
    int EntryAt(int x, int y) const;
    // The box and, while open, the list.
    bool Covers(int x, int y) const;
    // The font height the box shows its entry in: smaller when the entry is wide.
    int GetBoxFontHeight() const { return boxFontHeight_; }

    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void Draw(DX8::CDirect3DDevice* device) override;

private:
    void Repaint();
    int ListTop() const;
    int ListWidth() const;

    int boxWidth_;
    bool openUpwards_;
    std::vector<std::string> entries_;
    int selected_ = 0;
    int hovered_ = -1;
    bool open_ = false;
    bool pressedOnBox_ = false;
    int boxFontHeight_ = 0;
    std::unique_ptr<DX8::CSprite> box_;
    std::unique_ptr<DX8::CSprite> list_;
    std::unique_ptr<DX8::CSprite> highlight_;
};

} // namespace View
