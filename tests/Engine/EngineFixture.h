/*
 * Builds a test world for engine tests: a temporary copy of the game's data tree made mostly of
 * symbolic links, a Direct3D 8 device (the null device or one the test supplies), and the
 * scenario, bike, car and roadside data loaded from that tree. The fixture's constructor makes the
 * current directory the copy and loads the data. Start then builds an engine over it, wired to a
 * fake mouse, a sound player, an event listener and an error collector. Frames drives the engine
 * with a simulated clock. Tests read the recorded events and errors afterwards.
 */
#pragma once
// An engine over the null device and the game's own data tree, with a mouse the test moves.
#include "Engine/Engine.h"
#include "Engine/Input/InputDeviceMouse.h"
#include "Engine/Road/Road.h"
#include "Engine/Sequences/Direction.h"
#include "Engine/Vehicles/Bike.h"

#include "DX8/Direct3DDevice.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/BikeData.h"
#include "GameData/DataLoader.h"
#include "GameData/ObjectPool.h"
#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"
#include "LibTavirno/IniFile.h"
#include "Platform/D3D8/D3D8.h"
#include "Platform/MFC/Exception.h"
#include "Platform/Win32/CodePage.h"
#include "Platform/Win32/User.h"
#include "WaveData/SoundPlayer.h"
#include "support/TempDirectory.h"
#include "support/WindowedDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace EngineTest {


