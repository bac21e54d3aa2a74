#pragma once
// A bus: a car with a door and a stop-request lamp, which the bus event switches to its stop
// rules; the door step runs only while those rules are current.
#include "CarLogic/TaxiAndBus.h"
#include "Engine/Vehicles/Car.h"
#include "Engine/Vehicles/CarWithDoor.h"

#include <memory>

namespace GameData {
class CBusSpec;
}

namespace Engine {

class CBus : public CCar, public CCarWithDoor<CarLogic::IBus> {
public:
    CBus(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CBusSpec& spec,
         const CString& ruleFile, CVirtualWorld* world);
    ~CBus() override;

    // Logic engine.
    bool IsBusStopLampOn() override { return lampOn_; }
    bool PassengerWhoGetOffExists(CSharedPtr<CarLogic::IBusStop> busStop) override;
    void TurnOffBusStopLamp() override;
    bool CheckPassengerDistance(double secondsOpen) override;

    // The bus event: a stop with (request 1) or without (0) a passenger's request.
    void StartStop(int request);
    bool IsStopFinished() const { return stopFinished_; }
    void RestoreLogic() { SetCurrentProgram(GetOwnProgram()); }
    void SetLogic(CVirtualWorld* world, const CString& ruleFile, const GameData::CDataLoader& loader) override;

    DX8::CFrame* GetModelFrame() const override;
    void Update() override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

protected:
    void OnDoorOpening() override {}
    void OnDoorClosed() override;
    bool IsDoorWaitOver(double secondsOpen) override { return CheckPassengerDistance(secondsOpen); }

private:
    std::unique_ptr<CarLogic::LogicEngine::CLogicProgram> special_;
    bool stopFinished_ = false;
    bool stopRequest_ = false;
    bool alighting_ = false;
    bool lampOn_ = false;
    DX8::CFrame* lampModel_ = nullptr;
};

} // namespace Engine
