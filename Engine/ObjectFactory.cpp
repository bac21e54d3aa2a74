#include "Engine/ObjectFactory.h"

#include "Engine/Bike.h"
#include "Engine/Bus.h"
#include "Engine/NormalCar.h"
#include "Engine/Taxi.h"
#include "Engine/Truck.h"
#include "Engine/Walker.h"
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
    return kind >= 0 && kind < GameData::CAmbientCarSpec::KindCount ? carSpec_.GetCount(kind) : 0;
}

CSharedPtr<CCar> C3DObjectFactory::CreateCar(int kind, int specIndex, int logicIndex)
{
    if (kind < 0 || kind > 5)
        return CSharedPtr<CCar>();
    CString ruleFile(logicFiles_->GetFileName(logicIndex).c_str());
    CCar* car = nullptr;
    switch (kind) {
    case 0: car = new CNormalCar(loader_, device_, *carSpec_.NormalCars.GetAt(specIndex), ruleFile, world_); break;
    case 1: car = new CTruck(loader_, device_, *carSpec_.Trucks.GetAt(specIndex), ruleFile, world_); break;
    case 2: car = new CBus(loader_, device_, *carSpec_.Buses.GetAt(specIndex), ruleFile, world_); break;
    case 3: car = new CTaxi(loader_, device_, *carSpec_.Taxis.GetAt(specIndex), ruleFile, world_); break;
    case 4: car = new CWalker(loader_, device_, *carSpec_.Walkers.GetAt(specIndex), world_); break;
    default: car = new CNormalCar(loader_, device_, *carSpec_.NormalCars2.GetAt(specIndex), ruleFile, world_); break;
    }
    return CSharedPtr<CCar>(car);
}

CSharedPtr<CAmbientObject> C3DObjectFactory::CreateObject(const GameData::CAmbientObjectPositionData& placement)
{
    int number = placement.ObjectNumber;
    if (number < 0 || number >= 500 || (number >= 410 && number <= 419))
        return CSharedPtr<CAmbientObject>();
    const GameData::CAmbientObjectSpecData& spec = objectSpecs_.Find(number);
    return CSharedPtr<CAmbientObject>(new CAmbientObject(device_, spec, placement));
}

} // namespace Engine
