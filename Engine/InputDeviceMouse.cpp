/*
 * Feeds the input device from the mouse by querying the port on every poll: Read, run on the
 * polling thread, takes the cursor and buttons itself, so there is no separate capture step.
 */
#include "Engine/InputDeviceMouse.h"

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
    StartThread();
}

CInputDeviceMouse::~CInputDeviceMouse() { StopThread(); }

void CInputDeviceMouse::Recenter(double x, double y)
{
    port_->SetCursorPos(GetCenterX() + static_cast<int>(rangeX_ * x), GetCenterY() + static_cast<int>(rangeY_ * y));
}

void CInputDeviceMouse::Read(SState& state)
{
    int x = 0;
    int y = 0;
    port_->GetCursorPos(x, y);
    int dx = std::clamp(x - GetCenterX(), -rangeX_, rangeX_);
    int dy = std::clamp(y - GetCenterY(), -rangeY_, rangeY_);
    state.x = static_cast<double>(dx) / rangeX_;
    // Client y grows downwards, so the sign is flipped to make up positive: 30 pixels above centre
    // with a range of 100 reads 0.3.
    state.y = -(static_cast<double>(dy) / rangeY_);
    if (port_->IsKeyDown(Win32::VK_LBUTTON))
        state.buttons |= LeftButton;
    if (port_->IsKeyDown(Win32::VK_RBUTTON))
        state.buttons |= RightButton;
    if (port_->IsKeyDown(Win32::VK_MBUTTON))
        state.buttons |= MiddleButton;
}

} // namespace Engine
