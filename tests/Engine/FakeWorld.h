#pragma once
// A world for the world-object tests: answers from public fields, and keeps rule files of
// the test in a data tree of its own under a temporary directory.
#include "Engine/Roadside/AmbientObject.h"
#include "Engine/Vehicles/CarList.h"
#include "Engine/Vehicles/Taxi.h"
#include "Engine/VirtualWorld.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/CourseData.h"
#include "GameData/DataLoader.h"
#include "GameData/Reader.h"
#include "support/TempDirectory.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace EngineTest {

class FakeWorld : public Engine::CVirtualWorld {
public:
    CSharedPtr<CarLogic::IAmbientCar> GetPlayerBike() override { return {}; }
    CSharedPtr<CarLogic::ILane> GetLane(float, int) override { return {}; }
    CSharedPtr<CarLogic::ISidewalk> GetSidewalk(int) override { return {}; }
    CSharedPtr<CarLogic::IAmbientObject> FindTaxiVisitor(float, float, bool) override { return {}; }
    int GetSpeedLimit(float) override { return speedLimit; }
    double GetLogicInterval() override { return 0.2; }
    CSharedPtr<CarLogic::IBusStop> FindBusStop(float, float, bool) override { return {}; }
    CSharedPtr<CarLogic::IAmbientObject> FindObjectAhead(float, float, float, bool) override { return signal; }
    float GetGoalPosition() override { return 750.0f; }

    CSharedPtr<Engine::CTaxi> FindEmptyTaxi(Engine::C2DObject*) override { return emptyTaxi; }
    Engine::CBike* GetBike() override { return bike; }
    Engine::CCarList* GetCarList(bool up) override { return up ? &upCars : &downCars; }
    Engine::CAmbientObjectVector& GetBusStops() override { return busStops; }
    void AddObject(CSharedPtr<Engine::CAmbientObject> object) override { added.push_back(object); }
    // Made by the test's maker when it has one.
    CSharedPtr<Engine::CAmbientObject> CreateAmbientObject(int type, double x, double y, double parameter) override
    {
        created.push_back({type, x, y, parameter});
        return make ? make(type, x, y, parameter) : CSharedPtr<Engine::CAmbientObject>();
    }
    void RemoveObject(Engine::CAmbientObject* object) override { removed.push_back(object); }
    CSharedPtr<Engine::CAmbientObject> GetTaxiPassenger(Engine::CAmbientObject*) override { return passenger; }
    CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(CarLogic::IAmbientObject* searcher, bool up, double x,
                                                           double width, double y1, double y2) override
    {
        searches.push_back({searcher, up, x, width, y1, y2});
        return found;
    }
    bool IsDirectionActive() override { return directionActive; }
    void StartArrest(Engine::IArrestEventSource* source) override { arrests.push_back(source); }
    bool IsFreeAt(double, double) override { return true; }

    struct Search {
        CarLogic::IAmbientObject* searcher;
        bool up;
        double x, width, y1, y2;
    };
    struct Creation {
        int type;
        double x, y, parameter;
    };
    std::function<CSharedPtr<Engine::CAmbientObject>(int, double, double, double)> make;

    Engine::CBike* bike = nullptr;
    CSharedPtr<Engine::CTaxi> emptyTaxi;
    int speedLimit = 40;
    bool directionActive = false;
    CSharedPtr<CarLogic::IAmbientObject> signal;
    CSharedPtr<CarLogic::IAmbientObject> found;
    CSharedPtr<Engine::CAmbientObject> passenger;
    Engine::CCarList upCars, downCars;
    Engine::CAmbientObjectVector busStops;
    std::vector<CSharedPtr<Engine::CAmbientObject>> added;
    std::vector<Creation> created;
    std::vector<Engine::CAmbientObject*> removed;
    std::vector<Search> searches;
    std::vector<Engine::IArrestEventSource*> arrests;
};

// A data tree in a temporary directory made current for the test, with rule files written
// under "GameData/CarLogic/". Rule sets are cached by name for the process: give every file
// a name of its own.
class RuleTree {
public:
    RuleTree() : current_(directory_.Path()) {}
    void AddRules(const std::string& name, const std::string& text)
    {
        directory_.Write("data/GameData/CarLogic/" + name, text);
    }
    const GameData::CDataLoader& Loader() const { return loader_; }

    // A vehicle spec record read from text as the data files hold it: the common values
    // (a type code, sizes x y z, top speed, acceleration and four model names), then the kind's own.
    template <class Spec, class... Extra>
    std::unique_ptr<Spec> ReadSpec(const std::string& text, const Extra&... extra)
    {
        directory_.Write("data/spec.txt", text);
        GameData::CReader reader("spec.txt");
        GameData::CAmbientCarSpecCommon types;
        types.Rows.push_back({18, "type", 0.0, 0.0, 0.0, ""});
        return std::make_unique<Spec>(reader, types, extra...);
    }

private:
    TempDirectory directory_;
    ScopedCurrentDirectory current_;
    GameData::CDataLoader loader_;
};

// A roadside placement.
inline GameData::CAmbientObjectPositionData Placement(int number, double x, double y, int rotation = 0)
{
    GameData::CAmbientObjectPositionData placement;
    placement.ObjectNumber = number;
    placement.X = x;
    placement.Y = y;
    placement.Rotation = rotation;
    return placement;
}

// A car spec record without models: sizes and performance only.
inline GameData::CCarSpec CarSpec(double width, double length, double topSpeed, double topAcceleration)
{
    GameData::CCarSpec spec;
    spec.SizeX = width;
    spec.SizeY = 1.5;
    spec.SizeZ = length;
    spec.TopSpeed = topSpeed;
    spec.TopAcceleration = topAcceleration;
    return spec;
}

} // namespace EngineTest
