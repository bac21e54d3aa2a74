/*
 * Draws a button from two tinted translucent sprites. The highlight sprite is used when the button
 * is highlighted, or when the pointer is over it and it is enabled.
 */
#include "View/AlphaBlendButton.h"

#include "DX8/Sprite.h"
#include "View/DGWindow.h"

namespace View {

namespace {
// Scales the red, green and blue bytes by brightness and keeps alpha: 0xFF0000FF at 0.5 gives
// 0xFF00007F, because 255 × 0.5 truncates to 127.
D3DCOLOR Scaled(D3DCOLOR colour, double brightness)
{
    auto channel = [&](int shift) {
        return static_cast<D3DCOLOR>(((colour >> shift) & 0xFF) * brightness) << shift;
    };
    return (colour & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// Applies the look's colour and alpha before the base class gets the sprite; a null sprite passes
// through unchanged.
DX8::CSprite* Dressed(DX8::CSprite* sprite, const CAlphaBlendButton::Look& look)
{
    if (sprite) {
        sprite->SetColor(look.colour);
        sprite->SetAlpha(look.alpha);
    }
    return sprite;
}
} // namespace

CAlphaBlendButton::CAlphaBlendButton(CDGWindow* owner, int x, int y, DX8::CSprite* normal, const Look& normalLook,
                                     DX8::CSprite* highlight, const Look& highlightLook, int code)
    : CButton(owner, x, y, Dressed(normal, normalLook), Dressed(highlight, highlightLook), code),
      normalColour_(normalLook.colour), highlightColour_(highlightLook.colour)
{
    SetSize(normalLook.width, normalLook.height);
}

void CAlphaBlendButton::SetBrightness(double brightness)
{
    if (OffSprite())
        OffSprite()->SetColor(Scaled(normalColour_, brightness));
    if (OnSprite())
        OnSprite()->SetColor(Scaled(highlightColour_, brightness));
}

void CAlphaBlendButton::OnMouseMove(int x, int y)
{
    CButton::OnMouseMove(x, y);
    // Hover is recomputed from the point alone on every move.
    hover_ = Contains(x, y);
}

void CAlphaBlendButton::Draw(DX8::CDirect3DDevice*)
{
    bool lit = IsHighlighted() || (hover_ && IsEnabled());
    DX8::CSprite* sprite = lit ? OnSprite() : OffSprite();
    if (sprite)
        sprite->Draw(static_cast<float>(GetOwner()->GetLeft() + GetX()), static_cast<float>(GetOwner()->GetTop() + GetY()));
}

} // namespace View
