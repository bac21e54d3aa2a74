/*
 * Runs a car's step and drawing, and answers its logic program. When the logic interval runs out,
 * Update clears the heading and calls the current program's Think, which calls back through Steer,
 * Accelerate, SetWinker and the queries. Update then advances the winkers, the smoking driver and
 * the eased display angle that Render turns the model by. Setup loads the models; the car owns
 * them as raw frames and passes them through device loss and reset. The hand is listed among the
 * footprint's parts only while the car is near and the hand is shown.
 */
#include "Engine/Vehicles/Car.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "Engine/Roadside/CigaretteHand.h"
#include "Engine/Roadside/CigaretteSmoke.h"
#include "Engine/Roadside/CigaretteState.h"
#include "Engine/VirtualWorld.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/DataSourceImpl.h"
#include "LibTavirno/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace Engine {

using CarLogic::LogicEngine::CLogicProgram;

namespace {

const char* const CigaretteHandModel = "ev_cigaret_1-1.x";

double Sign(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

void PassLost(DX8::CFrame* frame)
{
    if (frame) {
        frame->OnLostDevice();
    }
}

void PassReset(DX8::CFrame* frame)
{
    if (frame) {
        frame->OnResetDevice();
    }
}

} // namespace

CCar::CCar(int kind) : kind_(kind) {}

// The car owns the body, lamp and winker frames made by LoadFrame; empty slots are null.
CCar::~CCar()
{
    delete body_;
    for (DX8::CFrame* frame : brakeLamps_) {
        delete frame;
    }
    for (DX8::CFrame* frame : winkerFrames_) {
        delete frame;
    }
}

void CCar::SetLogicLayer(bool enabled, double interval)
{
    logicEnabled_ = enabled;
    logicInterval_ = interval;
}

std::unique_ptr<CLogicProgram> CCar::MakeProgram(CVirtualWorld* world, const CString& ruleFile,
                                                 const GameData::CDataLoader& loader)
{
    // The rule files are read through a factory made for this program alone; the parsed rules
    // stay in the logic engine's cache.
    GameData::CDataSourceFactoryImpl factory(loader);
    return std::make_unique<CLogicProgram>(world, static_cast<CarLogic::IAmbientCar*>(this), factory, ruleFile);
}

// A subclass program that is current stays current; the new own program takes over only if the old
// one was current or none was.
void CCar::SetLogic(CVirtualWorld* world, const CString& ruleFile, const GameData::CDataLoader& loader)
{
    const bool wasCurrent = current_ == ownProgram_.get();
    ownProgram_ = MakeProgram(world, ruleFile, loader);
    if (wasCurrent || !current_) {
        current_ = ownProgram_.get();
    }
}

DX8::CFrame* CCar::LoadFrame(const std::string& name)
{
    return device_ && !name.empty() ? device_->CreateFrame(name.c_str()) : nullptr;
}

void CCar::Setup(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CCarSpec& spec,
                 const CString& ruleFile, CVirtualWorld* world)
{
    device_ = device;
    ownProgram_ = MakeProgram(world, ruleFile, loader);
    current_ = ownProgram_.get();
    // These are the spec's sizes, which the body model's extent replaces below when a body was
    // loaded.
    SetSize(spec.SizeX, spec.SizeZ, spec.SizeY);
    maxSpeed_ = spec.TopSpeed;
    maxAcceleration_ = spec.TopAcceleration;
    // Deceleration takes the same top value as acceleration.
    maxDeceleration_ = spec.TopAcceleration;
    world_ = world;

    body_ = LoadFrame(spec.BodyXFile);
    if (!spec.BrakeLampXFile.empty()) {
        // Slot 0 holds the lamp off and slot 1 the lamp on; Render picks the slot by braking_.
        brakeLamps_[0] = LoadFrame(spec.BrakeLampXFile + "_break_off.x");
        brakeLamps_[1] = LoadFrame(spec.BrakeLampXFile + "_break_on.x");
    }
    if (!spec.WinkerXFile.empty()) {
        // The order matches winkerFrames_: Render adds 2 to the side when the lamp is lit.
        static const char* const suffixes[4] = {"_wink_l_off", "_wink_r_off", "_wink_l_on", "_wink_r_on"};
        for (int i = 0; i < 4; ++i) {
            winkerFrames_[i] = LoadFrame(spec.WinkerXFile + suffixes[i] + ".x");
        }
    }
    if (body_) {
        const D3DXVECTOR3& extent = body_->GetExtent();
        SetSize(extent.x, extent.z, extent.y);
    }
    if (!spec.HandXFile.empty()) {
        const D3DXVECTOR3 window(static_cast<float>(spec.WindowX), static_cast<float>(spec.WindowY),
                                 static_cast<float>(spec.WindowZ));
        // The state, smoke and hand are made together, so hand_ exists exactly when
        // cigaretteState_ does.
        cigaretteState_ = std::make_unique<CCigaretteState>();
        smoke_ = std::make_unique<CCigaretteSmoke>(device_, window);
        hand_ = std::make_unique<CCigaretteHand>(this, device_, CigaretteHandModel, window);
    }
}

void CCar::SetPosition(const C2DPoint& position)
{
    const C2DPoint old = GetPosition();
    // Only a real change of place counts as a move; setting the same point leaves the counter
    // alone.
    if (position.y != old.y || position.x != old.x)
        ++moves_;
    C2DObject::SetPosition(position);
}

C2DObject* const* CCar::GetParts(int& count) const
{
    count = partCount_;
    return parts_;
}

int CCar::AddPart(C2DObject* part)
{
    // A part already held keeps its index, so adding it twice does not take a second slot.
    for (int i = 0; i < partCount_; ++i) {
        if (parts_[i] == part) {
            return i;
        }
    }
    if (partCount_ >= MaxParts) {
        return -1;
    }
    parts_[partCount_] = part;
    return partCount_++;
}

void CCar::RemovePart(C2DObject* part)
{
    // Most cars hold no part: every step asks to take the hand off again.
    if (partCount_ == 0) {
        return;
    }
    // Every entry equal to the part is dropped, and the freed tail is nulled so no stale pointer
    // stays past partCount_.
    auto* end = std::remove(parts_, parts_ + partCount_, part);
    std::fill(end, parts_ + partCount_, nullptr);
    partCount_ = static_cast<int>(end - parts_);
}

void CCar::Update()
{
    const double step = GetStepTime();
    if (logicEnabled_) {
        // countDown_ starts at 0, so the first step already runs a decision pass; after that a
        // pass runs every logicInterval_ seconds of step time.
        countDown_ -= step;
        if (countDown_ < 0.0) {
            // Cleared before every pass: a car runs straight along its lane unless steered. The
            // bike's handle target goes with it, or an autopilot that stops steering would weave;
            // the rider's handle is the mouse's alone.
            heading_ = 0.0;
            if (current_) {
                SetHeading(0.0);
                current_->Think();
            }
            countDown_ = logicInterval_;
        }
    }
    for (SWinker& winker : winkers_) {
        if (winker.on) {
            // A winker's blink timer runs only while it is on.
            winker.time += step;
        }
    }
    UpdateCigarette(step);
    EaseDisplayAngle(step);
}

void CCar::UpdateCigarette(double step)
{
    if (!cigaretteState_) {
        return;
    }
    if (cigaretteState_->IsSmoking()) {
        cigaretteState_->Advance(step);
    }
    smoke_->Advance(step);
    hand_->SetProgress(cigaretteState_->GetProgress());
    if (!far_ && cigaretteState_->IsHandShown()) {
        AddPart(hand_.get());
    } else {
        RemovePart(hand_.get());
    }
}

void CCar::EaseDisplayAngle(double step)
{
    // Worked example: length 5 and heading 0.2 give a target of 0.1. At speed 20 the factor min(2,
    // 1) is 1, so with a step of 0.05 the angle moves at most 0.05·π·0.1 ≈ 0.0157 towards it. A
    // standing car does not ease at all.
    const double length = GetLength();
    const double target = length > 0.0 ? 5.0 / length * heading_ * 0.5 : 0.0;
    const double delta = target - displayAngle_;
    const double limit = std::min(GetSpeed() * 0.1, 1.0) * step * D3DX_PI * 0.1;
    displayAngle_ += Sign(delta) * std::min(std::fabs(delta), limit);
}

void CCar::Render(const D3DXMATRIX& parent, bool pass)
{
    // The model is turned about a point 0.3 short of its half length along z.
    const float pivot = static_cast<float>(GetHalfLength() - 0.3);
    D3DXMATRIX toPivot, turn, back;
    D3DXMatrixTranslation(&toPivot, 0.0f, 0.0f, pivot);
    D3DXMatrixRotationY(&turn, static_cast<float>(-displayAngle_));
    D3DXMatrixTranslation(&back, 0.0f, 0.0f, -pivot);
    // The car's own matrix (its turn for the direction) is the engine's to fold into parent.
    const D3DXMATRIX drawn = toPivot * turn * back * parent;

    // The pass with pass false draws only the smoke of a near, smoking car; every other part waits
    // for the other pass.
    if (!pass) {
        if (!far_ && cigaretteState_ && cigaretteState_->IsSmoking()) {
            smoke_->Render(drawn);
        }
        return;
    }
    if (DX8::CFrame* model = GetModelFrame()) {
        model->Render(drawn);
    }
    if (DX8::CFrame* lamp = brakeLamps_[braking_ ? 1 : 0]) {
        lamp->Render(drawn);
    }
    for (int side = 0; side < 2; ++side) {
        const SWinker& winker = winkers_[side];
        // Worked example: a lit winker is drawn during the second half of each second, so at time
        // 1.7 (fraction 0.7) it shows its on model and at 1.3 its off model.
        const bool lit = winker.on && std::fmod(winker.time, 1.0) > 0.5;
        if (DX8::CFrame* frame = winkerFrames_[side + (lit ? 2 : 0)]) {
            frame->Render(drawn);
        }
    }
    if (cigaretteState_ && cigaretteState_->IsHandShown()) {
        hand_->Render(drawn);
    }
}

void CCar::ReleaseDeviceObjects()
{
    PassLost(body_);
    for (DX8::CFrame* frame : brakeLamps_) {
        PassLost(frame);
    }
    for (DX8::CFrame* frame : winkerFrames_) {
        PassLost(frame);
    }
    if (hand_) {
        hand_->ReleaseDeviceObjects();
    }
}

void CCar::RestoreDeviceObjects()
{
    PassReset(body_);
    for (DX8::CFrame* frame : brakeLamps_) {
        PassReset(frame);
    }
    for (DX8::CFrame* frame : winkerFrames_) {
        PassReset(frame);
    }
    if (hand_) {
        hand_->RestoreDeviceObjects();
    }
}

void CCar::GetPosition(float& x, float& y)
{
    const C2DPoint p = GetPosition();
    x = static_cast<float>(p.x);
    y = static_cast<float>(p.y);
}

void CCar::GetVelocity(float& x, float& y)
{
    const double speed = GetSpeed();
    // Most cars run straight along their lane: the sine of a zero heading is that zero itself
    // (of either sign) and its cosine 1, the same values the functions give.
    const bool straight = heading_ == 0.0;
    // Worked example: heading 0.1 at speed 10 gives x ≈ -0.998 and y ≈ 9.95.
    x = static_cast<float>(-(straight ? heading_ : std::sin(heading_)) * speed);
    y = static_cast<float>((straight ? 1.0 : std::cos(heading_)) * speed);
}

void CCar::GetSize(float& width, float& length)
{
    width = static_cast<float>(GetWidth());
    length = static_cast<float>(GetLength());
}

int CCar::GetSpecialState()
{
    switch (kind_) {
    case KindWalker:
        return 1;
    case KindBike:
        return 2;
    default:
        return 0;
    }
}

float CCar::GetMaxMovePerformance()
{
    const double v = GetSpeed();
    const double interval = logicInterval_;
    double distance = 0.0;
    // Worked example of the speed bands: below 3 the distance is 0, then 20, then 40, then 60 − v,
    // then 20. At v = 30 it is 30, which with an interval of 0.2 gives 30·0.2/3.6 ≈ 1.67.
    if (v < 3.0) {
        distance = 0.0;
    } else if (v < 10.0) {
        distance = 20.0;
    } else if (v < 20.0) {
        distance = 40.0;
    } else if (v < 40.0) {
        distance = 60.0 - v;
    } else {
        distance = 20.0;
    }
    return static_cast<float>(distance * interval / 3.6);
}

float CCar::GetMaxAccelerationPerformance() { return static_cast<float>(GetAccelerationFor(logicInterval_)); }

CSharedPtr<CarLogic::IAmbientObject> CCar::FindAmbientObject(int laneChoice, float lower, float upper)
{
    if (!world_) {
        return {};
    }
    const double width = GetWidth();
    double x = GetPosition().x;
    // Choice 1 shifts the search by one car width to one side and choice 2 to the other, mirrored
    // in the up lane; any other choice searches the car's own x.
    if (laneChoice == 1) {
        x += upLane_ ? -width : width;
    } else if (laneChoice == 2) {
        x += upLane_ ? width : -width;
    }
    return world_->FindAmbientObject(this, upLane_, x, width, lower, upper);
}

void CCar::Steer(int side, float amount)
{
    // The distance run in one logic interval; the sideways amount divided by it gives the sine of
    // the heading.
    const double v = GetSpeed() * logicInterval_;
    if (v == 0.0) {
        heading_ = 0.0;
        return;
    }
    // Clamped both ways: a ratio beyond -1 would make the heading NaN.
    const double ratio = std::clamp(amount / v, -1.0, 1.0);
    const double s = side == 1 ? 1.0 : -1.0;
    // Worked example: speed 10 and interval 0.2 give 2; amount 1 on side 1 gives a ratio of 0.5
    // and a heading of −asin(0.5) ≈ −0.524. Any other side gives the opposite sign.
    heading_ = -std::asin(s * ratio);
}

void CCar::Accelerate(float amount)
{
    // Speed is held between 0 and maxSpeed_; the braking flag follows the sign of the amount, even
    // when the speed is already 0.
    double speed = std::min(GetSpeed() + amount, maxSpeed_);
    if (speed <= 0.0) {
        speed = 0.0;
    }
    SetSpeed(speed);
    braking_ = amount < 0.0f;
}

int CCar::GetWinkerTime(int side)
{
    // Any side number picks winker 0 or 1 by its low bit; the time comes back in milliseconds, so
    // 1.25 s gives 1250.
    const SWinker& winker = winkers_[side & 1];
    return winker.on ? static_cast<int>(winker.time * 1000.0) : 0;
}

bool CCar::NeedToTapAsh() { return cigaretteState_ && cigaretteState_->NeedToTapAsh(); }

void CCar::TapAsh()
{
    if (cigaretteState_) {
        cigaretteState_->TapAsh();
    }
}

void CCar::SetWinker(int side, bool on)
{
    SWinker& winker = winkers_[side & 1];
    // Only a change restarts the blink timer, so repeating the same request does not reset the
    // blinking.
    if (winker.on != on) {
        winker.on = on;
        winker.time = 0.0;
    }
}

void CCar::SetUpLane(bool up)
{
    // The model is turned a half turn about y only on a real change, so calling again with the
    // same lane leaves it as it is.
    if (up == upLane_) {
        return;
    }
    upLane_ = up;
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, D3DX_PI);
    modelMatrix_ = turn * modelMatrix_;
}

void CCar::SetFar(bool far)
{
    far_ = far;
    if (hand_) {
        // This is the same rule as UpdateCigarette's, applied at once so the parts list follows
        // the new distance before the next step.
        if (!far_ && cigaretteState_->IsHandShown()) {
            AddPart(hand_.get());
        } else {
            RemovePart(hand_.get());
        }
    }
}

void CCar::SetSmoking(bool smoking)
{
    if (cigaretteState_) {
        cigaretteState_->SetSmoking(smoking);
    }
}

} // namespace Engine
