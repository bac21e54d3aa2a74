/*
 * Runs the online ranking screen. Begin builds the screen from the controller's chosen bike,
 * scenario and delivery time. The screen's Send event builds a record and starts an upload through
 * a client made by m_makeCommunicator, which reports back through OnRank, OnHttpError,
 * OnServerError or OnFailure. m_status guards the flow: Idle allows a send, Sending marks an
 * upload in flight, and Done follows a rank. Every error returns to Idle so the player can send
 * again. Close aborts an upload in flight and moves on to CNextGameState.
 */
#include "Controller/RankingState.h"

#include "Communication/DigestList.h"
#include "Communication/RankingDefaults.h"
#include "Controller/States.h"
#include "GameData/BikeData.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/IniFile.h"
#include "LibTavirno/TextHelpers.h"

namespace Controller {

// Ini values replace the built-in host and directory only when they are non-empty.
CRankingState::CRankingState(CController* controller)
    : CStateBase(controller, WantsFrames | Direct3D), m_host(DefaultRankingHost), m_directory(DefaultRankingDirectory)
{
    const Tavirno::CIniFile& ini = Tavirno::CIniFile::GetInstance();
    if (!ini.RankingHost.empty())
        m_host = ini.RankingHost;
    if (!ini.RankingCGIDir.empty())
        m_directory = ini.RankingCGIDir;
}

void CRankingState::Begin()
{
    ShowWindowForScreen();
    ShowScreen(Screens().CreateRanking(m_controller->GetSelectedBikeData(), m_controller->GetCurrentScenario(),
                                       m_controller->GetDeliveryTime(), m_controller->GetSoundPlayer()));
    Tavirno::NoteProgress("screen ranking");
}

void CRankingState::OnEvent(Tavirno::ERankingEvent event)
{
    switch (event) {
    case Tavirno::RankingSend: Send(); break;
    case Tavirno::RankingClose:
        if (m_status == Sending)
            m_communicator->Abort();
        m_controller->ChangeState(new CNextGameState(m_controller));
        break;
    default: break;
    }
}

void CRankingState::Send()
{
    // One upload at a time: Send is ignored while Sending, and also after Done, so a ranked time
    // is never sent twice.
    if (m_status != Idle)
        return;
    CString userName = m_view->GetUserName();
    // An empty name stops here with the status still Idle, so the player can type a name and send
    // again.
    if (userName.IsEmpty()) {
        m_view->ShowMessage("ユーザ名を入力してください");
        return;
    }
    CRankingRecord record;
    record.course = m_controller->GetCurrentScenario()->ScenarioNumber;
    record.bike = m_controller->GetSelectedBikeData()->BikeNumber;
    record.time = m_controller->GetDeliveryTime();
    record.userName = userName;
    // The controller keeps the list; the upload only borrows it.
    record.digestList = CSharedPtr<CDigestList>(m_controller->GetDigestList(), false);
    m_communicator = CSharedPtr<Communication::ICommunicator>();
    m_communicator = m_makeCommunicator();
    // The client may fail inside Start: its report must come after "sending", not under it.
    m_view->ShowSending();
    m_status = Sending;
    m_communicator->Start(CString(m_host), CString(m_directory), record, this);
}

void CRankingState::OnRank(int rank)
{
    m_view->ShowRank(rank);
    m_status = Done;
}

void CRankingState::OnHttpError(int status)
{
    // Status 0: no reply at all. That is a failed connection, not an HTTP error.
    if (status == 0) {
        OnFailure(CannotConnect);
        return;
    }
    // Other statuses are shown with their number; a reply of 404, for example, shows the text with
    // "(404)".
    ShowError(FormatString("HTTPエラーが発生しました(%d)", status));
}

void CRankingState::OnServerError(int code, const CString&)
{
    ShowError(FormatString("%s(%d)", ServerErrorText(code), code));
}

void CRankingState::OnFailure(long code)
{
    // The code is printed as eight hex digits of its unsigned value, so negative system codes read
    // as 8xxxxxxx.
    ShowError(FormatString("通信エラーが発生しました(%08X)", static_cast<unsigned>(code)));
}

void CRankingState::ShowError(const CString& message)
{
    m_view->ShowMessage(message);
    // Going back to Idle is what lets the next Send event start a new upload after a failure.
    m_status = Idle;
}

const char* CRankingState::ServerErrorText(int code)
{
    switch (code) {
    case 1: return "応答形式が不正です";
    case 2: return "内部エラーが発生しました";
    case 3: return "要求形式が不正です";
    case 4: return "不正なセッションIDです";
    case 5: return "不正なコース番号です";
    case 6: return "この構成では送信できません";
    // An unknown code gives empty text, so OnServerError shows only the number; code 7 shows
    // "(7)".
    default: return "";
    }
}

} // namespace Controller
