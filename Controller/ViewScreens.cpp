/*
 * Builds each game screen by constructing its view from the given data and wrapping it in an
 * adapter that owns the view and forwards the screen interface's calls to it. Most screens use the
 * generic CViewScreen wrapper. The start menu and ranking screens need calls that wrapper lacks,
 * so they get their own adapters here. The factory methods construct the objects but never call
 * the screen's Create or Show; the state calls those later.
 */
#include "Controller/ViewScreens.h"

#include "Controller/ViewScreen.h"
#include "Platform/MFC/Exception.h"
#include "View/BikeSelectView.h"
#include "View/ConfigView.h"
#include "View/DeliveryResultView.h"
#include "View/OrderView.h"
#include "View/EndView.h"
#include "View/RankingView.h"
#include "View/ResultsView.h"
#include "View/StartMenuView.h"

namespace Controller {

namespace {

// Start-menu adapter written by hand rather than through CViewScreen: the start menu is shown and
// destroyed as a window and reports the chosen display settings, instead of being created on a
// device and updated each frame.
class CStartMenuViewScreen : public CStartMenuScreen {
public:
    explicit CStartMenuViewScreen(View::CStartMenuView* view) : m_view(view) {}
    void SetListener(Tavirno::CEventListener<Tavirno::EStartMenuEvent>* listener) override
    {
        m_view->SetListener(listener);
    }
    // The window is created first; a failed Create throws an MFC resource exception allocated with
    // new, in the MFC manner, so a window that was never made is never shown.
    void Show() override
    {
        if (!m_view->Create())
            throw new CResourceException;
        m_view->ShowWindow(true);
        m_view->UpdateWindow();
    }
    void Destroy() override { m_view->DestroyWindow(); }
    // The three out-pointers must be non-null; each index is read from the view as it stands at
    // the time of the call.
    void GetSelection(int* adapter, int* device, int* mode) override
    {
        *adapter = m_view->GetAdapterIndex();
        *device = m_view->GetDeviceIndex();
        *mode = m_view->GetModeIndex();
    }

private:
    std::unique_ptr<View::CStartMenuView> m_view;
};

// Ranking adapter: it inherits the generic forwarding and adds the name-entry and status-display
// calls that CRankingScreen requires.
class CRankingViewScreen : public CViewScreen<View::CRankingView, Tavirno::ERankingEvent, CRankingScreen> {
public:
    using CViewScreen::CViewScreen;
    // Builds a new CString from whatever the view returns, so the caller holds its own copy.
    CString GetUserName() override { return CString(m_view->GetUserName()); }
    // Sets the message, then puts the view in its input display, so every message leaves the view
    // ready for input.
    void ShowMessage(const CString& message) override
    {
        m_view->SetMessage(message.GetString());
        m_view->SetInputDisplay();
    }
    void ShowSending() override { m_view->SetSendingDisplay(); }
    void ShowRank(int rank) override { m_view->SetRankDisplay(rank); }
};

} // namespace

// Each factory hands the new view to its adapter, whose unique_ptr deletes the view when the
// screen is deleted; the caller receives only the screen.
CStartMenuScreen* CViewScreens::CreateStartMenu(const std::string& notice, CDisplayEnumeration* displays)
{
    return new CStartMenuViewScreen(new View::CStartMenuView(notice, displays));
}

CEventScreen<Tavirno::EOrderEvent>* CViewScreens::CreateOrder(GameData::CScenarioDatas* scenarios,
                                                              GameData::CScenarioData* current,
                                                              GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::COrderView, Tavirno::EOrderEvent>(new View::COrderView(scenarios, current, sound));
}

CEventScreen<Tavirno::EConfigEvent>* CViewScreens::CreateConfig(GameData::COptionData* options,
                                                                GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::CConfigView, Tavirno::EConfigEvent>(new View::CConfigView(options, sound));
}

CEventScreen<Tavirno::EResultsEvent>* CViewScreens::CreateResults(GameData::CUserDatas* userDatas,
                                                                  GameData::CScenarioDatas* scenarios,
                                                                  GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::CResultsView, Tavirno::EResultsEvent>(
        new View::CResultsView(userDatas, scenarios, sound));
}

CEventScreen<Tavirno::EDeliveryResultEvent>* CViewScreens::CreateDeliveryResult(int resultCode,
                                                                                GameData::CScenarioDatas* scenarios,
                                                                                GameData::CScenarioData* current,
                                                                                GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::CDeliveryResultView, Tavirno::EDeliveryResultEvent>(
        new View::CDeliveryResultView(resultCode, scenarios, current, sound));
}

CEventScreen<Tavirno::CBikeSelectEvent>* CViewScreens::CreateBikeSelect(GameData::CBikeDatas* bikes,
                                                                        const std::vector<int>& crashedBikes,
                                                                        GameData::CScenarioData* scenario,
                                                                        GameData::CSoundPlayer* sound)
{
    return new CViewScreen<View::CBikeSelectView, Tavirno::CBikeSelectEvent>(
        new View::CBikeSelectView(bikes, crashedBikes, scenario, sound));
}

// Uses the ranking adapter, because the result must offer CRankingScreen's extra methods on top of
// the generic forwarding.
CRankingScreen* CViewScreens::CreateRanking(GameData::CBikeData* bike, GameData::CScenarioData* scenario,
                                            int deliveryTime, GameData::CSoundPlayer* sound)
{
    return new CRankingViewScreen(new View::CRankingView(bike, scenario, deliveryTime, sound));
}

CEventScreen<Tavirno::EEndEvent>* CViewScreens::CreateEnd(GameData::CSoundPlayer* sound,
                                                          GameData::CScenarioDatas* scenarios,
                                                          GameData::CUserDatas* userDatas, const std::string& credits)
{
    return new CViewScreen<View::CEndView, Tavirno::EEndEvent>(new View::CEndView(sound, scenarios, userDatas, credits));
}

} // namespace Controller