// A 2 by 2 white picture.
inline std::string TinyBitmap()
{
    // Assembled as a bitmap file: a 14-byte file header, a 40-byte info header (54 bytes in all),
    // then 16 bytes of pixels.
    std::string file = "BM";
    // Writes the value little-endian in the given number of bytes; bytes past the eighth are zero,
    // so put(0, 16) pads 16 zero bytes.
    auto put = [&file](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(i < 8 ? static_cast<char>(value >> (8 * i)) : 0);
    };
    // File size: the 54 header bytes plus 16 pixel bytes.
    put(54 + 16, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(2, 4);
    put(2, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    // Pixel data size: each row of 2 pixels at 3 bytes is 6 bytes, padded to a multiple of 4 as 8,
    // and 2 rows make 16.
    put(16, 4);
    put(0, 16);
    // Each row has six 0xFF bytes (two white pixels) and two padding bytes.
    for (int row = 0; row < 2; ++row) {
        file.append(6, static_cast<char>(0xFF));
        file.append(2, '\0');
    }
    return file;
}

// The game's data tree, linked entry by entry, with the world's own pictures added as
// small stand-ins where the tree has none yet.
class DataTree {
public:
    // The copy is built in a temporary directory that is removed with it, so tests never write
    // into the source tree.
    DataTree()
    {
        namespace fs = std::filesystem;
        fs::path real = fs::path(SourceDirectory()) / "data" / "GameData";
        fs::path copy = fs::path(directory_.Path()) / "data" / "GameData";
        fs::create_directories(copy / "Bitmap");
        for (const fs::directory_entry& entry : fs::directory_iterator(real)) {
            // Bitmap and Object become real directories in the copy, so files can be added to
            // them; everything else is a single link to the source.
            if (entry.path().filename() != "Bitmap" && entry.path().filename() != "Object")
                fs::create_directory_symlink(entry.path(), copy / entry.path().filename());
        }
        fs::create_directories(copy / "Object" / "binary");
        fs::create_directory_symlink(real / "Object" / "Texture", copy / "Object" / "Texture");
        for (const fs::directory_entry& entry : fs::directory_iterator(real / "Object" / "binary"))
            fs::create_symlink(entry.path(), copy / "Object" / "binary" / entry.path().filename());
        // The smoking driver's hand, under the name the cars load it by.
        if (!fs::exists(copy / "Object" / "binary" / "ev_cigaret_1-1.x"))
            fs::create_symlink(real / "Object" / "binary" / "Hand_Cigarette.x",
                               copy / "Object" / "binary" / "ev_cigaret_1-1.x");
        for (const fs::directory_entry& entry : fs::directory_iterator(real / "Bitmap"))
            fs::create_directory_symlink(entry.path(), copy / "Bitmap" / entry.path().filename());
        // Written only when the source tree has no Engine folder; otherwise the link above
        // supplies it, and writing here would go through that link into the source.
        if (!fs::exists(copy / "Bitmap" / "Engine")) {
            for (const char* name : {"AutoDrive", "CursorRange", "MeterFrame", "Goal", "DistancePointer", "FPSMeter",
                                     "SpeedMeterDigit_2", "SpeedMeterDigit_3", "SpeedMeterDidit", "CigaretteSmoke"})
                directory_.Write(std::string("data/GameData/Bitmap/Engine/") + name + ".bmp", TinyBitmap());
        }
    }
    const std::string& Path() const { return directory_.Path(); }

private:
    TempDirectory directory_;
};

// Keeps each error the device wrapper reports instead of acting on it; tests expect the list to
// stay empty.
struct NoErrors : DX8::CExceptionHandler {
    void OnError(Com::HRESULT, const char* text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// A cursor the test places; the polling thread reads it.
class MousePort : public Engine::IMousePort {
public:
    // Fixed at 640 by 480, the size the tests' cursor positions assume.
    void GetClientSize(int& width, int& height) override
    {
        width = 640;
        height = 480;
    }
    void GetCursorPos(int& x, int& y) override
    {
        x = x_;
        y = y_;
    }
    void SetCursorPos(int x, int y) override
    {
        x_ = x;
        y_ = y;
    }
    // Codes beyond the table read as released rather than faulting; Hold uses at() and throws on
    // them instead.
    bool IsKeyDown(unsigned key) override { return key < keys_.size() && keys_[key]; }
    // Holds or lets go a key or mouse button of the virtual-key code.
    void Hold(unsigned key, bool down) { keys_.at(key) = down; }

private:
    // Atomic because the input thread reads the position while the test thread sets it; 320, 288
    // is the point the tests treat as the input centre.
    std::atomic<int> x_ = 320;
    std::atomic<int> y_ = 288;
    std::array<std::atomic<bool>, 256> keys_{};
};

struct Listener : Tavirno::CEventListener<Tavirno::EGameEvent> {
    void OnEvent(Tavirno::EGameEvent event) override { events.push_back(event); }
    std::vector<Tavirno::EGameEvent> events;
};

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : EngineFixture(nullptr, nullptr) {}
    // Over the given device (the fixture holds a reference of its own), or the null device.
    EngineFixture(IDirect3D8* onDirect3d, IDirect3DDevice8* onDevice) : current(tree.Path())
    {
        // The settings file is shared process state, so it is reset for each test.
        Tavirno::CIniFile::GetInstance().Reset();
        if (onDirect3d && onDevice) {
            direct3d = onDirect3d;
            d3d = onDevice;
            // Both branches leave the fixture owning one reference to each interface, which the
            // destructor releases.
            direct3d->AddRef();
            d3d->AddRef();
        } else {
            direct3d = D3D8::CreateNullDirect3D();
            d3d = CreateWindowedDevice(direct3d);
        }
        device = std::make_unique<DX8::CDirect3DDevice>(direct3d, d3d, &handler);
        pool = std::make_unique<GameData::CObjectPool>(&loader, device.get());
        Reported([this] {
            scenarios = loader.LoadScenarioDatas();
            bikes = loader.LoadBikeDatas();
            carSpec = loader.LoadAmbientCarSpec();
            objectSpecs = loader.LoadAmbientObjectSpecDatas();
        });
    }

    // Runs the body; a failure of the class library's kind becomes a test failure with its text.
    template <class Body>
    static void Reported(Body body)
    {
        try {
            body();
        } catch (CException* e) {
            char text[1024] = {};
            e->GetErrorMessage(text, sizeof text);
            e->Delete();
            // The message text is in code page 932 and is converted so the failure prints
            // readably.
            FAIL() << Win32::Cp932ToUtf8(text);
        }
    }
    ~EngineFixture() override
    {
        // Torn down in dependency order: the engine uses the pool, the pool and engine use the
        // device wrapper, and that wrapper uses the raw interfaces released last.
        engine.reset();
        pool.reset();
        device.reset();
        d3d->Release();
        direct3d->Release();
    }

    // Scenario ordinals count from 1, so index 0 starts ordinal 1.
    void Start(int scenarioIndex = 0) { Start(scenarios->GetAt(scenarioIndex), scenarioIndex + 1); }

    void Start(GameData::CScenarioData* scenario, int ordinal)
    {
        // Each call replaces any earlier engine, so one test can start several runs.
        engine = std::make_unique<Engine::CEngine>(&loader, pool.get());
        engine->SetSoundPlayer(&sound);
        engine->SetSequencesOn(sequences);
        engine->SetScenarioList(scenarios.get());
        engine->SetCurrentScenario(scenario, ordinal);
        engine->SetBikeData(bikes->GetAt(bikeIndex));
        engine->SetCourse(scenario->Course.get(), objectSpecs.get());
        engine->SetAmbientCarSpec(carSpec.get());
        engine->SetOptionData(&options);
        engine->SetDebugMode(debug);
        if (seed)
            engine->SetSeed(*seed);
        Reported([this] { engine->CreateHud(&mouse, device.get()); });
        engine->SetListener(&listener);
    }

    // Frames of 1/50 s and a little more, so that each frame runs one step.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // 0.0201 s is just over one 1/50 s step, so each Advance runs exactly one step without
            // rounding leaving a frame empty; the clock starts at 10 s.
            clock += 0.0201;
            device->BeginScene();
            engine->Advance(clock);
            d3d->EndScene();
        }
    }

    // Declaration order matters: the tree must exist before current is built from its path, the
    // handler before the device wrapper that reports to it, and the loader before the pool.
    DataTree tree;
    ScopedCurrentDirectory current;
    NoErrors handler;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* d3d = nullptr;
    std::unique_ptr<DX8::CDirect3DDevice> device;
    GameData::CDataLoader loader;
    std::unique_ptr<GameData::CObjectPool> pool;
    std::unique_ptr<GameData::CScenarioDatas> scenarios;
    std::unique_ptr<GameData::CBikeDatas> bikes;
    std::unique_ptr<GameData::CAmbientCarSpec> carSpec;
    std::unique_ptr<GameData::CAmbientObjectSpecDatas> objectSpecs;
    GameData::COptionData options;
    GameData::CSoundPlayer sound;
    MousePort mouse;
    Listener listener;
    bool sequences = true;
    bool debug = false;
    // The chosen bike's place in the bike list.
    int bikeIndex = 0;
    // The run's seed; the calendar time when unset.
    std::optional<std::uint32_t> seed;
    std::unique_ptr<Engine::CEngine> engine;
    double clock = 10.0;
};

} // namespace EngineTest
