#pragma once
// Bus stops that the buses' rules ask about, and passengers who wait for a taxi and walk to it.
#include "CarLogic/TaxiAndBus.h"
#include "Engine/Roadside/AmbientObject.h"

namespace Engine {

class CTaxi;
class CVirtualWorld;

class CSAO_BusStop : public CAmbientObject, public virtual CarLogic::IBusStop {
public:
    // Number 511 has someone waiting for the whole run; 510 and 512 never.
    CSAO_BusStop(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                 const GameData::CAmbientObjectPositionData& placement, int number, CVirtualWorld* world);

    bool PassengerWhoGetOnExists() override { return waiting_; }

private:
    CVirtualWorld* world_;
    bool waiting_;
};

class CSAO_TaxiPassenger : public CAmbientObject {
public:
    enum EState { Waiting = 0, Walking };

    CSAO_TaxiPassenger(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                       const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world);

    void Update() override;
    EState GetState() const { return state_; }

private:
    void LookForTaxi();
    void WalkToTaxi();

    CSharedPtr<CTaxi> FindTaxi() const;
    void GiveUp();

    CVirtualWorld* world_;
    EState state_ = Waiting;
    double timer_ = 0.0;
    // Not counted: the taxi's rules may remember this passenger, and a counted handle each way
    // would keep both alive for ever. It is looked up among the world's cars on every step.
    CTaxi* taxi_ = nullptr;
};

} // namespace Engine
