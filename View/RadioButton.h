#pragma once
// A button of a group of which at most one is selected; it shows its on picture
// exactly while selected and sends no code.
#include "View/Button.h"

namespace View {

class CRadioButton : public CButton {
public:
    // Joins the group of member (at its end, the group's selection moving to member),
    // or starts a group of its own, unselected, when member is null.
    CRadioButton(CDGWindow* owner, int x, int y, DX8::CSprite* off, DX8::CSprite* on, CRadioButton* member);
    ~CRadioButton() override;

    void Draw(DX8::CDirect3DDevice* device) override;
    void OnClick() override;

    // Selects the member n steps after this one (the last when the group is shorter).
    void SelectIndex(int n);
    // Steps from this member to the first selected one; the members from here when none is.
    int GetSelectedIndex() const;
    bool IsSelected() const { return selected_; }

private:
    void SelectOnly(CRadioButton* chosen);
    CRadioButton* First();

    bool selected_ = false;
    CRadioButton* previous_ = nullptr;
    CRadioButton* next_ = nullptr;
};

} // namespace View
