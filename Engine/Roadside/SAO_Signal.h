#pragma once
// Traffic lights and crossing gates: the world's signals, which the rules read and the signal
// policeman watches.
#include "CarLogic/ISignal.h"
#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Roadside/TransparentWall.h"

namespace GameData {
class CScenarioDatas;
}

namespace Engine {

class CVirtualWorld;

class CSAO_SignalBase : public CAmbientObject, public virtual CarLogic::ISignal {
public:
    using CAmbientObject::CAmbientObject;
};

class CSAO_TrafficLight : public CSAO_SignalBase {
public:
    enum EPhase { Blue = 0, Yellow, Red };

    // Phase times from the scenario list; all lights start together in blue.
    CSAO_TrafficLight(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                      const GameData::CAmbientObjectPositionData& placement, const GameData::CScenarioDatas& scenarios);

    // Red is 2 and, after the all-red time, the cross street's blue (3) and yellow (4).
    int GetState() override;
    int GetStateTime() override;
    float GetStopLinePosition() override { return stopLine_; }
    float GetCrosswalkPosition() override { return crosswalk_; }

    void Update() override;
    void Render(const D3DXMATRIX& parent, bool pass) override;

    int GetPhase() const { return phase_; }

private:
    int phase_ = Blue;
    double time_ = 0.0;
    float durations_[3];
    double allRed_;
    double crossYellowEnd_;
    double crossBlueEnd_;
    float stopLine_;
    float crosswalk_;
    // Blue on, blue off, yellow on, yellow off, red on, red off.
    DX8::CFrame* lamps_[6] = {};
};

class CSAO_CrossingGate : public CSAO_SignalBase {
public:
    enum EState { Opened = 0, Warning, Lowering, Closed, Raising };

    // Adds its wall to the world. Throws the data exception 21 naming a warning-lamp frame
    // that the model lacks.
    CSAO_CrossingGate(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                      const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world);

    int GetState() override;
    // Milliseconds, as the traffic light's: the rules compare both alike.
    int GetStateTime() override { return static_cast<int>(time_ * 1000.0); }
    float GetStopLinePosition() override { return stopLine_; }
    float GetCrosswalkPosition() override { return 0.0f; }

    // Each ignored outside the state it leaves.
    void StartWarning();
    void StartClosing();
    void StartOpening();
    bool IsWarning() const { return state_ == Warning || state_ == Lowering || state_ == Closed; }
    EState GetGateState() const { return state_; }
    double GetBarHeight() const { return barHeight_; }
    bool IsLampOn(int lamp) const;
    const CSharedPtr<CTransparentWall>& GetWall() const { return wall_; }

    void Update() override;

private:
    void Enter(EState state);

    double blinkInterval_ = 1.0;
    double travelTime_ = 5.0;
    float stopLine_;
    EState state_ = Opened;
    double time_ = 0.0;
    double blinkClock_ = 0.0;
    DX8::CFrame* bar_ = nullptr;
    double initialHeight_ = 0.0;
    double lowestHeight_ = 0.0;
    double hitHeight_ = 0.0;
    double barHeight_ = 0.0;
    DX8::CFrame* lampFrames_[2] = {};
    DX8::CFrame* lampOffFrames_[2] = {};
    CSharedPtr<CTransparentWall> wall_;
};

} // namespace Engine
