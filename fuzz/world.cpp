// A world built and run from damaged data: course file 1 (the shipped first scenario's), the
// scenario list, the options and a replay, one input split into these four files at the marker
// (see Split). A part left out keeps the shipped file; no replay part runs without one. The world
// is that of the game on the null device, without sound, stepped for a few hundred steps;
// a course too long for a small world is only read (see MaxRoadLength).
#include "FuzzSupport.h"

#include "DX8/Direct3DDevice.h"
#include "Engine/Engine.h"
#include "Engine/Input/CentredMousePort.h"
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
#include "Platform/MFC/Exception.h"
#include "WaveData/SoundPlayer.h"
#include "support/WindowedDevice.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// tools/fuzz joins the seeds' files with it, and the dictionary holds it.
constexpr std::string_view Marker = "\n%%next-file%%\n";

// The files the parts replace, in order; the last part runs to the end of the input, so
// that a replay may hold the marker's bytes.
const char* const PartPaths[] = {"GameData/Course/Course01.txt", "GameData/Scenario.txt", "UserData/Option.txt",
                                 "pavek.iga"};
constexpr std::size_t PartCount = std::size(PartPaths);
constexpr std::size_t ReplayPart = PartCount - 1;

// A few seconds of the start sequence and the ride after it, or the ride alone when the
// replay skips the start.
constexpr int Steps = 300;
constexpr int StepsPerFrame = 25;

std::vector<std::string_view> Split(std::string_view input)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < PartCount) {
        std::size_t at = input.find(Marker);
        if (at == std::string_view::npos)
            break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + Marker.size());
    }
    parts.push_back(input);
    return parts;
}

// Courses up to ten times the longest shipped one are built. A longer road is sound data (the
// reader takes up to 100 km), but its world takes seconds per 10 km under the sanitizers, and
// what it builds more is more of the same.
constexpr double MaxRoadLength = 30000.0;

bool IsSmall(const GameData::CCourseData& course)
{
    const std::vector<double>& points = course.Coordinates;
    double length = 0.0;
    for (std::size_t i = 4; i + 3 < points.size(); i += 4)
        length += std::hypot(points[i] - points[i - 4], points[i + 1] - points[i - 3], points[i + 2] - points[i - 2]);
    return length <= MaxRoadLength;
}

struct QuietErrors : DX8::CExceptionHandler {
    void OnError(Com::HRESULT, const char*) override {}
};

// The run's end, taken as the game state would.
struct Listener : Tavirno::CEventListener<Tavirno::EGameEvent> {
    void OnEvent(Tavirno::EGameEvent) override { ended = true; }
    bool ended = false;
};

// What lives as long as the process: the data tree with the game's models and pictures, the
// null device, the object pool, the records no part replaces, and a world of the shipped
// data kept built so that the models it shares with the fuzzed world stay loaded.
class Process {
public:
    Process() : tree_(Fuzz::CDataTree::Instance())
    {
        tree_.LinkAssets();
        direct3d_ = D3D8::CreateNullDirect3D();
        d3d_ = CreateWindowedDevice(direct3d_);
        device_ = std::make_unique<DX8::CDirect3DDevice>(direct3d_, d3d_, &errors_);
        pool_ = std::make_unique<GameData::CObjectPool>(&loader_, device_.get());
        bikes_ = loader_.LoadBikeDatas();
        carSpec_ = loader_.LoadAmbientCarSpec();
        objectSpecs_ = loader_.LoadAmbientObjectSpecDatas();
        keeperScenarios_ = loader_.LoadScenarioDatas();
        keeperOptions_ = loader_.LoadOptionData();
        Tavirno::CIniFile::GetInstance().Reset();
        keeper_ = Build(*keeperScenarios_, *keeperOptions_, keeperListener_);
    }

