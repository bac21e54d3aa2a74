#pragma once
// Makes the player's bike, the ambient cars of every kind and the roadside objects by number,
// and keeps the query vectors of the roadside objects that the world's searches walk.
#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Vehicles/Car.h"
#include "Engine/VirtualWorld.h"
#include "LibTavirno/SharedPtr.h"

#include <memory>

namespace DX8 {
class CDirect3DDevice;
}
namespace GameData {
class CAmbientCarSpec;
class CAmbientObjectPositionData;
class CAmbientObjectSpecDatas;
class CBikeData;
class CCarLogicFileTable;
class CDataLoader;
class CScenarioData;
class CScenarioDatas;
class CSoundPlayer;
} // namespace GameData

namespace Engine {

class CBike;
class CRoad;

class C3DObjectFactory {
public:
    // The scenario list and the rule-file table are read afresh from the data; without a
    // device no model is loaded.
    C3DObjectFactory(const GameData::CDataLoader& loader, DX8::CDirect3DDevice* device,
                     const GameData::CAmbientObjectSpecDatas& objectSpecs, const GameData::CAmbientCarSpec& carSpec,
                     CRoad* road, CVirtualWorld* world, GameData::CSoundPlayer* sound);
    ~C3DObjectFactory();
    C3DObjectFactory(const C3DObjectFactory&) = delete;
    C3DObjectFactory& operator=(const C3DObjectFactory&) = delete;

    // The vectors the object factory fills, in the order taxi passengers, signals, bus stops,
    // speed-trap, signal and lane policemen.
    struct SQueryVectors {
        CAmbientObjectVector* taxiPassengers = nullptr;
        CAmbientObjectVector* signals = nullptr;
        CAmbientObjectVector* busStops = nullptr;
        CAmbientObjectVector* speedTraps = nullptr;
        CAmbientObjectVector* signalPolicemen = nullptr;
        CAmbientObjectVector* lanePolicemen = nullptr;
    };
    void SetQueryVectors(const SQueryVectors& vectors) { vectors_ = vectors; }
    void SetCurrentScenario(int index) { currentScenario_ = index; }

    CBike* CreateBike(const GameData::CBikeData& data);
    // kind 0 to 5; an empty handle for any other kind or a spec index outside the kind's records.
    CSharedPtr<CCar> CreateCar(int kind, int specIndex, int logicIndex);
    // An empty handle for a number that makes no object.
    CSharedPtr<CAmbientObject> CreateObject(const GameData::CAmbientObjectPositionData& placement);
    // Spec records of car kind 0 to 5; 0 for any other kind.
    int GetSpecCount(int kind) const;

private:
    // The record of the scenario being played, from the factory's own list.
    const GameData::CScenarioData& CurrentScenario() const;

    const GameData::CDataLoader& loader_;
    DX8::CDirect3DDevice* device_;
    int currentScenario_ = -1;
    std::unique_ptr<GameData::CScenarioDatas> scenarios_;
    const GameData::CAmbientObjectSpecDatas& objectSpecs_;
    const GameData::CAmbientCarSpec& carSpec_;
    std::unique_ptr<GameData::CCarLogicFileTable> logicFiles_;
    CRoad* road_;
    CVirtualWorld* world_;
    GameData::CSoundPlayer* sound_;
    SQueryVectors vectors_;
};

} // namespace Engine
