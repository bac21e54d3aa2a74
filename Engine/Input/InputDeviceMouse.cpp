/*
 * Feeds the input device from the mouse: Capture, on the main thread, stores the cursor and
 * buttons in atomics, and Read, on the polling thread, turns that copy into a normalised sample
 * without calling the port.
 */
#include "Engine/Input/InputDeviceMouse.h"

#include "Platform/Win32/User.h"

#include <algorithm>

namespace Engine {

CInputDeviceMouse::CInputDeviceMouse(IMousePort* port, int rangeX, int rangeY)
    : port_(port), rangeX_(rangeX), rangeY_(rangeY)
{
    int width = 0;
    int height = 0;
    port_->GetClientSize(width, height);
    SetCenter(width / 2, height / 2);
    // Captured before the thread starts, so the first samples hold the real cursor rather than
    // zeros.
    Capture();
    StartThread();
}

CInputDeviceMouse::~CInputDeviceMouse() { StopThread(); }

void CInputDeviceMouse::Recenter(double x, double y)
{
    const int cursorX = GetCenterX() + static_cast<int>(rangeX_ * x);
    const int cursorY = GetCenterY() + static_cast<int>(rangeY_ * y);
    port_->SetCursorPos(cursorX, cursorY);
    // The next samples already see the cursor where it was put.
    cursorX_ = cursorX;
    cursorY_ = cursorY;
}

void CInputDeviceMouse::Capture()
{
    int x = 0;
    int y = 0;
    port_->GetCursorPos(x, y);
    cursorX_ = x;
    cursorY_ = y;
    buttons_ = (port_->IsKeyDown(Win32::VK_LBUTTON) ? LeftButton : 0) |
               (port_->IsKeyDown(Win32::VK_RBUTTON) ? RightButton : 0) |
               (port_->IsKeyDown(Win32::VK_MBUTTON) ? MiddleButton : 0);
}

void CInputDeviceMouse::Read(SState& state)
{
    // With a range of 100, a cursor 250 pixels right of centre clamps to 100 and reads 1.0.
    int dx = std::clamp(cursorX_ - GetCenterX(), -rangeX_, rangeX_);
    int dy = std::clamp(cursorY_ - GetCenterY(), -rangeY_, rangeY_);
    state.x = static_cast<double>(dx) / rangeX_;
    state.y = -(static_cast<double>(dy) / rangeY_);
    state.buttons |= buttons_;
}

} // namespace Engine
