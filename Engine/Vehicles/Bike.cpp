/*
 * Models the bike as a CCar whose heading follows a handle angle that turns toward a target at the
 * data's steering speed; its model and eye point lean with that angle. ApplyInput turns rider
 * input, gradient and drag into throttle, brake and speed. Update moves the handle, and
 * ApplyHandle pushes it into the heading, the lean matrix and the viewpoint. TakeDamage lowers
 * durability and starts a short camera shake that GetShakeOffset reads. With a device the bike
 * also owns its models and its speed and frame-rate meters, and Render works out where the speed
 * dial is drawn.
 */
#include "Engine/Vehicles/Bike.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "GameData/BikeData.h"
#include "LibTavirno/Random.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// The lean roll in radians is the handle angle times this factor.
constexpr double LeanPerHandle = 0.5235988;
constexpr double Pi = 3.14159265358979323846;

double Sign(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

// The camera shake must not draw from the world's generator, or replays would drift.
CRandomGFSR& EffectsRandom()
{
    // A static generator with the fixed seed 1 gives the same shake sequence from each program
    // start.
    static CRandomGFSR random(1);
    return random;
}

// A real from 0 up to 30: the jitter stays within 30 per cent of the amplitude. The
// generator's own real draw spans millions and would throw the camera kilometres.
double ShakeFactor()
{
    constexpr std::uint32_t Range = 0x7fffffff;
    // Example: a draw of half the range gives 15.
    return 30.0 * EffectsRandom().Next(Range) / Range;
}

D3DXVECTOR3 VectorOf(const std::vector<double>& values)
{
    // Fewer than three values give the zero vector; any extra values are ignored.
    if (values.size() < 3)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]));
}

} // namespace

CBike::CBike(DX8::CDirect3DDevice* device, const GameData::CBikeData& data)
    : CCar(KindBike), acceleration_performance_(data.AccelerationPerformance),
      brake_performance_(data.BrakePerformance), handleSpeed_(data.SteeringSpeed * 0.017453292),
      durability_(data.Durability), viewpointOffset_(VectorOf(data.EyePosition)), viewpoint_(viewpointOffset_),
      starterSound_(data.StarterSound), engineSound_(data.EngineSound)
{
    // One top speed for the rider and for a program driving the bike.
    SetMaxSpeed(data.TopSpeed);
    D3DXMatrixIdentity(&meterFrameMatrix_);
    // The data size maps index 0 to width, 2 to length and 1 to height; a loaded model's extent
    // replaces it, with the model's y axis as height.
    if (data.Size.size() >= 3)
        SetSize(data.Size[0], data.Size[2], data.Size[1]);
    if (device) {
        if (!data.ObjectFile.empty())
            model_.reset(device->CreateFrame(data.ObjectFile.c_str()));
        if (!data.SelectObjectFile.empty())
            selectFrame_.reset(device->CreateFrame(data.SelectObjectFile.c_str()));
        if (model_) {
            const D3DXVECTOR3& extent = model_->GetExtent();
            SetSize(extent.x, extent.z, extent.y);
            // The speed meter is drawn in place of the model's meter frame.
            if (!data.MeterFrame.empty()) {
                // The meter frame's transform is kept and the frame hidden, so the model's own
                // meter is not drawn.
                meterFrame_ = model_->FindFrame(data.MeterFrame.c_str());
                if (meterFrame_) {
                    meterFrameMatrix_ = meterFrame_->GetTransformMatrix();
                    meterFrame_->SetVisible(false);
                }
            }
        }
        // The meters exist only with a device; SetFrameRate, SetMeterValues and DrawMeter do
        // nothing without them.
        speedMeter_ = std::make_unique<CSpeedMeter>(device, GetMaxSpeed(), durability_);
        fpsMeter_ = std::make_unique<CFPSMeter>(device);
    }
    // Sets heading, lean and viewpoint from the starting handle before the first step.
    ApplyHandle();
}

CBike::~CBike() = default;

double CBike::GetWidth() const
{
    // Asked by every clip and search that meets the bike, while the handle moves once a step.
    if (!(leanHandle_ == handle_)) {
        leanHandle_ = handle_;
        leanTangent_ = std::tan(handle_ * LeanPerHandle);
    }
    // The lean widens the footprint by its tangent times the height. Example: handle 0.5 gives a
    // lean of 0.2618 rad and a tangent of 0.268, so a bike 1.2 high is 0.32 wider.
    return CCar::GetWidth() + std::fabs(leanTangent_ * GetHeight());
}

