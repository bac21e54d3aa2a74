/*
 * A horizontal slider whose knob sprite is placed along the track by value_, which runs from 0 to
 * 1. A press on the knob keeps the grab point under the cursor, while a press elsewhere centres
 * the knob on the cursor and moves it there. While the slider is pressed, each mouse move
 * recomputes value_, and any change is reported to the listener with the slider's code.
 */
#include "View/Slider.h"

#include "DX8/Sprite.h"
#include "View/DGWindow.h"

#include <algorithm>

namespace View {

CSlider::CSlider(CDGWindow* owner, int x, int y, int trackWidth, DX8::CSprite* knob, int code)
    : CControl(owner, x, y, code), knob_(knob), trackWidth_(trackWidth)
{
    if (knob_)
        knob_->SetAlpha(0.9f);
    SetSize(trackWidth, knob_ ? knob_->GetHeight() : 0);
}

CSlider::~CSlider() = default;

void CSlider::SetListener(CListener* listener, int code)
{
    listener_ = listener;
    SetCode(code);
}

void CSlider::SetValue(double value) { value_ = std::clamp(value, 0.0, 1.0); }

int CSlider::KnobWidth() const { return knob_ ? knob_->GetWidth() : 0; }

// Example: with a 200-pixel track, a 40-pixel knob and value 0.5, the knob's left edge is 80
// pixels after GetX().
int CSlider::GetKnobLeft() const { return GetX() + static_cast<int>((trackWidth_ - KnobWidth()) * value_); }

void CSlider::OnMouseDown(int x, int y)
{
    int knobLeft = GetKnobLeft();
    bool onKnob = x >= knobLeft && x < knobLeft + KnobWidth() && y >= GetY() && y < GetY() + GetHeight();
    if (onKnob) {
        grabOffset_ = x - knobLeft;
        return;
    }
    grabOffset_ = KnobWidth() / 2;
    MoveKnobTo(x);
}

void CSlider::OnMouseMove(int x, int)
{
    if (IsPressed())
        MoveKnobTo(x);
}

void CSlider::Draw(DX8::CDirect3DDevice*)
{
    if (knob_)
        knob_->Draw(static_cast<float>(GetOwner()->GetLeft() + GetKnobLeft()), static_cast<float>(GetOwner()->GetTop() + GetY()));
}

// A fast drag may leave the slider between two mouse messages: the value is clamped to
// the ends instead of the move being dropped.
void CSlider::MoveKnobTo(int x)
{
    // When the knob is as wide as the track or wider there is no travel, and the value is left
    // alone rather than divided by zero or a negative.
    int travel = trackWidth_ - KnobWidth();
    if (travel <= 0)
        return;
    double value = std::clamp(static_cast<double>(x - grabOffset_ - GetX()) / travel, 0.0, 1.0);
    // Equal values are not reported, so the listener hears only real changes.
    if (value == value_)
        return;
    value_ = value;
    if (listener_)
        listener_->OnSliderChanged(GetCode());
}

} // namespace View