    void Run(const std::uint8_t* data, std::size_t size)
    {
        std::vector<std::string_view> parts = Split({reinterpret_cast<const char*>(data), size});
        for (std::size_t i = 0; i < parts.size(); ++i)
            tree_.Put(PartPaths[i], reinterpret_cast<const std::uint8_t*>(parts[i].data()), parts[i].size());
        Tavirno::CIniFile& ini = Tavirno::CIniFile::GetInstance();
        ini.Reset();
        ini.IgaMode = parts.size() > ReplayPart ? 2 : 0;
        try {
            auto scenarios = loader_.LoadScenarioDatas();
            GameData::CDataLoader::CheckCrossReferences(*scenarios, *bikes_, *carSpec_);
            auto options = loader_.LoadOptionData();
            if (scenarios->GetSize() > 0 && IsSmall(*scenarios->GetAt(0)->Course)) {
                Listener listener;
                auto engine = Build(*scenarios, *options, listener);
                ++built_;
                int steps = 0;
                engine->SetStepObserver([&steps] { ++steps; });
                // Drawing costs far more than a step: frames of several steps each, as on a
                // slow machine, keep the drawing covered at a fraction of the cost.
                double clock = 10.0;
                for (int frame = 0; frame < Steps && steps < Steps && !listener.ended; ++frame) {
                    clock += Engine::CEngine::StepTime * (StepsPerFrame + 0.5);
                    device_->BeginScene();
                    engine->Advance(clock);
                    d3d_->EndScene();
                }
            }
        } catch (CException* e) {
            e->Delete();
        }
        ++inputs_;
        ini.Reset();
        for (std::size_t i = 0; i < parts.size(); ++i)
            tree_.Restore(PartPaths[i]);
    }

    // How many inputs got as far as a world: the rest ended in a reader's error.
    void Report() const { std::fprintf(stderr, "world: %ld of %ld inputs built a world\n", built_, inputs_); }

private:
    // The game state's start of a run: the first scenario with its first selectable bike.
    std::unique_ptr<Engine::CEngine> Build(GameData::CScenarioDatas& scenarios, GameData::COptionData& options,
                                           Listener& listener)
    {
        GameData::CScenarioData* scenario = scenarios.GetAt(0);
        int bike = scenario->SelectableBikes.empty() ? 0 : scenario->SelectableBikes.front();
        auto engine = std::make_unique<Engine::CEngine>(&loader_, pool_.get());
        engine->SetSoundPlayer(&sound_);
        engine->SetScenarioList(&scenarios);
        engine->SetCurrentScenario(scenario, 1);
        engine->SetBikeData(bikes_->GetAt(bike));
        engine->SetCourse(scenario->Course.get(), objectSpecs_.get());
        engine->SetAmbientCarSpec(carSpec_.get());
        engine->SetOptionData(&options);
        // The calendar time would make a finding unrepeatable.
        engine->SetSeed(20261213);
        // The replay is read from the current folder.
        fs::path here = fs::current_path();
        fs::current_path(tree_.Root());
        try {
            engine->CreateHud(&mouse_, device_.get());
        } catch (...) {
            fs::current_path(here);
            throw;
        }
        fs::current_path(here);
        engine->SetListener(&listener);
        return engine;
    }

    long inputs_ = 0;
    long built_ = 0;
    Fuzz::CDataTree& tree_;
    QuietErrors errors_;
    IDirect3D8* direct3d_ = nullptr;
    IDirect3DDevice8* d3d_ = nullptr;
    std::unique_ptr<DX8::CDirect3DDevice> device_;
    GameData::CDataLoader loader_;
    std::unique_ptr<GameData::CObjectPool> pool_;
    std::unique_ptr<GameData::CBikeDatas> bikes_;
    std::unique_ptr<GameData::CAmbientCarSpec> carSpec_;
    std::unique_ptr<GameData::CAmbientObjectSpecDatas> objectSpecs_;
    GameData::CSoundPlayer sound_;
    Engine::CCentredMousePort mouse_;
    std::unique_ptr<GameData::CScenarioDatas> keeperScenarios_;
    std::unique_ptr<GameData::COptionData> keeperOptions_;
    Listener keeperListener_;
    std::unique_ptr<Engine::CEngine> keeper_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never deleted: the device and the pool outlive every input, and the order of static
    // destruction at exit is nobody's business.
    static Process* process = [] {
        std::atexit([] { process->Report(); });
        return new Process;
    }();
    process->Run(data, size);
    return 0;
}
