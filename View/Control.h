#pragma once
// The base of the controls a Direct3D-drawn window holds: a rectangle relative to
// the window, a command code and the pressed, enabled and visible states.
namespace DX8 {
class CDirect3DDevice;
}
namespace GameData {
class CObjectPool;
}

namespace View {

class CDGWindow;

class CControl {
public:
    static constexpr int NoCode = -1;

    CControl(CDGWindow* owner, int x, int y, int code) : owner_(owner), x_(x), y_(y), code_(code) {}
    virtual ~CControl() = default;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    virtual void OnPress() { pressed_ = true; }
    virtual void OnRelease() { pressed_ = false; }
    virtual void SetBrightness(double) {}
    // Points are relative to the window.
    virtual void OnMouseDown(int, int) {}
    virtual void OnMouseUp(int, int) {}
    virtual void OnMouseMove(int, int) {}
    virtual void Draw(DX8::CDirect3DDevice*) {}
    virtual void OnEnable(bool) {}
    virtual void OnLostDevice() {}
    virtual void OnResetDevice(DX8::CDirect3DDevice*, GameData::CObjectPool*) {}

    // Tells OnEnable only of a change.
    void SetEnabled(bool enabled);
    void SetVisible(bool visible) { visible_ = visible; }
    // Right and bottom edges excluded.
    bool Contains(int x, int y) const { return x >= x_ && y >= y_ && x < x_ + width_ && y < y_ + height_; }

    CDGWindow* GetOwner() const { return owner_; }
    int GetX() const { return x_; }
    int GetY() const { return y_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetCode() const { return code_; }
    bool IsPressed() const { return pressed_; }
    bool IsEnabled() const { return enabled_; }
    bool IsVisible() const { return visible_; }

protected:
    void SetCode(int code) { code_ = code; }
    void SetSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }

private:
    CDGWindow* owner_;
    int width_ = 0;
    int height_ = 0;
    int x_;
    int y_;
    int code_;
    bool pressed_ = false;
    bool enabled_ = true;
    bool visible_ = true;
};

} // namespace View
