// Building the world of a long course: the first shipped course laid end to end to 10, 100 and
// 400 km, built over the null device. A world is built once per run, so its cost must grow with
// the road, not with the road's square: the ratio is the cost per kilometre at 400 km against
// that at 100 km (1 when building is linear, 4 when it is quadratic). The digest of where each
// roadside object stands shows that a faster build places them as before; the peak resident
// size, read after each build, what a long course costs in memory.
#include "DX8/Direct3DDevice.h"
#include "Engine/Engine.h"
#include "Engine/Input/CentredMousePort.h"
#include "Engine/Roadside/AmbientObjectList.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/BikeData.h"
#include "GameData/CourseData.h"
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
#include <sys/resource.h>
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

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct QuietErrors : DX8::CExceptionHandler {
    void OnError(Com::HRESULT, const char*) override {}
};

// The course laid end to end: its control points, placements and surface sections again every
// tile, a tile being the course's own length along the road.
std::unique_ptr<GameData::CCourseData> Tiled(const GameData::CCourseData& course, int tiles)
{
    const std::vector<double>& points = course.Coordinates;
    const double tile = points[points.size() - 2] - points[2];
    auto tiled = std::make_unique<GameData::CCourseData>();
    tiled->SpeedLimit = course.SpeedLimit;
    tiled->MedianStrips = course.MedianStrips;
    tiled->BuildingNumbers = course.BuildingNumbers;
    for (int t = 0; t < tiles; ++t) {
        // The last point of a tile is the first of the next.
        for (std::size_t i = t == 0 ? 0 : 4; i + 3 < points.size(); i += 4) {
            tiled->Coordinates.insert(tiled->Coordinates.end(),
                                      {points[i], points[i + 1], points[i + 2] + t * tile, points[i + 3]});
        }
        for (int i = 0; i < course.Placements.GetSize(); ++i) {
            auto placement = std::make_unique<GameData::CAmbientObjectPositionData>(*course.Placements.GetAt(i));
            placement->Y += t * tile;
            tiled->Placements.Add(std::move(placement));
        }
        for (int i = 0; i < course.RoadSurfaces.GetSize(); ++i) {
            auto surface = std::make_unique<GameData::CRoadSurfInfo>(*course.RoadSurfaces.GetAt(i));
            surface->Start += t * tile;
            surface->End += t * tile;
            tiled->RoadSurfaces.Add(std::move(surface));
        }
    }
    return tiled;
}

std::uint64_t Digest(Engine::CEngine& engine)
{
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const void* data, std::size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    Engine::CAmbientObjectList* objects = engine.GetAllObjects();
    for (int i = 0; i < objects->GetSize(); ++i) {
        const Engine::CAmbientObject* object = objects->PeekAt(i);
        const int number = object->GetObjectNumber();
        const Engine::C2DPoint position = object->GetPosition();
        add(&number, sizeof number);
        add(&position.x, sizeof position.x);
        add(&position.y, sizeof position.y);
    }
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
    if (chdir(PAVEK_SOURCE_DIRECTORY) != 0)
        return 1;
    Tavirno::CIniFile::GetInstance().Reset();
    QuietErrors errors;
    IDirect3D8* direct3d = D3D8::CreateNullDirect3D();
    IDirect3DDevice8* d3d = CreateWindowedDevice(direct3d);
    auto device = std::make_unique<DX8::CDirect3DDevice>(direct3d, d3d, &errors);
    GameData::CDataLoader loader;
    auto pool = std::make_unique<GameData::CObjectPool>(&loader, device.get());
    std::unique_ptr<GameData::CScenarioDatas> scenarios(loader.LoadScenarioDatas());
    std::unique_ptr<GameData::CBikeDatas> bikes(loader.LoadBikeDatas());
    std::unique_ptr<GameData::CAmbientCarSpec> carSpec(loader.LoadAmbientCarSpec());
    std::unique_ptr<GameData::CAmbientObjectSpecDatas> objectSpecs(loader.LoadAmbientObjectSpecDatas());
    GameData::COptionData options;
    GameData::CSoundPlayer sound;
    Engine::CCentredMousePort mouse;

    GameData::CScenarioData* scenario = scenarios->GetAt(0);
    const std::vector<double>& points = scenario->Course->Coordinates;
    const double tile = points[points.size() - 2] - points[2];
    double perKilometre[2] = {};
    for (int kilometres : {10, 100, 400}) {
        std::unique_ptr<GameData::CCourseData> course = Tiled(*scenario->Course, static_cast<int>(kilometres * 1000 / tile));
        std::vector<double> times;
        std::uint64_t digest = 0;
        for (int run = 0; run < (kilometres < 400 ? 3 : 1); ++run) {
            double start = Seconds();
            auto engine = std::make_unique<Engine::CEngine>(&loader, pool.get());
            engine->SetSoundPlayer(&sound);
            engine->SetSequencesOn(false);
            engine->SetSeed(20261213);
            engine->SetScenarioList(scenarios.get());
            engine->SetCurrentScenario(scenario, 1);
            engine->SetBikeData(bikes->GetAt(0));
            engine->SetCourse(course.get(), objectSpecs.get());
            engine->SetAmbientCarSpec(carSpec.get());
            engine->SetOptionData(&options);
            engine->CreateHud(&mouse, device.get());
            times.push_back((Seconds() - start) * 1000.0);
            digest = Digest(*engine);
        }
        const double ms = Median(times);
        std::printf("worldbuild: build_ms at %d km = %.0f\n", kilometres, ms);
        std::printf("worldbuild: digest at %d km = %016llx\n", kilometres, static_cast<unsigned long long>(digest));
        std::printf("worldbuild: peak_rss_mb after %d km = %.0f\n", kilometres, PeakResidentMegabytes());
        if (kilometres >= 100)
            perKilometre[kilometres == 400 ? 1 : 0] = ms / kilometres;
    }
    std::printf("worldbuild: ratio = %.2f\n", perKilometre[1] / perKilometre[0]);

    pool.reset();
    device.reset();
    d3d->Release();
    direct3d->Release();
    return 0;
}
