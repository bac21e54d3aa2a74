#include "Engine/Vehicles/TruckContainer.h"

#include "DX8/Frame.h"
#include "Engine/Vehicles/Car.h"
#include "Engine/WorldRandom.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

double Sign(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

// Each step a settling angle moves this much of the way back to rest.
constexpr double SettleRate = 0.1;
constexpr double SettledAngle = 0.001;

} // namespace

CTruckContainer::CTruckContainer(CCar* truck, CVirtualWorld* world, DX8::CFrame* model, const D3DXVECTOR3& mountPoint)
    : CAmbientObject(model), truck_(truck), world_(world), mountPoint_(mountPoint)
{
    if (model) {
        const D3DXVECTOR3& extent = model->GetExtent();
        SetSize(extent.x, extent.z, extent.y);
    }
    SetPassThrough(true);
    D3DXMatrixIdentity(&rotation_);
}

void CTruckContainer::Drop()
{
    state_ = Falling;
    fallStartClock_ = GetClock();
    SetSpeed(truck_->GetSpeed());
    const C2DPoint truckAt = truck_->GetPosition();
    direction_ = truck_->IsUpLane() ? 1.0 : -1.0;
    SetPosition({truckAt.x + mountPoint_.x * direction_, truckAt.y + mountPoint_.z * direction_});
    // It rode with its bottom on the bed.
    lift_ = mountPoint_.y + GetHeight() * 0.5;
    fallStartLift_ = lift_;
    const int r = static_cast<int>(WorldRandom(20));
    deviation_ = r * 0.01 - 0.1;
    angularSpeeds_[0] = -D3DX_PI;
    angularSpeeds_[1] = Sign(deviation_) * D3DX_PI / 8.0;
    angularSpeeds_[2] = -Sign(deviation_) * D3DX_PI / 8.0;
}

void CTruckContainer::Update()
{
    if (state_ == Falling) {
        Fall(GetStepTime());
    }
}

void CTruckContainer::Fall(double step)
{
    const double restingLift = GetHeight() * 0.5;
    const bool onRoad = lift_ <= restingLift;
    const double deceleration = onRoad ? -50.0 : -40.0;
    SetSpeed(std::max(0.0, GetSpeed() + step * deceleration));

    // Along the truck's direction, turned by atan(deviation).
    const double heading = std::atan(deviation_);
    const double distance = GetSpeed() * step / 3.6;
    const C2DPoint at = GetPosition();
    SetPosition({at.x + std::sin(heading) * distance * direction_, at.y + std::cos(heading) * distance * direction_});

    const double fallTime = GetClock() - fallStartClock_;
    lift_ = std::max(restingLift, fallStartLift_ - 4.9 * fallTime * fallTime);

    // Solid once clear of the truck's footprint, or once the truck is gone: a truck is always
    // taller than the bottom of a container that fell off its bed, so height cannot decide.
    if (IsPassThrough() && (!truck_ || !Overlaps(*truck_))) {
        SetPassThrough(false);
    }

    const bool resting = GetSpeed() == 0.0 && lift_ <= restingLift;
    if (!resting) {
        for (int i = 0; i < 3; ++i) {
            angles_[i] += step * angularSpeeds_[i];
        }
    } else {
        // Settle: the pitch falls to the nearest quarter turn, the roll back to flat.
        const double quarter = D3DX_PI * 0.5;
        const double pitchRest = std::round(angles_[0] / quarter) * quarter;
        angles_[0] += (pitchRest - angles_[0]) * SettleRate;
        angles_[2] += (0.0 - angles_[2]) * SettleRate;
        for (double& speed : angularSpeeds_) {
            speed *= 0.9;
        }
        if (std::fabs(pitchRest - angles_[0]) < SettledAngle && std::fabs(angles_[2]) < SettledAngle) {
            angles_[0] = pitchRest;
            angles_[2] = 0.0;
            state_ = AtRest;
        }
    }
    UpdateRotation();
}

void CTruckContainer::UpdateRotation()
{
    D3DXMatrixRotationYawPitchRoll(&rotation_, static_cast<float>(angles_[1]), static_cast<float>(angles_[0]),
                                   static_cast<float>(angles_[2]));
}

void CTruckContainer::Render(const D3DXMATRIX& parent, bool pass)
{
    if (state_ == Riding) {
        CAmbientObject::Render(parent, pass);
        return;
    }
    // Lifted by the lowest of the eight rotated corners, so that it never sinks into the road.
    const float hx = static_cast<float>(GetHalfWidth());
    const float hy = static_cast<float>(GetHeight() * 0.5);
    const float hz = static_cast<float>(GetHalfLength());
    float lowest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const D3DXVECTOR3 corner(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz);
        D3DXVECTOR3 turned;
        D3DXVec3TransformCoord(&turned, &corner, &rotation_);
        lowest = std::min(lowest, turned.y);
    }
    // Turned about its centre, not about the model's origin at its bottom.
    D3DXMATRIX centre;
    D3DXMatrixTranslation(&centre, 0.0f, -hy, 0.0f);
    D3DXMATRIX lift;
    D3DXMatrixTranslation(&lift, 0.0f, static_cast<float>(lift_) - hy - lowest, 0.0f);
    CAmbientObject::Render(centre * rotation_ * lift * parent, pass);
}

} // namespace Engine
