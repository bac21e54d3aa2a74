// Runs one delivery headless (null device, no sound) in recording or playback mode and writes
// the world after every step, so that tests can compare runs made in separate processes.
//
// replay-run record|play|none IGA TRACE STEPS PER_FRAME ENTER_FRAME [WARM_UP_STEPS]
//   IGA          the replay file written (record) or read (play)
//   TRACE        one line per step: the run clock, the bike, then every car of both sides
//   STEPS        steps to trace, the start scene's included
//   PER_FRAME    fixed steps per frame
//   ENTER_FRAME  the frame before which Enter is pressed (-1: never)
//   WARM_UP      steps of an ordinary run made first in the same process
#include "../EngineFixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

using namespace EngineTest;

// Doubles in hexadecimal: any difference in any bit shows.
void Put(std::ostream& out, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, " %a", value);
    out << text;
}

void TraceCars(std::ostream& out, Engine::CCarList& list)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        Engine::CCar* car = list.GetAt(i).Get();
        out << " |" << car->GetKind();
        Put(out, car->GetPosition().x);
        Put(out, car->GetPosition().y);
        Put(out, car->GetHeading());
        Put(out, car->GetSpeed());
        Put(out, car->GetAccelerator());
        Put(out, car->GetBrake());
        out << ' ' << car->GetSpecialState() << ' ' << car->IsUpLane();
    }
}

class Run {
public:
    Run() : current_(tree_.Path())
    {
        direct3d_ = D3D8::CreateNullDirect3D();
        d3d_ = CreateWindowedDevice(direct3d_);
        device_ = std::make_unique<DX8::CDirect3DDevice>(direct3d_, d3d_, &handler_);
        pool_ = std::make_unique<GameData::CObjectPool>(&loader_, device_.get());
        scenarios_ = loader_.LoadScenarioDatas();
        bikes_ = loader_.LoadBikeDatas();
        carSpec_ = loader_.LoadAmbientCarSpec();
        objectSpecs_ = loader_.LoadAmbientObjectSpecDatas();
    }
    ~Run()
    {
        engine_.reset();
        pool_.reset();
        device_.reset();
        d3d_->Release();
        direct3d_->Release();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // One run of the first scenario; the cursor moves every frame.
    void Play(int mode, std::ostream* trace, long steps, int perFrame, long enterFrame)
    {
        Tavirno::CIniFile::GetInstance().Reset();
        Tavirno::CIniFile::GetInstance().IgaMode = mode;
        GameData::CScenarioData* scenario = scenarios_->GetAt(0);
        engine_ = std::make_unique<Engine::CEngine>(&loader_, pool_.get());
        engine_->SetSoundPlayer(&sound_);
        engine_->SetScenarioList(scenarios_.get());
        engine_->SetCurrentScenario(scenario, 1);
        engine_->SetBikeData(bikes_->GetAt(0));
        engine_->SetCourse(scenario->Course.get(), objectSpecs_.get());
        engine_->SetAmbientCarSpec(carSpec_.get());
        engine_->SetOptionData(&options_);
        long traced = 0;
        engine_->SetStepObserver([&] {
            if (trace && traced < steps)
                TraceWorld(*trace, traced);
            ++traced;
        });
        engine_->CreateHud(&mouse_, device_.get());
        // Half a step of slack keeps every later frame at exactly perFrame steps.
        double clock = 10.0;
        double frameTime = perFrame * Engine::CEngine::StepTime;
        for (long frame = 0; traced < steps; ++frame) {
            if (frame == enterFrame)
                engine_->OnKeyDown(Win32::VK_RETURN, 1, 0);
            double phase = static_cast<double>(frame);
            mouse_.SetCursorPos(320 + static_cast<int>(70.0 * std::sin(phase * 0.37)),
                                200 + static_cast<int>(60.0 * std::sin(phase * 0.11)));
            clock += frame == 1 ? frameTime + Engine::CEngine::StepTime / 2 : frameTime;
            device_->BeginScene();
            engine_->Advance(clock);
            d3d_->EndScene();
        }
        if (mode == 1)
            engine_->StopRecorder();
        engine_.reset();
    }

private:
    void TraceWorld(std::ostream& out, long step)
    {
        Engine::CBike* bike = engine_->GetBike();
        out << step;
        Put(out, engine_->GetElapsedTime());
        Put(out, bike->GetPosition().x);
        Put(out, bike->GetPosition().y);
        Put(out, bike->GetHeading());
        Put(out, bike->GetSpeed());
        Put(out, bike->GetDurability());
        TraceCars(out, *engine_->GetCarList(true));
        out << " #";
        TraceCars(out, *engine_->GetCarList(false));
        out << '\n';
    }

    DataTree tree_;
    ScopedCurrentDirectory current_;
    NoErrors handler_;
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
    MousePort mouse_;
    std::unique_ptr<Engine::CEngine> engine_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::cerr << "usage: replay-run record|play|none IGA TRACE STEPS PER_FRAME ENTER_FRAME [WARM_UP_STEPS]\n";
        return 2;
    }
    std::string mode = argv[1];
    std::string iga = std::filesystem::absolute(argv[2]).string();
    std::ofstream trace(argv[3]);
    long steps = std::stol(argv[4]);
    int perFrame = std::stoi(argv[5]);
    long enterFrame = std::stol(argv[6]);
    long warmUp = argc > 7 ? std::stol(argv[7]) : 0;
    try {
        Run run;
        if (warmUp > 0)
            run.Play(0, nullptr, warmUp, 1, 3);
        if (mode == "play")
            std::filesystem::copy_file(iga, "pavek.iga", std::filesystem::copy_options::overwrite_existing);
        run.Play(mode == "record" ? 1 : mode == "play" ? 2 : 0, &trace, steps, perFrame, enterFrame);
        if (mode == "record")
            std::filesystem::copy_file("pavek.iga", iga, std::filesystem::copy_options::overwrite_existing);
    } catch (CException* e) {
        char text[1024] = {};
        e->GetErrorMessage(text, sizeof text);
        e->Delete();
        std::cerr << Win32::Cp932ToUtf8(text) << '\n';
        return 1;
    }
    return 0;
}
