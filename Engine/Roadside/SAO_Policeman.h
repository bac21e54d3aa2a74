/*
 * Declares a policeman base that is both a roadside object and the source of an arrest's message
 * and stop time, and three kinds that differ in their offence test. The base keeps the world, a
 * timer, the state and the two timings given by each kind's constructor from scenario data. The
 * base's Update calls IsOffence, which each kind must supply, and GetMessage comes from each kind.
 * Only the speeding kind keeps extra state, the excess it found, which both its message and its
 * suspension rule read.
 */
#pragma once
// Roadside policemen who stop the bike for riding on the wrong side, passing a red signal or
// speeding; each arrests at most once in a run.
#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Roadside/ArrestEventSource.h"

namespace GameData {
class CScenarioDatas;
}

namespace Engine {

class CBike;
class CVirtualWorld;

class CSAO_Policeman : public CAmbientObject, public IArrestEventSource {
public:
    // Watching until an arrest, Arrested for one update, then Done.
    enum EState { Watching = 0, Arrested, Done };

    // stopTime is what GetValue reports; checkInterval is the time that must gather between
    // checks.
    CSAO_Policeman(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                   const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world, double stopTime,
                   double checkInterval);

    double GetValue() override { return stopTime_; }
    // Only the speeding kind overrides this.
    bool IsLicenseSuspension() override { return false; }

    void Update() override;
    EState GetState() const { return state_; }

protected:
    // Whether the bike has committed this policeman's offence.
    virtual bool IsOffence(CBike& bike) = 0;
    // Lets a kind search the world in its offence test.
    CVirtualWorld* GetWorld() const { return world_; }

private:
    CVirtualWorld* world_;
    // Step time gathered since the last check.
    double timer_ = 0.0;
    EState state_ = Watching;
    double stopTime_;
    double checkInterval_;
};

class CSAO_PolicemanLane : public CSAO_Policeman {
public:
    CSAO_PolicemanLane(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                       const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world,
                       const GameData::CScenarioDatas& scenarios);
    CString GetMessage() override;

protected:
    bool IsOffence(CBike& bike) override;
};

class CSAO_PolicemanSignal : public CSAO_Policeman {
public:
    CSAO_PolicemanSignal(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                         const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world,
                         const GameData::CScenarioDatas& scenarios);
    CString GetMessage() override;

protected:
    bool IsOffence(CBike& bike) override;
};

class CSAO_PolicemanRat : public CSAO_Policeman {
public:
    CSAO_PolicemanRat(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                      const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world,
                      const GameData::CScenarioDatas& scenarios);
    CString GetMessage() override;
    // More than 50 km/h over the limit.
    bool IsLicenseSuspension() override { return excess_ > 50; }
    int GetExcess() const { return excess_; }

protected:
    bool IsOffence(CBike& bike) override;

private:
    // Set only when a speeding offence is found; 0 until then.
    int excess_ = 0;
};

} // namespace Engine
