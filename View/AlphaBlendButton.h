#pragma once
// A button of two plain translucent rectangles, used as a hover frame over a
// picture area: the second rectangle while held or hovered.
#include "View/Button.h"
#include "Platform/D3D8/D3D8Types.h"

namespace View {

class CAlphaBlendButton : public CButton {
public:
    struct Look {
        int width;
        int height;
        D3DCOLOR colour;
        float alpha;
    };

    // Takes both sprites (plain ones of the looks' sizes).
    CAlphaBlendButton(CDGWindow* owner, int x, int y, DX8::CSprite* normal, const Look& normalLook,
                      DX8::CSprite* highlight, const Look& highlightLook, int code);

    void SetBrightness(double brightness) override;
    void OnMouseMove(int x, int y) override;
    void Draw(DX8::CDirect3DDevice* device) override;

    bool IsHovered() const { return hover_; }

private:
    D3DCOLOR normalColour_;
    D3DCOLOR highlightColour_;
    bool hover_ = false;
};

} // namespace View