double CBike::GetAccelerationFor(double seconds) const
{
    // Drag lowers acceleration by its sine, so drag 0.5 leaves about 0.52 of it; a logic-driven
    // bike gets four times the value.
    double value = seconds * acceleration_performance_ * (1.0 - std::sin(drag_));
    return IsDrivenByLogic() ? value * 4.0 : value;
}

double CBike::GetDecelerationFor(double seconds) const
{
    // Drag raises braking instead, and brakeFactor_ from a downhill gradient lowers it.
    double value = seconds * brake_performance_ * (1.0 + std::sin(drag_)) * brakeFactor_;
    return IsDrivenByLogic() ? value * 4.0 : value;
}

void CBike::Steer(int side, float amount)
{
    // The program's steer sets the car's heading; for the bike that is where the handle turns to.
    CCar::Steer(side, amount);
    float vx = 0.0f;
    float vy = 0.0f;
    CCar::GetVelocity(vx, vy);
    double speed = GetSpeed();
    // The handle target is the velocity's sideways angle. The clamp keeps asin defined when float
    // velocity and double speed differ by rounding, and a standing bike aims straight.
    handleTarget_ = speed == 0.0 ? 0.0 : std::asin(std::clamp(-vx / speed, -1.0, 1.0));
}

void CBike::ApplyInput(double u, double h, double gradient, double drag, double bump)
{
    // The impacts hold only the hits taken by TakeDamage since the last ApplyInput.
    lateralImpact_ = 0.0;
    forwardImpact_ = 0.0;
    // Downhill lowers braking: a gradient of -0.2 leaves a brake factor of 0.8. Uphill subtracts
    // from the pedal: full throttle on 0.3 becomes 0.7, and no throttle becomes a brake of 0.3.
    if (gradient < 0.0) {
        brakeFactor_ = 1.0 + gradient;
    } else {
        u = std::clamp(u - gradient, -1.0, 1.0);
        brakeFactor_ = 1.0;
    }
    drag_ = drag;
    // A logic-driven bike skips the rider's input; only drag, brake factor and bump are taken from
    // the call.
    if (!IsDrivenByLogic()) {
        SetHeading(-MaxHandle * h);
        SetAccelerator(std::max(u, 0.0));
        SetBrake(std::max(-u, 0.0));
        UpdateSpeed(GetStepTime());
    }
    // Bumps are felt only above speed 1.
    bump_ = GetSpeed() > 1.0 ? bump : 0.0;
}

void CBike::UpdateSpeed(double step)
{
    // Drag also lowers the reachable speed v; if v falls to zero or below, the speed is left
    // unchanged.
    double v = GetMaxSpeed() * (1.0 - std::sin(drag_ / 3.0));
    if (v <= 0.0)
        return;
    double a = GetAccelerationFor(1.0) / v;
    double b = GetDecelerationFor(1.0) / v;
    // Example: v 50, accelerator 1, speed 25 and a of 0.1 give a wanted change of 0.5, clamped to
    // 0.1, so the bike gains 5 per second. Braking subtracts the square root of the brake times b,
    // so a brake of 0.25 costs half of b.
    double change = std::clamp(GetAccelerator() - GetSpeed() / v, -a, a);
    if (GetBrake() > 0.0)
        change -= std::sqrt(GetBrake()) * b;
    acceleration_ = v * change;
    // The new speed is kept between 0 and v.
    SetSpeed(std::clamp(GetSpeed() + v * change * step, 0.0, v));
}

void CBike::Update()
{
    CCar::Update();
    double step = GetStepTime();
    double turn = handleSpeed_ * step;
    double delta = handleTarget_ - handle_;
    // The handle moves by at most handleSpeed_ times the step and snaps to the target once within
    // reach, for example 0.05 per step at 1 rad/s and 0.05 s; it stays within plus or minus
    // MaxHandle.
    handle_ = std::fabs(delta) <= turn ? handleTarget_ : handle_ + Sign(delta) * turn;
    handle_ = std::clamp(handle_, -MaxHandle, MaxHandle);
    shakeTime_ = std::max(shakeTime_ - step, 0.0);
    ApplyHandle();
}

void CBike::ApplyHandle()
{
    CCar::SetHeading(handle_);
    // The model rolls about Z by the lean, and the eye point is rotated by the same matrix, so the
    // view tilts with the bike.
    D3DXMatrixRotationZ(&modelMatrix_, static_cast<float>(handle_ * LeanPerHandle));
    D3DXVec3TransformCoord(&viewpoint_, &viewpointOffset_, &modelMatrix_);
}

