/*
 * Implements the two signal kinds that rules read through GetState, GetStateTime and the stop-line
 * position. A traffic light advances blue, yellow, red by accumulated step time and shows each
 * lamp's on or off frame; its red is split into sub-states for the cross street. A crossing gate
 * is a state machine that callers drive with StartWarning, StartClosing and StartOpening. Its
 * Update animates the bar between its resting and lowest heights, makes its wall solid once the
 * bar is low enough, and blinks the two lamps.
 */
#include "Engine/Roadside/SAO_Signal.h"

#include "DX8/Frame.h"
#include "Engine/VirtualWorld.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/CourseData.h"
#include "GameData/GameDataException.h"
#include "GameData/ScenarioData.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Returns null for a null model or an unset name, and Show ignores null frames, so missing lamps
// are skipped.
DX8::CFrame* FindIn(DX8::CFrame* model, const std::string& name)
{
    return model && !name.empty() ? model->FindFrame(name.c_str()) : nullptr;
}

void Show(DX8::CFrame* frame, bool visible)
{
    if (frame) {
        frame->SetVisible(visible);
    }
}

} // namespace

CSAO_TrafficLight::CSAO_TrafficLight(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                                     const GameData::CAmbientObjectPositionData& placement,
                                     const GameData::CScenarioDatas& scenarios)
    : CSAO_SignalBase(device, spec, placement)
{
    // Scenario times are in milliseconds and are stored in seconds.
    durations_[Blue] = static_cast<float>(scenarios.GreenLampTime * 0.001);
    durations_[Yellow] = static_cast<float>(scenarios.YellowLampTime * 0.001);
    durations_[Red] = static_cast<float>(scenarios.RedLampTime * 0.001);
    allRed_ = scenarios.AllRedTime * 0.001;
    const double crossYellow = scenarios.CrossYellowTime * 0.001;
    const double red = durations_[Red];
    // The red phase splits into four parts. For example, red 30 s, all-red 2 s and cross yellow 3
    // s give all red for 0–2, cross blue for 2–25, cross yellow for 25–28 and all red for 28–30.
    crossBlueEnd_ = red - allRed_ - crossYellow;
    crossYellowEnd_ = red - allRed_;
    const double d = scenarios.StopLinePosition;
    const bool positive = placement.X > 0.0;
    // The stop line lies StopLinePosition ahead in Y for lights at positive X and behind for the
    // others. The crosswalk is always 5 m.
    stopLine_ = static_cast<float>(positive ? placement.Y + d : placement.Y - d);
    crosswalk_ = static_cast<float>(positive ? placement.Y + 5.0 : placement.Y - 5.0);
    if (const auto* light = dynamic_cast<const GameData::CSAO_TrafficLight*>(&spec)) {
        const std::string* names[6] = {&light->BlueOn,   &light->BlueOff, &light->YellowOn,
                                       &light->YellowOff, &light->RedOn,  &light->RedOff};
        for (int i = 0; i < 6; ++i) {
            lamps_[i] = FindIn(GetModelFrame(), *names[i]);
        }
    }
}

int CSAO_TrafficLight::GetState()
{
    // Without cross-street timings the red is plain red.
    if (phase_ != Red || (allRed_ == 0.0 && crossBlueEnd_ == crossYellowEnd_)) {
        return phase_;
    }
    if (time_ < allRed_) {
        return 2;
    }
    if (time_ < crossBlueEnd_) {
        return 3;
    }
    if (time_ < crossYellowEnd_) {
        return 4;
    }
    return 2;
}

int CSAO_TrafficLight::GetStateTime() { return static_cast<int>(time_ * 1000.0); }

void CSAO_TrafficLight::Update()
{
    time_ += GetStepTime();
    // The phase changes only on the step where time passes its duration, and the surplus is
    // dropped. A phase therefore lasts its duration plus up to one step, and a zero duration lasts
    // one step.
    if (durations_[phase_] < time_) {
        phase_ = (phase_ + 1) % 3;
        time_ = 0.0;
    }
}

void CSAO_TrafficLight::Render(const D3DXMATRIX& parent, bool pass)
{
    for (int lamp = 0; lamp < 3; ++lamp) {
        // Even indices are the on-frames and odd indices the off-frames of lamps blue, yellow and
        // red.
        Show(lamps_[lamp * 2], phase_ == lamp);
        Show(lamps_[lamp * 2 + 1], phase_ != lamp);
    }
    CSAO_SignalBase::Render(parent, pass);
}

