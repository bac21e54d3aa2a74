#pragma once
// A game-flow state: the main window begins it, runs its frames and ends it.
#include "Platform/D3D8/D3D8.h"

namespace Controller {

class CState {
public:
    // Flags: a frame on every idle call; the frame draws a Direct3D scene; a dialog screen.
    enum : int { WantsFrames = 0x1, Dialog = 0x10000, Direct3D = 0x20000 };

    virtual ~CState() = default;
    virtual int GetFlags() = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    // clock: the absolute game clock in seconds.
    virtual void Update(double clock) = 0;
    // Around a device reset: release, then recreate the device objects.
    virtual void OnLostDevice() {}
    virtual void OnResetDevice(IDirect3DDevice8*) {}
};

} // namespace Controller