void CBike::SetViewpointOffset(const D3DXVECTOR3& offset)
{
    viewpointOffset_ = offset;
    // Reapplied at once so the new offset is leaned like the old one.
    ApplyHandle();
}

void CBike::StopBike()
{
    // Handle and target both go to zero, so Update does not swing the handle back.
    handle_ = 0.0;
    handleTarget_ = 0.0;
    ApplyHandle();
}

void CBike::TakeDamage(double lateral, double forward)
{
    lateralImpact_ += lateral;
    forwardImpact_ += forward;
    // Example: lateral 3 and forward 4 give an impact of 5, which takes 5 off durability, never
    // below zero. The shake amplitude is capped at 0.1, which any impact of 1 or more reaches, and
    // the shake lasts 0.5 s.
    double impact = std::sqrt(lateral * lateral + forward * forward);
    durability_ = std::max(durability_ - impact, 0.0);
    shakeAmplitude_ = std::min(0.1 * impact, 0.1);
    shakeTime_ = 0.5;
}

D3DXVECTOR3 CBike::GetShakeOffset() const
{
    if (shakeTime_ <= 0.0 && bump_ <= 0.0)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The damage shake fades linearly over its 0.5 s, and a larger bump takes over. Both axes
    // share a 20 Hz sine of the clock, and each gets its own factor between 1 and 1.3.
    double u = std::max(shakeAmplitude_ * shakeTime_ / 0.5, bump_);
    double wave = std::sin(2.0 * Pi * GetClock() * 20.0);
    double x = (1.0 + 0.01 * ShakeFactor()) * u * wave;
    double y = (1.0 + 0.01 * ShakeFactor()) * u * wave;
    return D3DXVECTOR3(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

void CBike::ReleaseDeviceObjects()
{
    // The models give up their device resources here and rebuild them in RestoreDeviceObjects
    // around a device reset.
    if (model_)
        model_->OnLostDevice();
    if (selectFrame_)
        selectFrame_->OnLostDevice();
}

void CBike::RestoreDeviceObjects()
{
    if (model_)
        model_->OnResetDevice();
    if (selectFrame_)
        selectFrame_->OnResetDevice();
}

void CBike::SetFrameRate(int framesPerSecond)
{
    if (fpsMeter_)
        fpsMeter_->SetValue(framesPerSecond);
}

void CBike::SetMeterValues(double covered, double total, double remaining, double limit)
{
    if (!speedMeter_)
        return;
    speedMeter_->SetSpeed(GetSpeed());
    // The durability is shown as the meter's bar.
    speedMeter_->SetBarValue(durability_);
    speedMeter_->SetDistance(covered, total);
    speedMeter_->SetTime(remaining, limit);
}

void CBike::Render(const D3DXMATRIX& parent, bool pass)
{
    CCar::Render(parent, pass);
    // The meter placement is computed only on the pass flagged true, and only when the model has a
    // meter frame.
    if (!pass || !meterFrame_)
        return;
    // The model is drawn turned about the car's pivot by the steering's display angle.
    const float pivot = static_cast<float>(GetHalfLength() - 0.3);
    // With D3DX row vectors these apply left to right: move to the pivot, turn by the negated
    // steering display angle, move back, then apply the parent transform.
    D3DXMATRIX toPivot, turn, back;
    D3DXMatrixTranslation(&toPivot, 0.0f, 0.0f, pivot);
    D3DXMatrixRotationY(&turn, static_cast<float>(-GetSteeringDisplayAngle()));
    D3DXMatrixTranslation(&back, 0.0f, 0.0f, -pivot);
    // The placement is stored for DrawMeter, and meterPlaced_ records whether FindPlacement
    // succeeded.
    meterPlaced_ = model_->FindPlacement(meterFrame_, toPivot * turn * back * parent, meterPlacement_);
}

bool CBike::GetMeterPlacement(D3DXMATRIX& placement) const
{
    // On failure the caller's matrix is left untouched.
    if (meterPlaced_)
        placement = meterPlacement_;
    return meterPlaced_;
}

void CBike::DrawMeter(bool showFrameRate)
{
    if (speedMeter_) {
        speedMeter_->SetSpeed(GetSpeed());
        speedMeter_->SetBarValue(durability_);
        // The dial is drawn at the meter frame only after Render placed it; the meter's own Draw
        // runs either way.
        if (meterPlaced_)
            speedMeter_->DrawDial(meterPlacement_);
        speedMeter_->Draw();
    }
    // The frame-rate meter is drawn only when the caller asks for it.
    if (fpsMeter_ && showFrameRate)
        fpsMeter_->Draw();
}

} // namespace Engine
