// A delivery run with the game's own engine on the null device: the game state makes the
// world, hands it the input and the device resets, and moves on when the world's event
// comes.
#include "GameDataTree.h"

#include "Controller/ControllerWnd.h"
#include "Controller/EngineWorld.h"
#include "Controller/GameState.h"
#include "Controller/States.h"
#include "Controller/ViewScreens.h"
#include "DX8/Direct3DDevice.h"
#include "Engine/Engine.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/IniFile.h"
#include "Platform/D3D8/Device.h"
#include "Platform/MFC/Exception.h"
#include "Platform/Win32/CodePage.h"
#include "Platform/Win32/User.h"
#include "Storage/StorageImplNoPack.h"
#include "support/GLTest.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace Controller;

// The game's own views, with the world they make kept in sight.
struct RecordingScreens : CViewScreens {
    CGameWorld* CreateWorld(GameData::CDataLoader* loader, GameData::CObjectPool* pool) override
    {
        world = static_cast<CEngineWorld*>(CViewScreens::CreateWorld(loader, pool));
        return world;
    }
    CEngineWorld* world = nullptr;
};

class WorldWnd : public CControllerWnd {
public:
    WorldWnd() : CControllerWnd(std::make_unique<RecordingScreens>()) {}
    RecordingScreens& Screens() { return static_cast<RecordingScreens&>(*GetScreenFactory()); }
    D3D8::CDevice* Hooks() { return static_cast<D3D8::CDevice*>(GetDevice()->GetD3DDevice()); }

protected:
    IDirect3D8* CreateDirect3DObject() override { return D3D8::CreateNullDirect3D(); }
};

class GameWorldTest : public ::testing::Test {
protected:
    GameWorldTest()
    {
        ControllerFixtures::LinkGameDataTree(temp);
        KeepMesaMapped();
        previous = Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(temp.Path() + "/data/"));
        Tavirno::CIniFile::GetInstance().Reset();
    }
    ~GameWorldTest() override
    {
        window.reset();
        Storage::ReplaceStorage(std::move(previous));
        Tavirno::CIniFile::GetInstance().Reset();
    }

    // Runs the body; a failure of the class library's kind becomes a test failure with its text.
    static void Reported(const std::function<void()>& body)
    {
        try {
            body();
        } catch (CException* e) {
            char text[1024] = {};
            e->GetErrorMessage(text, sizeof text);
            e->Delete();
            FAIL() << Win32::Cp932ToUtf8(text);
        }
    }

    // The screens that wait for nobody pass by themselves up to the run; then they wait
    // again, so that the screen after the run stays.
    void StartRun()
    {
        Tavirno::CIniFile::GetInstance().GameOnly = 1;
        Reported([this] {
            window->Init(true);
            for (int frame = 0; frame < 10 && !dynamic_cast<CGameState*>(window->GetCurrentState()); ++frame)
                window->Frame(0);
        });
        Tavirno::CIniFile::GetInstance().GameOnly = 0;
        ASSERT_NE(dynamic_cast<CGameState*>(window->GetCurrentState()), nullptr);
        ASSERT_NE(window->Screens().world, nullptr);
    }
    Engine::CEngine* Engine() { return window->Screens().world->GetEngine(); }
    // Frames of one fixed step and a little more each.
    void Frames(int count)
    {
        Reported([this, count] {
            for (int frame = 0; frame < count; ++frame) {
                clock += 0.0201;
                window->Frame(clock);
            }
        });
    }

    TempDirectory temp;
    ScopedCurrentDirectory cwd{temp.Path()};
    std::unique_ptr<Storage::CStorage> previous;
    std::unique_ptr<WorldWnd> window = std::make_unique<WorldWnd>();
    double clock = 1.0;
};

TEST_F(GameWorldTest, TheChosenBikeRidesTheCurrentOrdersCourse)
{
    StartRun();
    Frames(20);
    ASSERT_NE(dynamic_cast<CGameState*>(window->GetCurrentState()), nullptr);
    EXPECT_NE(Engine()->GetRoad(), nullptr);
    EXPECT_NE(Engine()->GetBike(), nullptr);
    // The run clock starts from the order's time limit.
    double limit = window->GetCurrentScenario()->TimeLimit;
    EXPECT_LE(Engine()->GetRemainingTime(), limit);
    EXPECT_GT(Engine()->GetRemainingTime(), limit - 1.0);
}

TEST_F(GameWorldTest, KeysGoToTheWorld)
{
    StartRun();
    Frames(2);
    window->WindowProc(Win32::WM_KEYDOWN, Win32::VK_ESCAPE, 0);
    EXPECT_TRUE(Engine()->IsExitQuestionShown());
}

// A device that was lost comes back through a reset, which Direct3D refuses while any
// default-pool buffer lives: the run goes on afterwards.
TEST_F(GameWorldTest, TheWorldLivesThroughADeviceReset)
{
    StartRun();
    Frames(2);
    window->Hooks()->SimulateCooperativeLevel(D3DERR_DEVICENOTRESET);
    Frames(3);
    EXPECT_NE(dynamic_cast<CGameState*>(window->GetCurrentState()), nullptr);
}

TEST_F(GameWorldTest, TheWorldsEventEndsTheRun)
{
    struct Case {
        const char* name;
        std::function<void(Engine::CEngine*)> end;
        bool toDeliveryResult;
        int resultCode;
    } cases[] = {
        {"goal", [](Engine::CEngine* engine) { engine->EndRun(0); }, true, 0},
        {"time up", [](Engine::CEngine* engine) { engine->EndRun(1); }, true, 1},
        {"crash", [](Engine::CEngine* engine) { engine->EndRun(2); }, true, 2},
        {"exit confirmed", [](Engine::CEngine* engine) { engine->AbortRun(); }, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<WorldWnd>();
        StartRun();
        Frames(5);
        c.end(Engine());
        Frames(2);
        if (c.toDeliveryResult) {
            EXPECT_NE(dynamic_cast<CDeliveryResultState*>(window->GetCurrentState()), nullptr);
            EXPECT_EQ(window->GetDeliveryResultCode(), c.resultCode);
        } else {
            EXPECT_NE(dynamic_cast<COrderState*>(window->GetCurrentState()), nullptr);
        }
    }
}

} // namespace
