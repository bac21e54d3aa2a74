/*
 * Implements the game flow. The start menu leads to orders; orders lead to bike select, settings,
 * records or exit; bike select leads to the game run. After a run, the delivery result leads to
 * the ranking or straight to the next game, and from there to orders again or to the ending. Each
 * move is a ChangeState call with a newly made state, issued from the screen's event in OnEvent.
 * When the ini's GameOnly value is set, the menu-like states raise their accepting event
 * themselves from Begin or Update, so the flow runs without any input.
 */
#include "Controller/States.h"

#include "Controller/GameState.h"
#include "Controller/RankingState.h"
#include "GameData/DataLoader.h"
#include "LibTavirno/IniFile.h"
#include "LibTavirno/TextHelpers.h"
#include "Platform/Win32/Shell.h"
#include "Platform/Win32/User.h"
#include "WaveData/SoundPlayer.h"

namespace Controller {

namespace {
// Any non-zero ini value counts as on.
bool GameOnly() { return Tavirno::CIniFile::GetInstance().GameOnly != 0; }

const char* const MakerSite = "http://www.example.com/pavek/";
const char* const SponsorSite = "http://www.example.org/";

// A desktop without a handler for web pages opens nothing: the player is told the address.
void OpenSite(CController* controller, const char* site)
{
    // ShellExecute reports failure with a value of 32 or less; only then is the player shown the
    // message.
    if (Win32::ShellExecute(controller->GetHWnd(), "open", site, "", "", Win32::SW_SHOWNORMAL) <= 32)
        Win32::MessageBox(FormatStdString("ページを開けませんでした。ブラウザで %s を開いてください", site), "Pavek");
}
} // namespace

// The start menu runs with the main window hidden: no device exists while it shows.
void CStartMenuState::Begin()
{
    m_controller->HideMainWindow();
    // The view is owned by m_view; End destroys the dialog before freeing it.
    m_view.reset(m_controller->GetScreenFactory()->CreateStartMenu(m_controller->GetDataLoader()->GetNoticeText(),
                                                                    m_controller->GetDisplayEnumeration()));
    // The listener is set before the possible automatic start below, which calls OnEvent directly.
    m_view->SetListener(this);
    m_view->Show();
    Tavirno::NoteProgress("screen start-menu");
    // Skipping still creates and shows the menu, and then starts with whatever the lists hold as
    // selected.
    if (m_skipMenu || GameOnly())
        OnEvent(Tavirno::StartMenuStart);
}

void CStartMenuState::End()
{
    m_view->Destroy();
    m_view.reset();
}

void CStartMenuState::OnEvent(Tavirno::EStartMenuEvent event)
{
    switch (event) {
    case Tavirno::StartMenuStart: {
        // Starting values before the view fills in the chosen adapter, device and mode.
        int adapter = 0, device = -1, mode = -1;
        m_view->GetSelection(&adapter, &device, &mode);
        m_controller->SetDeviceSelection(adapter, device, mode);
        m_controller->ChangeState(new COrderState(m_controller));
        break;
    }
    case Tavirno::StartMenuExit:
        m_controller->ChangeState(new CExitAppState(m_controller));
        break;
    // The pages open in the desktop's browser; the menu stays.
    case Tavirno::StartMenuOpenSite1: OpenSite(m_controller, MakerSite); break;
    case Tavirno::StartMenuOpenSite2: OpenSite(m_controller, SponsorSite); break;
    default: break;
    }
}

void COrderState::Begin()
{
    // Every order cleared, or every bike but the first crashed: the player starts over.
    if (m_controller->IsLastScenario())
        m_controller->ResetUserData();
    // The reset happens when the crashed list is as long as the bike list: with 3 bikes and 3
    // crashed entries, the user data is reset.
    if (static_cast<int>(m_controller->GetUserDatas()->CrashedBikes.size()) == m_controller->GetBikeDatas()->GetSize())
        m_controller->ResetUserData();
    // Both resets come before the screen is built, so the order screen shows the fresh data.
    ShowWindowForScreen();
    ShowScreen(Screens().CreateOrder(m_controller->GetScenarioDatas(), m_controller->GetCurrentScenario(),
                                     m_controller->GetSoundPlayer()));
    Tavirno::NoteProgress("screen order");
}

void COrderState::Update(double clock)
{
    // In GameOnly mode the order is accepted on the first frame, before the screen is drawn.
    if (GameOnly())
        OnEvent(Tavirno::OrderAccept);
    CStateBase::Update(clock);
}

void COrderState::OnEvent(Tavirno::EOrderEvent event)
{
    switch (event) {
    case Tavirno::OrderAccept: m_controller->ChangeState(new CBikeSelectState(m_controller)); break;
    case Tavirno::OrderQuit: m_controller->ChangeState(new CExitAppState(m_controller)); break;
    case Tavirno::OrderResults: m_controller->ChangeState(new CResultsState(m_controller)); break;
    case Tavirno::OrderConfig: m_controller->ChangeState(new CConfigState(m_controller)); break;
    default: break;
    }
}

// The window mode is kept as it was before the settings screen can change it, so End can tell
// whether it changed.
CConfigState::CConfigState(CController* controller)
    : CStateBase(controller, WantsFrames | Direct3D), m_windowMode(controller->GetOptionData()->WindowMode)
{
}

void CConfigState::Begin()
{
    ShowWindowForScreen();
    ShowScreen(Screens().CreateConfig(m_controller->GetOptionData(), m_controller->GetSoundPlayer()));
    Tavirno::NoteProgress("screen settings");
}

void CConfigState::End()
{
    // The base End releases the screen first; the window is then hidden and shown again. Cancel
    // leaves m_okPressed false, so an edited but unsaved mode changes nothing.
    CStateBase::End();
    // A new window mode takes effect with a new device.
    if (m_okPressed && m_controller->GetOptionData()->WindowMode != m_windowMode) {
        m_controller->HideMainWindow();
        m_controller->ShowMainWindow();
    }
}

void CConfigState::OnEvent(Tavirno::EConfigEvent event)
{
    switch (event) {
    case Tavirno::ConfigOk: {
        GameData::COptionData* options = m_controller->GetOptionData();
        // The options are saved, applied to the sound player and, on a reset request, the user
        // data is cleared, all before leaving the screen.
        m_controller->SaveOptionData(options);
        m_controller->GetSoundPlayer()->ApplyOption(*options);
        if (options->ResetRequest)
            m_controller->ResetUserData();
        // Set before ChangeState, so the flag is in place whenever End reads it.
        m_okPressed = true;
        m_controller->ChangeState(new COrderState(m_controller));
        break;
    }
    // Cancel neither saves nor applies anything.
    case Tavirno::ConfigCancel: m_controller->ChangeState(new COrderState(m_controller)); break;
    default: break;
    }
}

void CResultsState::Begin()
{
    ShowWindowForScreen();
    ShowScreen(Screens().CreateResults(m_controller->GetUserDatas(), m_controller->GetScenarioDatas(),
                                       m_controller->GetSoundPlayer()));
    Tavirno::NoteProgress("screen records");
}

void CResultsState::OnEvent(Tavirno::EResultsEvent event)
{
    // Any other event is ignored and the records screen stays.
    if (event == Tavirno::ResultsBack)
        m_controller->ChangeState(new COrderState(m_controller));
}

void CBikeSelectState::Begin()
{
    ShowWindowForScreen();
    // The crashed list is passed so the screen can tell which bikes are still available.
    ShowScreen(Screens().CreateBikeSelect(m_controller->GetBikeDatas(), m_controller->GetUserDatas()->CrashedBikes,
                                          m_controller->GetCurrentScenario(), m_controller->GetSoundPlayer()));
    Tavirno::NoteProgress("screen bike-select");
}

void CBikeSelectState::Update(double clock)
{
    // GameOnly mode always selects the bike at index 0.
    if (GameOnly())
        OnEvent(Tavirno::CBikeSelectEvent{Tavirno::CBikeSelectEvent::Select, 0});
    CStateBase::Update(clock);
}

void CBikeSelectState::OnEvent(Tavirno::CBikeSelectEvent event)
{
    switch (event.Code) {
    case Tavirno::CBikeSelectEvent::Select:
        // The bike is stored before the game state is made, so the run uses the choice.
        m_controller->SetSelectedBike(event.BikeIndex);
        m_controller->ChangeState(new CGameState(m_controller));
        break;
    case Tavirno::CBikeSelectEvent::Back: m_controller->ChangeState(new COrderState(m_controller)); break;
    default: break;
    }
}

void CDeliveryResultState::Begin()
{
    ShowWindowForScreen();
    ShowScreen(Screens().CreateDeliveryResult(m_controller->GetDeliveryResultCode(), m_controller->GetScenarioDatas(),
                                              m_controller->GetCurrentScenario(), m_controller->GetSoundPlayer()));
    Tavirno::NoteProgress("screen delivery-result");
}

void CDeliveryResultState::Update(double clock)
{
    if (GameOnly())
        OnEvent(Tavirno::DeliveryResultOk);
    CStateBase::Update(clock);
}

void CDeliveryResultState::OnEvent(Tavirno::EDeliveryResultEvent event)
{
    // Only OK moves on; other events leave the result screen up.
    if (event != Tavirno::DeliveryResultOk)
        return;
    // The ranking is offered only for a delivered run with the Ranking option on. Its Close event
    // also leads to CNextGameState, so both paths meet there.
    if (m_controller->IsDelivered() && m_controller->GetOptionData()->Ranking)
        m_controller->ChangeState(new CRankingState(m_controller));
    else
        m_controller->ChangeState(new CNextGameState(m_controller));
}

void CNextGameState::Begin()
{
    // Every path out of a delivery result reaches here, so this is where the run's result is
    // recorded.
    m_controller->CommitDeliveryResult();
    // Begin changes state at once, so this state never runs a frame.
    if (m_controller->IsLastScenario())
        m_controller->ChangeState(new CEndState(m_controller));
    else
        m_controller->ChangeState(new COrderState(m_controller));
}

void CEndState::Begin()
{
    ShowWindowForScreen();
    ShowScreen(Screens().CreateEnd(m_controller->GetSoundPlayer(), m_controller->GetScenarioDatas(),
                                   m_controller->GetUserDatas(), m_controller->GetDataLoader()->LoadCreditText()));
    // The ending music starts once the screen exists; End stops it.
    m_controller->GetSoundPlayer()->PlayBgm(CString(m_controller->GetScenarioDatas()->EndingBgm.c_str()));
    Tavirno::NoteProgress("screen ending");
}

void CEndState::End()
{
    // The listener is cleared and the music stopped before the base End, which clears the listener
    // again and releases the screen.
    m_controller->ClearInputListener();
    m_controller->GetSoundPlayer()->StopBgm();
    CStateBase::End();
}

void CEndState::Update(double clock)
{
    if (GameOnly())
        OnEvent(Tavirno::EndOk);
    CStateBase::Update(clock);
}

void CEndState::OnEvent(Tavirno::EEndEvent event)
{
    // Back to orders: COrderState::Begin resets the user data once the last scenario is reached,
    // so a new game starts.
    if (event == Tavirno::EndOk)
        m_controller->ChangeState(new COrderState(m_controller));
}

} // namespace Controller
