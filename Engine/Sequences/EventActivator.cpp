/*
 * Runs the scenario's roadside events one at a time. The list makes a taxi, bus or truck activator
 * for each event number. While none runs and no direction is active, Step asks each activator in
 * turn to find its nearest accepted car and starts the first that does. Each later step adds to
 * its time and calls Check. When Check returns false, End runs and lastEnd_ keeps that activator
 * idle for 1 s.
 */
#include "Engine/Sequences/EventActivator.h"

#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/Vehicles/Bus.h"
#include "Engine/Vehicles/CarList.h"
#include "Engine/Vehicles/Taxi.h"
#include "Engine/Vehicles/Truck.h"
#include "GameData/GameDataException.h"
#include "GameData/ScenarioData.h"

#include <cmath>
#include <limits>

namespace Engine {

namespace {
constexpr double EventTimeLimit = 20.0;
}

bool CEventActivator::TryActivate()
{
    // The previous car is cleared so that a search with no accepted car returns false.
    car_ = CSharedPtr<CCar>();
    CBike* bike = world_->GetBike();
    CCarList* cars = world_->GetCarList(true);
    double best = std::numeric_limits<double>::max();
    // Asked every step while nothing runs: the cars are looked at without counted copies, and
    // only the nearest so far is taken as a handle.
    for (int i = 0; i < cars->GetSize(); ++i) {
        CCar* car = cars->PeekAt(i);
        if (!Accepts(*car, *bike))
            continue;
        double distance = car->GetDistance(*bike);
        // On equal distances the earlier car in the list is kept.
        if (distance < best) {
            best = distance;
            car_ = cars->GetAt(i);
        }
    }
    return !car_.IsNull();
}

bool CTaxiEventActivator::Accepts(CCar& car, const C2DObject& bike)
{
    // The taxi must be empty and more than 10 ahead of a bike going faster than 30, with the spot
    // at x = -11, 150 ahead of it, free.
    if (bike.GetSpeed() <= 30.0 || car.GetKind() != CCar::KindTaxi)
        return false;
    double y = car.GetPosition().y;
    if (y <= bike.GetPosition().y + 10.0 || !World()->IsFreeAt(-11.0, y + 150.0))
        return false;
    CTaxi* taxi = dynamic_cast<CTaxi*>(&car);
    return taxi && taxi->IsEmpty();
}

void CTaxiEventActivator::Start()
{
    CTaxi* taxi = dynamic_cast<CTaxi*>(GetCar());
    // The object is placed at the same spot Accepts found free.
    World()->CreateAmbientObject(600, -11.0, taxi->GetPosition().y + 150.0, 90.0);
    taxi->StartSpecialLogic();
}

bool CTaxiEventActivator::Check(double)
{
    // The limit comes first: a taxi culled with its door open would hold the scene for ever.
    if (GetTimeSinceStart() > EventTimeLimit)
        return false;
    CTaxi* taxi = dynamic_cast<CTaxi*>(GetCar());
    // The event runs until the door is in state 1, the taxi is occupied and it moves off faster
    // than 0.1.
    if (taxi->GetDoorState() != 1)
        return true;
    if (taxi->IsEmpty())
        return true;
    return std::fabs(taxi->GetSpeed()) <= 0.1;
}

void CTaxiEventActivator::End()
{
    if (CTaxi* taxi = dynamic_cast<CTaxi*>(GetCar()))
        taxi->RestoreLogic();
    CEventActivator::End();
}

bool CBusEventActivator::Accepts(CCar& car, const C2DObject& bike)
{
    // The bus must be ahead of a moving bike, with a bus stop 50 to 100 ahead of the bus.
    if (bike.GetSpeed() <= 0.0 || car.GetKind() != CCar::KindBus)
        return false;
    double y = car.GetPosition().y;
    if (y <= bike.GetPosition().y)
        return false;
    for (const CSharedPtr<CAmbientObject>& stop : World()->GetBusStops()) {
        double stopY = stop->GetPosition().y;
        if (stopY >= y + 50.0 && stopY <= y + 100.0)
            return true;
    }
    return false;
}

void CBusEventActivator::Start() { dynamic_cast<CBus*>(GetCar())->StartStop(1); }

bool CBusEventActivator::Check(double)
{
    CBus* bus = dynamic_cast<CBus*>(GetCar());
    if (GetTimeSinceStart() > EventTimeLimit)
        return false;
    // The event runs until the stop is finished and the bus moves off.
    if (!bus->IsStopFinished())
        return true;
    return std::fabs(bus->GetSpeed()) <= 0.1;
}

void CBusEventActivator::End()
{
    if (CBus* bus = dynamic_cast<CBus*>(GetCar()))
        bus->RestoreLogic();
    CEventActivator::End();
}

bool CTruckEventActivator::Accepts(CCar& car, const C2DObject& bike)
{
    // The truck must be 20 to 30 ahead of the bike, and both must go faster than 10.
    if (bike.GetSpeed() <= 10.0 || car.GetKind() != CCar::KindTruck || car.GetSpeed() <= 10.0)
        return false;
    double y = car.GetPosition().y;
    double bikeY = bike.GetPosition().y;
    return y >= bikeY + 20.0 && y <= bikeY + 30.0;
}

void CTruckEventActivator::Start() { dynamic_cast<CTruck*>(GetCar())->DropContainer(); }

bool CTruckEventActivator::Check(double)
{
    if (GetTimeSinceStart() > EventTimeLimit)
        return false;
    // The event lasts while the truck still carries its load.
    return dynamic_cast<CTruck*>(GetCar())->IsCarrying();
}

CEventActivatorList::CEventActivatorList(CVirtualWorld* world, const GameData::CScenarioData& scenario)
{
    for (int i = 0; i < scenario.Events.GetSize(); ++i) {
        int number = scenario.Events.GetAt(i)->EventNumber;
        switch (number) {
        case 1: Add(std::make_unique<CTaxiEventActivator>(world)); break;
        case 2: Add(std::make_unique<CBusEventActivator>(world)); break;
        case 3: Add(std::make_unique<CTruckEventActivator>(world)); break;
        // An unknown event number throws a heap-allocated exception with code 8 and the number.
        default: throw new GameData::CGameDataException(8, std::to_string(number), "");
        }
    }
}

void CEventActivatorList::Step(double runTime, double step, bool directionActive)
{
    if (!active_) {
        if (directionActive)
            return;
        for (const std::unique_ptr<CEventActivator>& activator : activators_) {
            // For example, an activator that ended at 40.0 may start again from 41.0.
            if (activator->lastEnd_ + 1.0 > runTime)
                continue;
            // The first activator in list order wins, and at most one starts per step.
            if (activator->TryActivate()) {
                active_ = activator.get();
                active_->sinceStart_ = 0.0;
                active_->Start();
                return;
            }
        }
        return;
    }
    // Check first runs on the step after Start, when the time is one step. A running event ignores
    // directions.
    active_->sinceStart_ += step;
    if (!active_->Check(step)) {
        active_->End();
        active_->lastEnd_ = runTime;
        active_ = nullptr;
    }
}

} // namespace Engine
