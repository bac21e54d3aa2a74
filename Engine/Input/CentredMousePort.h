#pragma once
// A mouse resting at the neutral point of a 640 by 480 picture with no key held: the input of
// runs without a window, where the autopilot or a replay drives.
#include "Engine/Input/InputDeviceMouse.h"

namespace Engine {

class CCentredMousePort : public IMousePort {
public:
    void GetClientSize(int& width, int& height) override
    {
        width = 640;
        height = 480;
    }
    void GetCursorPos(int& x, int& y) override
    {
        x = 320;
        y = 288;
    }
    void SetCursorPos(int, int) override {}
    bool IsKeyDown(unsigned) override { return false; }
};

} // namespace Engine