CSAO_CrossingGate::CSAO_CrossingGate(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                                     const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world)
    : CSAO_SignalBase(device, spec, placement)
{
    // X = 0 counts as the positive side.
    const double side = placement.X >= 0.0 ? 1.0 : -1.0;
    const auto* gate = dynamic_cast<const GameData::CSAO_CrossingGate*>(&spec);
    if (gate) {
        // A non-positive interval keeps the default of 1 s, so IsLampOn never divides by zero.
        if (gate->BlinkInterval > 0.0) {
            blinkInterval_ = gate->BlinkInterval;
        }
        stopLine_ = static_cast<float>(placement.Y + gate->StopLinePosition * side);
        lowestHeight_ = gate->GateLowestPosition;
        hitHeight_ = gate->GateHitHeight;
    } else {
        stopLine_ = static_cast<float>(placement.Y);
    }
    // Without a gate spec or model, no frames are found and the bar rests at height 0.
    if (DX8::CFrame* model = GetModelFrame(); model && gate) {
        bar_ = FindIn(model, gate->GateFrame);
        const std::string* lampNames[2] = {&gate->LampFrame1, &gate->LampFrame2};
        const std::string* offNames[2] = {&gate->LampOffFrame1, &gate->LampOffFrame2};
        for (int i = 0; i < 2; ++i) {
            lampFrames_[i] = FindIn(model, *lampNames[i]);
            if (!lampFrames_[i]) {
                // Missing lamp frames are reported before a missing bar frame.
                GameData::ThrowGameDataException(21, "", lampNames[i]->c_str());
            }
            lampOffFrames_[i] = FindIn(model, *offNames[i]);
            if (!lampOffFrames_[i]) {
                GameData::ThrowGameDataException(21, "", offNames[i]->c_str());
            }
        }
        if (!bar_) {
            GameData::ThrowGameDataException(21, "", gate->GateFrame.c_str());
        }
        // _42 is the Y translation of the bar's frame, its resting height.
        initialHeight_ = bar_->GetTransformMatrix()._42;
    }
    barHeight_ = initialHeight_;
    // Only the wall under the bar blocks traffic; it lets traffic by while the bar is up.
    SetPassThrough(true);
    // The wall is 50 m long and spans from the centre line to 50 m on the gate's side. It starts
    // non-solid because the gate starts open.
    wall_ = CSharedPtr<CTransparentWall>(new CTransparentWall(side * 25.0, GetPosition().y, 50.0, 0.2, 2.0));
    wall_->SetSolid(false);
    if (world) {
        world->AddObject(CSharedPtr<CAmbientObject>(wall_));
    }
    for (int i = 0; i < 2; ++i) {
        Show(lampFrames_[i], false);
        Show(lampOffFrames_[i], true);
    }
}

// Lowering, Closed and Raising all report 2, the same value as a red light.
int CSAO_CrossingGate::GetState()
{
    switch (state_) {
    case Opened:
        return 0;
    case Warning:
        return 1;
    default:
        return 2;
    }
}

void CSAO_CrossingGate::Enter(EState state)
{
    state_ = state;
    // Every state change restarts time_, so GetStateTime measures time in the current state.
    time_ = 0.0;
}

void CSAO_CrossingGate::StartWarning()
{
    if (state_ == Opened) {
        Enter(Warning);
        // The blink clock is reset only here, so the blinking runs on unbroken through Lowering
        // and Closed.
        blinkClock_ = 0.0;
    }
}

void CSAO_CrossingGate::StartClosing()
{
    if (state_ == Warning) {
        Enter(Lowering);
    }
}

void CSAO_CrossingGate::StartOpening()
{
    if (state_ == Lowering || state_ == Closed) {
        Enter(Raising);
    }
}

bool CSAO_CrossingGate::IsLampOn(int lamp) const
{
    // The lit lamp alternates each interval. For example, with a 1 s interval, a clock of 1.3
    // lights lamp 1 and a clock of 2.5 lights lamp 0. Outside warning, neither lamp is lit.
    return IsWarning() && lamp == static_cast<int>(std::floor(std::fmod(blinkClock_, 2.0 * blinkInterval_) /
                                                               blinkInterval_));
}

void CSAO_CrossingGate::Update()
{
    const double step = GetStepTime();
    time_ += step;
    blinkClock_ += step;
    if (state_ == Lowering || state_ == Raising) {
        // p goes from 0 to 1 as the bar lowers. For example, resting height 1.0, lowest 0.0 and 2
        // s into a 5 s lowering give run 0.4 and a height of 0.6.
        const double run = std::clamp(time_ / travelTime_, 0.0, 1.0);
        const double p = state_ == Lowering ? run : 1.0 - run;
        barHeight_ = lowestHeight_ + (initialHeight_ - lowestHeight_) * (1.0 - p);
        if (bar_) {
            D3DXMATRIX matrix = bar_->GetTransformMatrix();
            matrix._42 = static_cast<float>(barHeight_);
            bar_->SetTransformMatrix(matrix);
        }
        // Traffic passes the wall while the bar is above the hit height and is stopped below it.
        wall_->SetSolid(barHeight_ < hitHeight_);
        // The clamp holds the bar at its end height on the step that exceeds the travel time, and
        // the next state is entered then.
        if (time_ > travelTime_) {
            Enter(state_ == Lowering ? Closed : Opened);
        }
    }
    for (int i = 0; i < 2; ++i) {
        const bool on = IsLampOn(i);
        Show(lampFrames_[i], on);
        Show(lampOffFrames_[i], !on);
    }
}

} // namespace Engine
