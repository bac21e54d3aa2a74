#pragma once
// A push button of two pictures: the off picture, and the on picture while the
// pointer holds it down over the button. A click sends the code to the window.
#include "View/Control.h"

#include <memory>

namespace DX8 {
class CSprite;
}

namespace View {

class CButton : public CControl {
public:
    // Takes both sprites; the size is the off picture's (0 by 0 without one).
    CButton(CDGWindow* owner, int x, int y, DX8::CSprite* off, DX8::CSprite* on, int code);
    ~CButton() override;

    void OnRelease() override;
    void SetBrightness(double brightness) override;
    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void Draw(DX8::CDirect3DDevice* device) override;
    void OnEnable(bool enabled) override;
    virtual void OnClick();
    virtual void OnHighlight(bool) {}

    bool IsHighlighted() const { return highlighted_; }

protected:
    // Tells OnHighlight only of a change.
    void SetHighlighted(bool highlighted);
    DX8::CSprite* OffSprite() const { return off_.get(); }
    DX8::CSprite* OnSprite() const { return on_.get(); }

private:
    std::unique_ptr<DX8::CSprite> off_;
    std::unique_ptr<DX8::CSprite> on_;
    bool highlighted_ = false;
};

} // namespace View
