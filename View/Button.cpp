/*
 * Implements the two-picture push button: a mouse-down lights the on picture, a mouse-up clears it
 * and sends the button's code to the owning window, and enabling or disabling tints both pictures
 * by one brightness.
 */
#include "View/Button.h"

#include "DX8/Sprite.h"
#include "View/DGWindow.h"

namespace View {

CButton::CButton(CDGWindow* owner, int x, int y, DX8::CSprite* off, DX8::CSprite* on, int code)
    : CControl(owner, x, y, code), off_(off), on_(on)
{
    // A button without an off picture stays 0 by 0, so Contains never holds for it and hit tests
    // pass it by.
    if (off_)
        SetSize(off_->GetWidth(), off_->GetHeight());
}

CButton::~CButton() = default;

void CButton::OnRelease()
{
    CControl::OnRelease();
    // Clearing the highlight here covers a press that ends outside the button, where the window
    // calls OnRelease without OnMouseUp.
    SetHighlighted(false);
}

void CButton::SetBrightness(double brightness)
{
    // Brightness 0.5 gives level 127 (127.5 truncated), so the colour is 0xFF7F7F7F: opaque, with
    // the same grey in every channel.
    auto level = static_cast<std::uint32_t>(brightness * 255);
    D3DCOLOR colour = 0xFF000000u | level << 16 | level << 8 | level;
    if (off_)
        off_->SetColor(colour);
    if (on_)
        on_->SetColor(colour);
}

void CButton::OnMouseDown(int, int) { SetHighlighted(true); }

void CButton::OnMouseUp(int, int)
{
    SetHighlighted(false);
    OnClick();
}

// While pressed, the on picture follows whether the pointer is still inside, so dragging off and
// back toggles it; an unpressed button never lights on hover.
void CButton::OnMouseMove(int x, int y) { SetHighlighted(IsPressed() && Contains(x, y)); }

void CButton::Draw(DX8::CDirect3DDevice*)
{
    DX8::CSprite* sprite = highlighted_ ? on_.get() : off_.get();
    // Control positions are relative to the window, so the owner's origin is added to get screen
    // coordinates.
    if (sprite)
        sprite->Draw(static_cast<float>(GetOwner()->GetLeft() + GetX()), static_cast<float>(GetOwner()->GetTop() + GetY()));
}

void CButton::OnEnable(bool enabled) { SetBrightness(enabled ? 1.0 : 0.5); }

void CButton::OnClick()
{
    // A button made with NoCode clicks without sending any command.
    if (GetCode() != NoCode)
        GetOwner()->OnCommand(GetCode());
}

void CButton::SetHighlighted(bool highlighted)
{
    // The early return keeps OnHighlight from firing on every mouse move that leaves the state
    // unchanged.
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    OnHighlight(highlighted);
}

} // namespace View
