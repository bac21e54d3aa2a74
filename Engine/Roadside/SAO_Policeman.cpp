/*
 * Each policeman adds up step time and, once more than its check interval has gathered, tests the
 * bike for its offence, unless a sequence is already running. An offence starts the world's arrest
 * with the policeman as the source of the message and the stop time. The state goes to Arrested
 * for one update and then Done for good. The three kinds differ only in the scenario's stop time,
 * the check interval and the offence test.
 */
#include "Engine/Roadside/SAO_Policeman.h"

#include "CarLogic/ISignal.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/VirtualWorld.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/TextHelpers.h"

namespace Engine {

CSAO_Policeman::CSAO_Policeman(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                               const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world,
                               double stopTime, double checkInterval)
    : CAmbientObject(device, spec, placement), world_(world), stopTime_(stopTime), checkInterval_(checkInterval)
{
}

void CSAO_Policeman::Update()
{
    timer_ += GetStepTime();
    // Arrested lasts exactly one update; Done ends all checks.
    if (state_ == Arrested) {
        state_ = Done;
        return;
    }
    if (state_ == Done || timer_ <= checkInterval_) {
        return;
    }
    // No arrest while a sequence runs; the next check may still catch the bike.
    if (!world_->IsDirectionActive()) {
        CBike* bike = world_->GetBike();
        if (bike && IsOffence(*bike)) {
            world_->StartArrest(this);
            state_ = Arrested;
        }
    }
    // The timer is reset after every check, caught or not.
    timer_ = 0.0;
}

CSAO_PolicemanLane::CSAO_PolicemanLane(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                                       const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world,
                                       const GameData::CScenarioDatas& scenarios)
    : CSAO_Policeman(device, spec, placement, world, scenarios.WrongWayStopTime, 0.5)
{
}

CString CSAO_PolicemanLane::GetMessage() { return "通行区分違反で強制停止"; }

bool CSAO_PolicemanLane::IsOffence(CBike& bike)
{
    const C2DPoint at = bike.GetPosition();
    // The bike must be within a 20 margin of the policeman, at or past his y, and at an x beyond
    // 0.5.
    return bike.OverlapsWithMargin(*this, 20.0) && at.y >= GetPosition().y && at.x > 0.5;
}

CSAO_PolicemanSignal::CSAO_PolicemanSignal(DX8::CDirect3DDevice* device,
                                           const GameData::CAmbientObjectSpecData& spec,
                                           const GameData::CAmbientObjectPositionData& placement,
                                           CVirtualWorld* world, const GameData::CScenarioDatas& scenarios)
    : CSAO_Policeman(device, spec, placement, world, scenarios.SignalIgnoreStopTime, 0.05)
{
}

CString CSAO_PolicemanSignal::GetMessage() { return "信号無視で強制停止"; }

bool CSAO_PolicemanSignal::IsOffence(CBike& bike)
{
    const double y = GetPosition().y;
    const double bikeY = bike.GetPosition().y;
    // The test is strict: with the policeman at 100, a bike at 98 counts but a bike at 103 does
    // not.
    if (!(y - 3.0 < bikeY && bikeY < y + 3.0)) {
        return false;
    }
    // The signal of the up side nearest to this policeman.
    const float reference = static_cast<float>(y);
    CSharedPtr<CarLogic::IAmbientObject> found =
        GetWorld()->FindObjectAhead(reference, static_cast<float>(y - 10.0), static_cast<float>(y + 10.0), true);
    CSharedPtr<CarLogic::ISignal> signal(found);
    // No offence when nothing is found or the conversion yields no signal.
    if (!signal) {
        return false;
    }
    const int state = signal->GetState();
    // Only signal states 2, 3 and 4 count as an offence.
    return state == 2 || state == 3 || state == 4;
}

CSAO_PolicemanRat::CSAO_PolicemanRat(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                                     const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world,
                                     const GameData::CScenarioDatas& scenarios)
    : CSAO_Policeman(device, spec, placement, world, scenarios.SpeedingStopTime, 0.5)
{
}

CString CSAO_PolicemanRat::GetMessage()
{
    // The %d takes excess_, as IsOffence set it at the arrest.
    return FormatString(IsLicenseSuspension() ? "法定速度%dキロオーバーで免許停止" : "法定速度%dキロオーバーで強制停止",
                        excess_);
}

bool CSAO_PolicemanRat::IsOffence(CBike& bike)
{
    const C2DPoint at = bike.GetPosition();
    // The bike must be past the policeman's y and within a 15 margin.
    if (!(GetPosition().y < at.y && bike.OverlapsWithMargin(*this, 15.0))) {
        return false;
    }
    const int limit = GetWorld()->GetSpeedLimit(static_cast<float>(at.y));
    const double speed = bike.GetSpeed();
    // The test is strict: with a limit of 60, a speed of 85.7 gives an excess of 25, while a speed
    // of 80 is no offence.
    if (speed > limit + 20) {
        excess_ = static_cast<int>(speed - limit);
        return true;
    }
    return false;
}

} // namespace Engine
