#pragma once
// A taxi: a car with a door that a waiting passenger boards, and a second rule file that the
// taxi event switches to.
#include "CarLogic/TaxiAndBus.h"
#include "Engine/Vehicles/Car.h"
#include "Engine/Vehicles/CarWithDoor.h"

#include <memory>

namespace GameData {
class CTaxiSpec;
}

namespace Engine {

class CAmbientObject;

class CTaxi : public CCar, public CCarWithDoor<CarLogic::ITaxi> {
public:
    CTaxi(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CTaxiSpec& spec,
          const CString& ruleFile, CVirtualWorld* world);
    ~CTaxi() override;

    // Logic engine.
    bool IsEmpty() override { return passenger_.IsNull(); }
    bool CheckVisitorDistance(double secondsOpen) override { return secondsOpen > 2.0; }

    // The waiting passenger's side of boarding.
    bool CanTakePassenger() { return IsEmpty() && GetDoorPhase() == Waiting; }
    void TakePassenger(const CSharedPtr<CAmbientObject>& passenger) { passenger_ = passenger; }

    // The taxi event's rules, and back to the taxi's own.
    void StartSpecialLogic() { SetCurrentProgram(special_.get()); }
    void RestoreLogic() { SetCurrentProgram(GetOwnProgram()); }
    void SetLogic(CVirtualWorld* world, const CString& ruleFile, const GameData::CDataLoader& loader) override;

    void Update() override;
    // The left door's footprint while it swings; null when the model has no left door.
    C2DObject* GetDoorFootprint() const { return doors_[0].get(); }

protected:
    void OnDoorOpening() override;
    void OnDoorClosed() override;
    bool IsDoorWaitOver(double secondsOpen) override { return CheckVisitorDistance(secondsOpen); }

private:
    void SwingDoor(int door);

    std::unique_ptr<CarLogic::LogicEngine::CLogicProgram> special_;
    CSharedPtr<CAmbientObject> passenger_;
    std::unique_ptr<CChild2DObject> doors_[2];
    DX8::CFrame* doorFrames_[2] = {};
};

} // namespace Engine
