/*
 * Drives one run of a scenario. Begin shows a loading picture, asks the screen factory for a
 * world, and hands it the controller's data, device and settings, with this state as its event
 * listener. Update advances the world each frame, and device loss and reset are passed on to it. A
 * goal or failure event saves the run's result in the controller and moves on to the result
 * screen, while an exit goes back to the order sheet. End stops the music and the recorder and
 * deletes the world.
 */
#include "Controller/GameState.h"

#include "Controller/States.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/Sprite.h"
#include "GameData/DataLoader.h"
#include "WaveData/SoundPlayer.h"

namespace Controller {

void CGameState::Begin()
{
    m_controller->ShowMainWindow();
    m_controller->SetCursor(0);
    // Up before anything of the world is made: all of that is waiting time.
    ShowLoadingPicture();
    // The world gets the controller's data loader and object pool. Everything the run needs is set
    // on it afterwards.
    m_world.reset(m_controller->GetScreenFactory()->CreateWorld(m_controller->GetDataLoader(),
                                                                m_controller->GetObjectPool()));
    if (!m_world) {
        // No world to ride in: back to the order sheet without touching the save data.
        m_controller->ChangeState(new COrderState(m_controller));
        return;
    }
    m_controller->SetInputListener(m_world->GetWindowInterface());
    // Two flags switch features off and one switches display on. For example, only
    // DisableDriverFlag set gives driver off, direction on, and no frame rate.
    int debugFlags = m_controller->GetDebugFlags();
    GameData::CScenarioData* scenario = m_controller->GetCurrentScenario();
    m_world->SetSoundPlayer(m_controller->GetSoundPlayer());
    m_world->SetDriver((debugFlags & CController::DisableDriverFlag) == 0);
    m_world->SetDirection((debugFlags & CController::DisableDirectionFlag) == 0);
    m_world->SetShowFrameRate((debugFlags & CController::ShowFpsFlag) != 0);
    m_world->SetScenarioList(m_controller->GetScenarioDatas());
    // This follows SetScenarioList, because the world looks the index up in the list it was given.
    m_world->SetCurrentScenario(m_controller->GetCurrentScenarioIndex());
    m_world->SetBikeData(m_controller->GetSelectedBikeData());
    m_world->SetScenarioRecords(scenario->Course.get(), m_controller->GetAmbientObjectSpecDatas());
    m_world->SetAmbientCarSpec(m_controller->GetAmbientCarSpec());
    m_world->SetOptionData(m_controller->GetOptionData());
    m_world->SetTextRenderer(m_controller->GetTextRenderer());
    m_world->CreateHud(m_controller->GetHWnd(), m_controller->GetDevice());
    // The listener is set last, after the HUD exists, so events only arrive into a fully set-up
    // world.
    m_world->SetListener(this);
    m_controller->SetCursor(0);
    // The music is the current scenario's own.
    m_controller->GetSoundPlayer()->PlayBgm(CString(scenario->Bgm));
    Tavirno::NoteProgress("screen game");
}

// Building the course takes a while: a picture stays on screen meanwhile.
void CGameState::ShowLoadingPicture()
{
    DX8::CDirect3DDevice* device = m_controller->GetDevice();
    // The sprite is loaded for this one picture and freed when the method returns. If loading
    // fails, the screen is only cleared.
    std::unique_ptr<DX8::CSprite> loading(device->CreateSpriteFromFile("Bitmap/Engine/Loading.bmp", 0));
    IDirect3DDevice8* d3d = device->GetD3DDevice();
    device->BeginScene();
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (loading)
        loading->Draw(0, 0);
    d3d->EndScene();
    // Presenting at once shows the picture before the slow set-up below, rather than at the next
    // frame.
    d3d->Present(nullptr, nullptr, nullptr, nullptr);
}

void CGameState::End()
{
    m_controller->ClearInputListener();
    m_controller->GetSoundPlayer()->StopBgm();
    // m_world is null when Begin returned early without a world.
    if (m_world)
        m_world->StopRecorder();
    m_world.reset();
}

void CGameState::Update(double clock)
{
    if (!m_world)
        return;
    // The controller's frame rate is passed on every frame before the world advances.
    m_world->SetFrameRate(m_controller->GetFrameRate());
    m_world->Advance(clock);
}

void CGameState::OnLostDevice()
{
    if (m_world)
        m_world->InvalidateDeviceObjects();
}

void CGameState::OnResetDevice(IDirect3DDevice8*)
{
    if (m_world)
        m_world->RestoreDeviceObjects();
}

void CGameState::OnEvent(Tavirno::EGameEvent event)
{
    switch (event) {
    case Tavirno::GameGoal:
    case Tavirno::GameFailed:
        // Goal and failure both take the result code, time and durability from the world.
        // CommitDeliveryResult later decides by the code what the save data gets.
        m_controller->SetDeliveryResult(m_world->GetResultCode(), m_world->GetRunTime(), m_world->GetDurability());
        m_controller->ChangeState(new CDeliveryResultState(m_controller));
        break;
    // Exiting records no result, so the controller keeps whatever result it already held.
    case Tavirno::GameExit: m_controller->ChangeState(new COrderState(m_controller)); break;
    default: break;
    }
}

} // namespace Controller
