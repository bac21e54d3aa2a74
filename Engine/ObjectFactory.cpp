/*
 * Builds the game's objects from loaded specs: CreateCar picks a vehicle class by kind and a spec
 * record by index, and CreateObject maps a roadside object number to its class and, for some
 * numbers, appends the new handle to one of the query vectors set by SetQueryVectors. The scenario
 * list and rule-file table are loaded once in the constructor and owned here; the loader, specs,
 * road, world and sound are held by reference or pointer only, so they must outlive the factory.
 */
#include "Engine/ObjectFactory.h"

#include "Engine/Roadside/SAO_BusStop.h"
#include "Engine/Roadside/SAO_Policeman.h"
#include "Engine/Roadside/SAO_RailroadCrossing.h"
#include "Engine/Roadside/SAO_Scenery.h"
#include "Engine/Roadside/SAO_Signal.h"
#include "Engine/Roadside/Walker.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/Vehicles/Bus.h"
#include "Engine/Vehicles/NormalCar.h"
#include "Engine/Vehicles/Taxi.h"
#include "Engine/Vehicles/Truck.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/CarLogicFileTable.h"
#include "GameData/CourseData.h"
#include "GameData/DataLoader.h"
#include "GameData/ScenarioData.h"

namespace Engine {

C3DObjectFactory::C3DObjectFactory(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device,
                                   const GameData::CAmbientObjectSpecDatas& objectSpecs,
                                   const GameData::CAmbientCarSpec& carSpec, CRoad* road, CVirtualWorld* world,
                                   GameData::CSoundPlayer* sound)
    : loader_(loader), device_(device), scenarios_(loader.LoadScenarioDatas()), objectSpecs_(objectSpecs),
      carSpec_(carSpec), logicFiles_(loader.LoadCarLogicFileTable()), road_(road), world_(world), sound_(sound)
{
}

C3DObjectFactory::~C3DObjectFactory() = default;

CBike* C3DObjectFactory::CreateBike(const GameData::CBikeData& data) { return new CBike(device_, data); }

int C3DObjectFactory::GetSpecCount(int kind) const
{
    // Kinds outside the spec's kind count give 0, which makes CreateCar's index test fail for
    // them.
    return kind >= 0 && kind < GameData::CAmbientCarSpec::KindCount ? carSpec_.GetCount(kind) : 0;
}

CSharedPtr<CCar> C3DObjectFactory::CreateCar(int kind, int specIndex, int logicIndex)
{
    if (kind < 0 || kind > 5 || specIndex < 0 || specIndex >= GetSpecCount(kind))
        return CSharedPtr<CCar>();
    // Taken before the kind is known; walkers (kind 4) are made without it.
    CString ruleFile(logicFiles_->GetFileName(logicIndex).c_str());
    CCar* car = nullptr;
    switch (kind) {
    case 0: car = new CNormalCar(loader_, device_, *carSpec_.NormalCars.GetAt(specIndex), ruleFile, world_); break;
    case 1: car = new CTruck(loader_, device_, *carSpec_.Trucks.GetAt(specIndex), ruleFile, world_); break;
    case 2: car = new CBus(loader_, device_, *carSpec_.Buses.GetAt(specIndex), ruleFile, world_); break;
    case 3: car = new CTaxi(loader_, device_, *carSpec_.Taxis.GetAt(specIndex), ruleFile, world_); break;
    case 4: car = new CWalker(loader_, device_, *carSpec_.Walkers.GetAt(specIndex), world_); break;
    // Kind 5 also makes a normal car, from the second normal-car list.
    default: car = new CNormalCar(loader_, device_, *carSpec_.NormalCars2.GetAt(specIndex), ruleFile, world_); break;
    }
    return CSharedPtr<CCar>(car);
}

CSharedPtr<CAmbientObject> C3DObjectFactory::CreateObject(const GameData::CAmbientObjectPositionData& placement)
{
    int number = placement.ObjectNumber;
    // Only these numbers make objects: 0 to 508, 510 to 512, and 520, 590, 600, 700, 710, 720 and
    // 900; anything else returns an empty handle before any spec is looked up.
    bool known = (number >= 0 && number <= 508 && number != 509) || (number >= 510 && number <= 512) ||
                 number == 520 || number == 590 || number == 600 || number == 700 || number == 710 ||
                 number == 720 || number == 900;
    if (!known)
        return CSharedPtr<CAmbientObject>();
    const GameData::CAmbientObjectSpecData& spec = objectSpecs_.Find(number);
    CAmbientObjectVector* entered = nullptr;
    CAmbientObject* object = nullptr;
    // Below 500, numbers 410 to 419 are buildings and the rest plain objects; from 500 up each
    // number or short range has its own class.
    if (number < 500 && (number < 410 || number > 419)) {
        object = new CAmbientObject(device_, spec, placement);
    } else if (number < 500) {
        object = new CSAO_Building(device_, spec, placement);
    } else if (number == 500) {
        object = new CSAO_Crosswalk(device_, spec, placement, road_);
    } else if (number <= 503) {
        object = new CSAO_TrafficLight(device_, spec, placement, *scenarios_);
        // Traffic lights (501 to 503) and the crossing gate (506) both go into the signals vector.
        entered = vectors_.signals;
    } else if (number == 504) {
        object = new CSAO_Crossing(device_, spec, placement, CurrentScenario(), road_, world_);
    } else if (number == 505) {
        object = new CSAO_RailroadCrossing(device_, spec, placement, road_, world_, sound_);
    } else if (number == 506) {
        object = new CSAO_CrossingGate(device_, spec, placement, world_);
        entered = vectors_.signals;
    } else if (number <= 508) {
        object = new CSAO_Train(device_, spec, placement);
    } else if (number <= 512) {
        // The bus stop is given its own number among 510 to 512.
        object = new CSAO_BusStop(device_, spec, placement, number, world_);
        entered = vectors_.busStops;
    } else if (number == 520) {
        object = new CSAO_Billboard(device_, spec, placement);
    } else if (number == 590) {
        // This object is given the factory itself.
        object = new CSAO_Car(device_, spec, placement, *this);
    } else if (number == 600) {
        object = new CSAO_TaxiPassenger(device_, spec, placement, world_);
        entered = vectors_.taxiPassengers;
    } else if (number == 700) {
        object = new CSAO_PolicemanRat(device_, spec, placement, world_, *scenarios_);
        entered = vectors_.speedTraps;
    } else if (number == 710) {
        object = new CSAO_PolicemanSignal(device_, spec, placement, world_, *scenarios_);
        entered = vectors_.signalPolicemen;
    } else if (number == 720) {
        object = new CSAO_PolicemanLane(device_, spec, placement, world_, *scenarios_);
        entered = vectors_.lanePolicemen;
    } else {
        // Only 900 reaches here, given the filter above.
        object = new CSAO_Shoulder(device_, spec, placement, *road_);
    }
    CSharedPtr<CAmbientObject> handle(object);
    // The vector holds a second handle to the same object; when SetQueryVectors was never called
    // the pointer is null and the object is entered nowhere.
    if (entered)
        entered->push_back(handle);
    return handle;
}

const GameData::CScenarioData& C3DObjectFactory::CurrentScenario() const
{
    // An index outside the list, such as the initial -1, falls back to the first scenario.
    int index = currentScenario_ >= 0 && currentScenario_ < scenarios_->GetSize() ? currentScenario_ : 0;
    return *scenarios_->GetAt(index);
}

} // namespace Engine
