/*
 * A bus stop only reports a waiting passenger when it was made with number 511. A taxi passenger
 * polls the world once a second for an empty taxi within reach, then walks toward it. On every
 * step it finds the taxi again by its raw pointer among the world's two car lists, and gives up if
 * the taxi is gone, no longer empty, or closing or closed. On touching the taxi, the passenger
 * hands itself to the taxi and leaves the world.
 */
#include "Engine/Roadside/SAO_BusStop.h"

#include "Engine/Vehicles/CarList.h"
#include "Engine/Vehicles/Taxi.h"
#include "Engine/VirtualWorld.h"

#include <cmath>

namespace Engine {

namespace {
// With a step of 0.1 s, the passenger moves 0.13 towards the taxi.
constexpr double WalkingSpeed = 1.3; // m/s
constexpr double TaxiReach = 10.0;
} // namespace

CSAO_BusStop::CSAO_BusStop(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                           const GameData::CAmbientObjectPositionData& placement, int number, CVirtualWorld* world)
    : CAmbientObject(device, spec, placement), world_(world), waiting_(number == 511)
{
}

CSAO_TaxiPassenger::CSAO_TaxiPassenger(DX8::CDirect3DDevice* device, const GameData::CAmbientObjectSpecData& spec,
                                       const GameData::CAmbientObjectPositionData& placement, CVirtualWorld* world)
    : CAmbientObject(device, spec, placement), world_(world)
{
}

void CSAO_TaxiPassenger::Update()
{
    if (state_ == Waiting) {
        LookForTaxi();
    } else {
        WalkToTaxi();
    }
}

void CSAO_TaxiPassenger::LookForTaxi()
{
    timer_ += GetStepTime();
    // The first search comes once more than 1 s has gathered; the timer is reset whether or not a
    // taxi is found.
    if (timer_ <= 1.0) {
        return;
    }
    CSharedPtr<CTaxi> taxi = world_->FindEmptyTaxi(this);
    if (taxi && taxi->CanTakePassenger() && taxi->GetDistance(*this) < TaxiReach) {
        taxi_ = taxi.Get();
        state_ = Walking;
    }
    timer_ = 0.0;
}

CSharedPtr<CTaxi> CSAO_TaxiPassenger::FindTaxi() const
{
    // The up list is searched first, then the other one.
    for (bool up : {true, false}) {
        CCarList* cars = world_->GetCarList(up);
        for (int i = 0; i < cars->GetSize(); ++i) {
            CSharedPtr<CCar> car = cars->GetAt(i);
            if (car.Get() == taxi_) {
                // The car handle is turned into a taxi handle for the caller.
                return CSharedPtr<CTaxi>(car);
            }
        }
    }
    return CSharedPtr<CTaxi>();
}

void CSAO_TaxiPassenger::GiveUp()
{
    taxi_ = nullptr;
    state_ = Waiting;
    timer_ = 0.0;
}

void CSAO_TaxiPassenger::WalkToTaxi()
{
    // Culled, taken by someone else, or closing its door to leave: wait for the next one.
    CSharedPtr<CTaxi> taxi = FindTaxi();
    if (!taxi || !taxi->IsEmpty() || taxi->GetDoorPhase() == CTaxi::Closing ||
        taxi->GetDoorPhase() == CTaxi::Closed) {
        GiveUp();
        return;
    }
    const C2DPoint own = GetPosition();
    const C2DPoint target = taxi->GetPosition();
    const double dx = target.x - own.x;
    const double dy = target.y - own.y;
    const double distance = std::hypot(dx, dy);
    // At zero distance there is no step, which keeps the division away from zero.
    if (distance > 0.0) {
        const double step = WalkingSpeed * GetStepTime();
        SetPosition({own.x + dx / distance * step, own.y + dy / distance * step});
    }
    // The overlap is tested after this step's move.
    if (Overlaps(*taxi)) {
        // Keep this object alive while the world lets go of it.
        CSharedPtr<CAmbientObject> self = world_->GetTaxiPassenger(this);
        taxi_ = nullptr;
        taxi->TakePassenger(self);
        world_->RemoveObject(this);
    }
}

} // namespace Engine
