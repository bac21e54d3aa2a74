#pragma once
// The container on a truck's bed: carried with the truck, and once dropped a roadside object
// that slides, tumbles and settles on the road.
#include "Engine/Roadside/AmbientObject.h"

namespace Engine {

class CCar;
class CVirtualWorld;

class CTruckContainer : public CAmbientObject {
public:
    enum EState { Riding = 0, Falling, AtRest };

    // model: owned, its origin at the middle of its bottom; mountPoint: where that origin sits
    // on the truck, in the truck's model coordinates.
    CTruckContainer(CCar* truck, CVirtualWorld* world, DX8::CFrame* model, const D3DXVECTOR3& mountPoint);

    // The truck lets go: it falls from its place on the truck with the truck's speed.
    void Drop();
    // The truck is going away (culled or cleared): a falling container no longer looks at it.
    void ForgetTruck() { truck_ = nullptr; }
    void Update() override;
    void Render(const D3DXMATRIX& parent, bool pass) override;

    EState GetState() const { return state_; }
    // The height of its centre above the road.
    double GetLift() const { return lift_; }
    double GetPitch() const { return angles_[0]; }

private:
    void Fall(double step);
    void UpdateRotation();

    CCar* truck_;
    CVirtualWorld* world_;
    D3DXVECTOR3 mountPoint_;
    EState state_ = Riding;
    double lift_ = 0.0;
    double fallStartLift_ = 0.0;
    double fallStartClock_ = 0.0;
    double deviation_ = 0.0;
    // +1 when it fell off a truck running up the road, -1 down.
    double direction_ = 1.0;
    // Pitch, yaw, roll and their speeds in rad/s.
    double angles_[3] = {};
    double angularSpeeds_[3] = {};
    D3DXMATRIX rotation_;
};

} // namespace Engine
