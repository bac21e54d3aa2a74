/*
 * Runs a bus either on its own rules or on a stop program that it owns. StartStop switches to the
 * stop program and sets the lamp, request and alighting flags, and Update steps the door only
 * while that program is current. The door's callbacks end the stop: with a request it finishes
 * when the lamp is turned off, and without one when the door has closed. RestoreLogic switches
 * back to the car's own program.
 */
#include "Engine/Vehicles/Bus.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "GameData/AmbientCarSpec.h"

namespace Engine {

CBus::CBus(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device, const GameData::CBusSpec& spec,
           const CString& ruleFile, CVirtualWorld* world)
    : CCar(KindBus)
{
    Setup(loader, device, spec, ruleFile, world);
    special_ = MakeProgram(world, spec.LogicFile.c_str(), loader);
    if (device && !spec.StopLampXFile.empty()) {
        lampModel_ = device->CreateFrame(spec.StopLampXFile.c_str());
    }
}

CBus::~CBus()
{
    RestoreLogic();
    delete lampModel_;
}

bool CBus::PassengerWhoGetOffExists(CSharedPtr<CarLogic::IBusStop>) { return alighting_; }

void CBus::TurnOffBusStopLamp()
{
    lampOn_ = false;
    if (stopRequest_) {
        stopFinished_ = true;
    }
}

// The open door's wait ends after more than 5 seconds, for example at 5.2 s; from then on no
// passenger is left to get off.
bool CBus::CheckPassengerDistance(double secondsOpen)
{
    if (secondsOpen > 5.0) {
        alighting_ = false;
        return true;
    }
    return false;
}

void CBus::OnDoorClosed()
{
    if (!stopRequest_) {
        stopFinished_ = true;
    }
}

void CBus::StartStop(int request)
{
    SetCurrentProgram(special_.get());
    lampOn_ = request != 0;
    stopFinished_ = false;
    alighting_ = request != 0;
    stopRequest_ = request != 0;
}

void CBus::SetLogic(CVirtualWorld* world, const CString& ruleFile, const GameData::CDataLoader& loader)
{
    CCar::SetLogic(world, ruleFile, loader);
    SetCurrentProgram(GetOwnProgram());
}

// The lamp model replaces the body only while the lamp is on and a lamp model was loaded.
DX8::CFrame* CBus::GetModelFrame() const { return lampOn_ && lampModel_ ? lampModel_ : CCar::GetModelFrame(); }

void CBus::Update()
{
    CCar::Update();
    if (GetLogicProgram() == special_.get()) {
        StepDoor(GetStepTime());
    }
}

void CBus::ReleaseDeviceObjects()
{
    CCar::ReleaseDeviceObjects();
    if (lampModel_) {
        lampModel_->OnLostDevice();
    }
}

void CBus::RestoreDeviceObjects()
{
    CCar::RestoreDeviceObjects();
    if (lampModel_) {
        lampModel_->OnResetDevice();
    }
}

} // namespace Engine
