// A whole run of the first scenario of the game's own data, through the null device.
#include "EngineFixture.h"

#include "Controller/TextRenderer.h"
#include "Engine/Bike.h"
#include "Engine/Road.h"
#include "Platform/D3D8/Device.h"
#include "Platform/Win32/User.h"

#include <string>
#include <thread>

namespace {

using EngineRun = EngineTest::EngineFixture;

TEST_F(EngineRun, BuildsTheCourseAndRidesAfterTheStart)
{
    Start();
    Engine::CBike* bike = engine->GetBike();
    ASSERT_NE(bike, nullptr);
    EXPECT_GT(engine->GetRoad()->GetLength(), 500.0);
    EXPECT_DOUBLE_EQ(bike->GetPosition().y, 200.0);
    EXPECT_LT(bike->GetPosition().x, 0.0);
    EXPECT_GT(engine->GetAllObjects()->GetSize(), 0);
    ASSERT_NE(engine->GetCurrentDirection(), nullptr);

    // The start runs with the clock standing; Enter skips it.
    Frames(5);
    EXPECT_EQ(engine->GetElapsedTime(), 0.0);
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(2);
    EXPECT_EQ(engine->GetCurrentDirection(), nullptr);

    // For a second after the input comes on the cursor is pulled back to the centre.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Frames(1);
    // Full throttle: the cursor 80 pixels above the input centre.
    mouse.SetCursorPos(320, 288 - 80);
    double startY = bike->GetPosition().y;
    Frames(150);
    EXPECT_GT(engine->GetElapsedTime(), 2.0);
    EXPECT_GT(bike->GetSpeed(), 10.0);
    EXPECT_GT(bike->GetPosition().y, startY + 5.0);
    EXPECT_LT(engine->GetRemainingTime(), scenarios->GetAt(0)->TimeLimit);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(handler.errors.empty()) << handler.errors.front();
}

// A sequence that is done hands over in its own step, however many steps the frame holds:
// the frame's later steps are world steps, as they would be in frames of one step.
TEST_F(EngineRun, TheStartEndsInItsOwnStepWhateverTheFrameHolds)
{
    Start();
    Frames(1);
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    clock += 3 * Engine::CEngine::StepTime + 0.001;
    device->BeginScene();
    engine->Advance(clock);
    d3d->EndScene();
    EXPECT_EQ(engine->GetCurrentDirection(), nullptr);
    EXPECT_DOUBLE_EQ(engine->GetElapsedTime(), 2 * Engine::CEngine::StepTime);
}

// The device refuses to reset while any default-pool buffer lives: the world's release must
// reach every model it holds, the preloaded spares and the walkers' and smokers' parts too.
TEST_F(EngineRun, ADeviceResetFindsNoModelBufferAliveAndBringsThemAllBack)
{
    Start();
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(5);
    auto* hooks = static_cast<D3D8::CDevice*>(d3d);
    const int built = hooks->LiveDefaultPoolResources();
    ASSERT_GT(built, 0);

    engine->ReleaseDeviceObjects();
    EXPECT_EQ(hooks->LiveDefaultPoolResources(), 0);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.Windowed = 1;
    EXPECT_EQ(d3d->Reset(&parameters), D3D_OK);

    engine->RestoreDeviceObjects();
    EXPECT_EQ(hooks->LiveDefaultPoolResources(), built);
    Frames(5);
    EXPECT_TRUE(handler.errors.empty()) << handler.errors.front();
}

TEST_F(EngineRun, ExitQuestionFreezesTheWorldAndYesAborts)
{
    Start();
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(10);
    double elapsed = engine->GetElapsedTime();
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    EXPECT_TRUE(engine->IsExitQuestionShown());
    Frames(10);
    EXPECT_EQ(engine->GetElapsedTime(), elapsed);
    engine->OnKeyDown('N', 1, 0);
    Frames(10);
    EXPECT_GT(engine->GetElapsedTime(), elapsed);
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    engine->OnKeyDown('Y', 1, 0);
    EXPECT_EQ(listener.events, std::vector<Tavirno::EGameEvent>{Tavirno::GameExit});
}

TEST_F(EngineRun, AHeldKeyActsOnce)
{
    Start();
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    Frames(10);
    // Escape held: the first message asks, the repeats leave the question up.
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    for (int repeat = 0; repeat < 5; ++repeat) {
        engine->OnKeyDown(Win32::VK_ESCAPE, 1, Win32::KF_REPEAT);
        EXPECT_TRUE(engine->IsExitQuestionShown()) << "repeat " << repeat;
    }
    // Released and pressed again, it answers No.
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    EXPECT_FALSE(engine->IsExitQuestionShown());
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, Win32::KF_REPEAT);
    EXPECT_FALSE(engine->IsExitQuestionShown());
    EXPECT_TRUE(listener.events.empty());
}

} // namespace

TEST_F(EngineRun, ABoardedPassengerIsNoLongerOfferedToTaxis)
{
    Start();
    CSharedPtr<Engine::CAmbientObject> passenger = engine->CreateAmbientObject(600, -11.0, 400.0, 90.0);
    ASSERT_TRUE(passenger);
    EXPECT_EQ(engine->FindTaxiVisitor(350.0f, 450.0f, true).Get(),
              static_cast<CarLogic::IAmbientObject*>(passenger.Get()));
    EXPECT_EQ(engine->GetTaxiPassenger(passenger.Get()).Get(), passenger.Get());
    // Boarding takes the passenger out of the world.
    engine->RemoveObject(passenger.Get());
    EXPECT_TRUE(engine->FindTaxiVisitor(350.0f, 450.0f, true).IsNull());
    EXPECT_TRUE(engine->GetTaxiPassenger(passenger.Get()).IsNull());
}

TEST_F(EngineRun, TheExitQuestionIsDrawnOverTheHeadsUpDisplay)
{
    // Notes how many draw calls the frame had made when the question was drawn.
    struct Renderer : Controller::CTextRenderer {
        explicit Renderer(IDirect3DDevice8* device) : device(device) {}
        void DrawText(int, int, std::uint32_t, const char* text) override
        {
            if (std::string(text).find("Exit?") == 0)
                callsAtQuestion = D3D8::AsDevice(device)->DrawCallCount();
        }
        IDirect3DDevice8* device;
        int callsAtQuestion = -1;
    } renderer(d3d);
    Start();
    engine->SetTextRenderer(&renderer);
    engine->OnKeyDown(Win32::VK_RETURN, 1, 0);
    // Past the fade-in, which rightly covers everything.
    Frames(150);
    engine->OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    Frames(1);
    ASSERT_GE(renderer.callsAtQuestion, 0);
    EXPECT_EQ(D3D8::AsDevice(d3d)->DrawCallCount(), renderer.callsAtQuestion);
}
