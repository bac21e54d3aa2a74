#pragma once
// The mouse as the input device: the cursor's offset from the centre of the window's
// client area, normalised by a range of pixels to -1..1 (up positive), and the buttons.
#include "Engine/Input/InputDevice.h"

namespace Engine {

// The window's side of the mouse (client coordinates) and of the keys held down.
class IMousePort {
public:
    virtual ~IMousePort() = default;
    virtual void GetClientSize(int& width, int& height) = 0;
    virtual void GetCursorPos(int& x, int& y) = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    // Whether the key or mouse button of the virtual-key code is held now.
    virtual bool IsKeyDown(unsigned key) = 0;
};

class CInputDeviceMouse : public CInputDevice {
public:
    // The port is called on the creating (main) thread only.
    CInputDeviceMouse(IMousePort* port, int rangeX, int rangeY);
    ~CInputDeviceMouse() override;

    void Recenter(double x, double y) override;
    void Capture() override;
    void Read(SState& state) override;

private:
    IMousePort* port_;
    const int rangeX_;
    const int rangeY_;
    // The cursor in client coordinates and the button bits, as last captured.
    std::atomic<int> cursorX_ = 0;
    std::atomic<int> cursorY_ = 0;
    std::atomic<int> buttons_ = 0;
};

} // namespace Engine
