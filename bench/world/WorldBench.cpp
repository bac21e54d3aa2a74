// The world step of each shipped course with its full traffic, over the null device and with
// no drawing: how many simulated seconds pass per wall second, how full each side of the road
// is against the scenario's congestion after a minute, and the cost of a step as the
// congestion doubles. The bike rides the course on the autopilot, so the traffic around it
// changes as a player's would; the cars against the target are also counted around a bike that
// stands, since oncoming traffic enters only 100 m either side of the bike and thins out ahead
// of one that rides. A count at the end of the minute may fall at a stop: the riding minute's
// mean is printed beside it, and how many of the places where a side's new cars enter (each
// lane, ahead of the bike and behind it) the spawning rule finds room in at the end.
#include "DX8/Direct3DDevice.h"
#include "Engine/Engine.h"
#include "Engine/Input/CentredMousePort.h"
#include "Engine/Road/Road.h"
#include "Engine/Roadside/AmbientObjectList.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/Vehicles/CarList.h"
#include "Engine/WorldObject/2DObject.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/BikeData.h"
#include "GameData/DataLoader.h"
#include "GameData/ObjectPool.h"
#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"
#include "LibTavirno/IniFile.h"
#include "Platform/D3D8/D3D8.h"
#include "WaveData/SoundPlayer.h"
#include "support/WindowedDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct QuietErrors : DX8::CExceptionHandler {
    void OnError(Com::HRESULT, const char*) override {}
};

constexpr std::uint32_t Seed = 20261212;
constexpr int StepsPerMinute = 50 * 60;

// The game's data, the null device and one run of a scenario.
class World {
public:
    World()
    {
        Tavirno::CIniFile::GetInstance().Reset();
        direct3d_ = D3D8::CreateNullDirect3D();
        d3d_ = CreateWindowedDevice(direct3d_);
        device_ = std::make_unique<DX8::CDirect3DDevice>(direct3d_, d3d_, &errors_);
        pool_ = std::make_unique<GameData::CObjectPool>(&loader_, device_.get());
        scenarios_ = loader_.LoadScenarioDatas();
        bikes_ = loader_.LoadBikeDatas();
        carSpec_ = loader_.LoadAmbientCarSpec();
        objectSpecs_ = loader_.LoadAmbientObjectSpecDatas();
        options_.DisplayLevel = 9;
    }
    ~World()
    {
        engine_.reset();
        pool_.reset();
        device_.reset();
        d3d_->Release();
        direct3d_->Release();
    }

    int ScenarioCount() const { return scenarios_->GetSize(); }

    // A new run of the scenario with its congestion multiplied by scale.
    Engine::CEngine& Start(int index, int scale, bool ride = true)
    {
        engine_.reset();
        GameData::CScenarioData* scenario = scenarios_->GetAt(index);
        original_ = {scenario->UpCongestion, scenario->DownCongestion};
        for (auto* list : {&scenario->UpCongestion, &scenario->DownCongestion}) {
            for (auto& pair : *list)
                pair.Value *= scale;
        }
        engine_ = std::make_unique<Engine::CEngine>(&loader_, pool_.get());
        engine_->SetSoundPlayer(&sound_);
        engine_->SetSequencesOn(false);
        engine_->SetSeed(Seed);
        engine_->SetScenarioList(scenarios_.get());
        engine_->SetCurrentScenario(scenario, index + 1);
        engine_->SetBikeData(bikes_->GetAt(0));
        engine_->SetCourse(scenario->Course.get(), objectSpecs_.get());
        engine_->SetAmbientCarSpec(carSpec_.get());
        engine_->SetOptionData(&options_);
        engine_->CreateHud(&mouse_, device_.get());
        if (ride)
            engine_->GetBike()->SetLogic(engine_.get(), CString("CarLogic01.txt"), loader_);
        scenario->UpCongestion = original_.first;
        scenario->DownCongestion = original_.second;
        scenario_ = scenario;
        scale_ = scale;
        return *engine_;
    }

    // Cars standing on a side against its congestion target at the bike's position.
    void CarsAgainstTarget(bool up, int& cars, int& target) const
    {
        double b = engine_->GetBike()->GetPosition().y;
        int lanes = engine_->GetRoad()->GetLaneCount();
        int density = scenario_->LookupCongestion(static_cast<int>(b), up) * scale_;
        target = static_cast<int>(lanes * 400 * density * 0.001);
        cars = engine_->GetCarList(up)->GetSize();
    }

