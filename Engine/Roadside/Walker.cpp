/*
 * Makes a pedestrian out of a CCar whose logic-program commands mean something else: Steer sets
 * the heading as a sideways angle, and Accelerate sets the accelerator as the walking factor. The
 * walker runs a program of its own beside the one Setup makes, and RunOut swaps that program.
 * Update advances an animation clock while the walker moves, and Render turns the animated figure
 * toward its last movement.
 */
#include "Engine/Roadside/Walker.h"

#include "DX8/AnimationSetD3D.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "GameData/AmbientCarSpec.h"

#include <cmath>

namespace Engine {

namespace {
// Walking pace in km/h for the logic's lateral reach.
constexpr double WalkingSpeed = 5.0;
} // namespace

CWalker::CWalker(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CWalkerSpec& spec,
                 CVirtualWorld* world)
    : CCar(KindWalker), world_(world), loader_(loader)
{
    Setup(loader, device, spec, spec.LogicFile.c_str(), world);
    // A second program from the same rule file becomes the current one.
    own_ = MakeProgram(world, spec.LogicFile.c_str(), loader);
    SetCurrentProgram(own_.get());
    if (device && !spec.AnimationSetFile.empty()) {
        animation_.reset(device->CreateAnimationSetD3D(spec.AnimationSetFile.c_str()));
    }
}

CWalker::~CWalker()
{
    // The car deletes the program Setup made; this walker's own goes with it.
    SetCurrentProgram(GetOwnProgram());
}

void CWalker::RunOut()
{
    // The current program is switched away before own_ is replaced, so it never points at the
    // deleted program.
    SetCurrentProgram(GetOwnProgram());
    own_ = MakeProgram(world_, RunOutRuleFile, loader_);
    SetCurrentProgram(own_.get());
}

void CWalker::GetVelocity(float& x, float& y)
{
    x = 0.0f;
    y = static_cast<float>(GetAccelerator());
}

float CWalker::GetMaxMovePerformance()
{
    // The interval times 5/3.6. For example, an interval of 1 gives about 1.39.
    return static_cast<float>(GetLogicInterval() * WalkingSpeed / 3.6);
}

void CWalker::Steer(int side, float amount)
{
    const double reach = GetLogicInterval() * WalkingSpeed;
    // With no interval, the walker faces straight ahead.
    if (reach == 0.0) {
        SetHeading(0.0);
        return;
    }
    const double s = side == 1 ? 1.0 : -1.0;
    // Beyond the reach the ratio is held at a quarter turn rather than leaving asin's range.
    double ratio = s * amount / reach;
    ratio = ratio > 1.0 ? 1.0 : (ratio < -1.0 ? -1.0 : ratio);
    // For example, side 1 and an amount of half the reach give a ratio of 0.5 and a heading of
    // -π/6.
    SetHeading(-std::asin(ratio));
}

void CWalker::Accelerate(float amount) { SetAccelerator(amount * GetLogicInterval() * WalkingSpeed); }

void CWalker::Update()
{
    CCar::Update();
    // The clock advances 30 per second of step time while the walker moves and returns to 0 when
    // it stands still, so the animation restarts from its beginning.
    if (GetHeading() != 0.0 || GetAccelerator() != 0.0) {
        animationClock_ += static_cast<float>(GetStepTime() * 30.0);
    } else {
        animationClock_ = 0.0f;
    }
}

void CWalker::Render(const D3DXMATRIX& parent, bool pass)
{
    // Heading is the X component and accelerator the Z component. A zero vector keeps the last
    // facing.
    D3DXVECTOR3 movement(static_cast<float>(GetHeading()), 0.0f, static_cast<float>(GetAccelerator()));
    if (D3DXVec3Length(&movement) != 0.0f) {
        D3DXVec3Normalize(&facing_, &movement);
    }
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX look;
    D3DXMatrixLookAtLH(&look, &eye, &facing_, &up);
    const D3DXMATRIX matrix = look * parent;
    // The figure is drawn only in the pass where pass is true.
    if (pass && animation_) {
        animation_->SetTime(animationClock_);
        if (DX8::CFrame* frame = animation_->GetFrame()) {
            frame->Render(matrix);
        }
    }
}

void CWalker::ReleaseDeviceObjects()
{
    CCar::ReleaseDeviceObjects();
    if (animation_) {
        animation_->OnLostDevice();
    }
}

void CWalker::RestoreDeviceObjects()
{
    CCar::RestoreDeviceObjects();
    if (animation_) {
        animation_->OnResetDevice();
    }
}

} // namespace Engine
