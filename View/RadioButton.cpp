/*
 * Radio buttons form a doubly linked group through previous_ and next_. A new button appends
 * itself to the end of the given member's group, and the destructor unlinks a member from its
 * neighbours. Every selection change goes through SelectOnly, which walks the whole group from
 * First and sets selected_ on the chosen member alone, so at most one member is selected.
 */
#include "View/RadioButton.h"

#include "DX8/Sprite.h"
#include "View/DGWindow.h"

namespace View {

CRadioButton::CRadioButton(CDGWindow* owner, int x, int y, DX8::CSprite* off, DX8::CSprite* on, CRadioButton* member)
    : CButton(owner, x, y, off, on, NoCode)
{
    // With no member the button stays alone and unselected.
    if (!member)
        return;
    CRadioButton* last = member;
    while (last->next_)
        last = last->next_;
    last->next_ = this;
    previous_ = last;
    SelectOnly(member);
}

CRadioButton::~CRadioButton()
{
    if (previous_)
        previous_->next_ = next_;
    if (next_)
        next_->previous_ = previous_;
}

void CRadioButton::Draw(DX8::CDirect3DDevice*)
{
    DX8::CSprite* sprite = selected_ ? OnSprite() : OffSprite();
    if (sprite)
        sprite->Draw(static_cast<float>(GetOwner()->GetLeft() + GetX()), static_cast<float>(GetOwner()->GetTop() + GetY()));
}

void CRadioButton::OnClick()
{
    SelectOnly(this);
    CButton::OnClick();
}

void CRadioButton::SelectIndex(int n)
{
    CRadioButton* member = this;
    for (int step = 0; step < n && member->next_; ++step)
        member = member->next_;
    SelectOnly(member);
}

int CRadioButton::GetSelectedIndex() const
{
    int steps = 0;
    for (const CRadioButton* member = this; member; member = member->next_, ++steps)
        if (member->selected_)
            return steps;
    // When none is selected the loop ends with steps equal to the members from here on, e.g. 3 for
    // a member with two after it.
    return steps;
}

void CRadioButton::SelectOnly(CRadioButton* chosen)
{
    for (CRadioButton* member = First(); member; member = member->next_)
        member->selected_ = member == chosen;
}

CRadioButton* CRadioButton::First()
{
    CRadioButton* first = this;
    while (first->previous_)
        first = first->previous_;
    return first;
}

} // namespace View