    // The places of a side where the spawning rule would take a car of 4.5 m: no car of the
    // side within 8 m of it along the road in its lane, no roadside object of the side within
    // 20 m; the car enters 100 m ahead or behind, less its half length, plus 1 to 10 m.
    void EntriesWithRoom(bool up, int& room, int& places) const
    {
        const double b = engine_->GetBike()->GetPosition().y;
        Engine::CRoad* road = engine_->GetRoad();
        Engine::CCarList* cars = engine_->GetCarList(up);
        Engine::CAmbientObjectList* objects = engine_->GetAmbientList(up);
        room = 0;
        places = 0;
        for (int g = 1; g <= road->GetLaneCount(); ++g) {
            for (double sign : {1.0, -1.0}) {
                Engine::C2DObject probe;
                probe.SetSize(1.7, 4.5, 1.4);
                probe.SetPosition({road->GetLaneCenter(up ? -g : g), b + sign * (100.0 - 2.25 + 5.5)});
                bool blocked = false;
                for (int i = 0; i < cars->GetSize() && !blocked; ++i)
                    blocked = probe.OverlapsAlongRoad(*cars->PeekAt(i), 8.0);
                for (int i = 0; i < objects->GetSize() && !blocked; ++i)
                    blocked = probe.OverlapsWithMargin(*objects->PeekAt(i), 20.0);
                room += blocked ? 0 : 1;
                ++places;
            }
        }
    }

private:
    QuietErrors errors_;
    IDirect3D8* direct3d_ = nullptr;
    IDirect3DDevice8* d3d_ = nullptr;
    std::unique_ptr<DX8::CDirect3DDevice> device_;
    GameData::CDataLoader loader_;
    std::unique_ptr<GameData::CObjectPool> pool_;
    std::unique_ptr<GameData::CScenarioDatas> scenarios_;
    std::unique_ptr<GameData::CBikeDatas> bikes_;
    std::unique_ptr<GameData::CAmbientCarSpec> carSpec_;
    std::unique_ptr<GameData::CAmbientObjectSpecDatas> objectSpecs_;
    GameData::COptionData options_;
    GameData::CSoundPlayer sound_;
    Engine::CCentredMousePort mouse_;
    std::unique_ptr<Engine::CEngine> engine_;
    std::pair<std::vector<GameData::SPositionValue>, std::vector<GameData::SPositionValue>> original_;
    GameData::CScenarioData* scenario_ = nullptr;
    int scale_ = 1;
};

// Wall seconds of a number of world steps.
double Run(Engine::CEngine& engine, int steps)
{
    double start = Seconds();
    for (int i = 0; i < steps; ++i)
        engine.Update();
    return Seconds() - start;
}

// The riding minute again, with the cars on each side against the target once a second.
void PrintMeanCars(World& world, int course)
{
    Engine::CEngine& engine = world.Start(course, 1);
    double cars[2] = {};
    double targets[2] = {};
    for (int second = 0; second < StepsPerMinute / 50; ++second) {
        Run(engine, 50);
        for (int side = 0; side < 2; ++side) {
            int count = 0, target = 0;
            world.CarsAgainstTarget(side == 0, count, target);
            cars[side] += count;
            targets[side] += target;
        }
    }
    const double seconds = StepsPerMinute / 50;
    for (int side = 0; side < 2; ++side) {
        std::printf("world: course %d %s cars, bike riding, mean of the minute = %.1f of %.1f\n", course + 1,
                    side == 0 ? "up" : "down", cars[side] / seconds, targets[side] / seconds);
    }
    for (bool up : {true, false}) {
        int room = 0, places = 0;
        world.EntriesWithRoom(up, room, places);
        std::printf("world: course %d %s entries with room, bike riding = %d of %d\n", course + 1, up ? "up" : "down",
                    room, places);
    }
}

void PrintCars(const World& world, int course, const char* bike)
{
    for (bool up : {true, false}) {
        int cars = 0, target = 0;
        world.CarsAgainstTarget(up, cars, target);
        std::printf("world: course %d %s cars, bike %s = %d of %d\n", course + 1, up ? "up" : "down", bike, cars,
                    target);
    }
}

// A digest of where every roadside object, car and the bike stands: a faster world must leave
// it as it was.
std::uint64_t Digest(Engine::CEngine& engine)
{
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const Engine::C2DObject& object) {
        const Engine::C2DPoint position = object.GetPosition();
        for (double value : {position.x, position.y}) {
            unsigned char bytes[sizeof value];
            std::memcpy(bytes, &value, sizeof value);
            for (unsigned char byte : bytes)
                hash = (hash ^ byte) * 1099511628211ull;
        }
    };
    Engine::CAmbientObjectList* objects = engine.GetAllObjects();
    for (int i = 0; i < objects->GetSize(); ++i)
        add(*objects->PeekAt(i));
    for (bool up : {true, false}) {
        Engine::CCarList* cars = engine.GetCarList(up);
        hash = (hash ^ static_cast<std::uint64_t>(cars->GetSize())) * 1099511628211ull;
        for (int i = 0; i < cars->GetSize(); ++i)
            add(*cars->PeekAt(i));
    }
    add(*engine.GetBike());
    return hash;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    // The data tree is the repository's own.
    if (chdir(PAVEK_SOURCE_DIRECTORY) != 0)
        return 1;
    World world;
    std::vector<double> stepCosts[3];
    for (int course = 0; course < world.ScenarioCount(); ++course) {
        std::vector<double> realtimes;
        for (int run = 0; run < 3; ++run) {
            Engine::CEngine& engine = world.Start(course, 1);
            realtimes.push_back(StepsPerMinute * Engine::CEngine::StepTime / Run(engine, StepsPerMinute));
            if (run == 0) {
                PrintCars(world, course, "riding");
                std::printf("world: course %d digest = %016llx\n", course + 1,
                            static_cast<unsigned long long>(Digest(engine)));
            }
        }
        std::printf("world: course %d realtime = %.0f\n", course + 1, Median(realtimes));
        PrintMeanCars(world, course);
        Run(world.Start(course, 1, false), StepsPerMinute);
        PrintCars(world, course, "standing");
        for (int scale : {1, 2, 4}) {
            Engine::CEngine& engine = world.Start(course, scale);
            Run(engine, StepsPerMinute / 2); // traffic builds up first
            stepCosts[scale / 2].push_back(Run(engine, StepsPerMinute / 2) / (StepsPerMinute / 2) * 1e6);
        }
    }
    for (int scale : {1, 2, 4})
        std::printf("world: step_us at %dx = %.1f\n", scale, Median(stepCosts[scale / 2]));
    std::printf("world: ratio = %.2f\n", Median(stepCosts[2]) / Median(stepCosts[0]));
    return 0;
}
