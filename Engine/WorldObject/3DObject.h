#pragma once
// The 3D part of a world object: its model matrix, its own clock and the per-step update,
// drawing and lost-device hooks.
#include "Platform/D3DX/D3DXMath.h"

namespace Engine {

class C3DObject {
public:
    C3DObject();
    virtual ~C3DObject() = default;

    // Nothing, which marks the object still: its owner may then only move its clock on.
    virtual void Update() { still_ = true; }
    // pass: true for the opaque pass, false for the blended one.
    virtual void Render(const D3DXMATRIX& parent, bool pass);
    virtual void ReleaseDeviceObjects() {}
    virtual void RestoreDeviceObjects() {}

    // One fixed step: the clock grows by the step time, then Update runs.
    void AdvanceTime();
    void RenderObject(const D3DXMATRIX& parent, bool pass) { Render(parent, pass); }

    double GetClock() const { return clock_; }
    // Whether the step's update is known to do nothing, and the step of such an object.
    bool IsStill() const { return still_; }
    void AdvanceClock() { clock_ += stepTime_; }
    const D3DXMATRIX& GetModelMatrix() const { return modelMatrix_; }
    void SetModelMatrix(const D3DXMATRIX& matrix) { modelMatrix_ = matrix; }

    // The world objects' copy of the engine's fixed step, set once at start-up.
    static double GetStepTime() { return stepTime_; }
    static void SetStepTime(double seconds) { stepTime_ = seconds; }

protected:
    D3DXMATRIX modelMatrix_;

private:
    double clock_ = 0.0;
    bool still_ = false;
    static inline double stepTime_ = 0.02;
};

} // namespace Engine
