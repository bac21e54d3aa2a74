/*
 * Supplies do-nothing screens to the flow: each factory method returns a new object that the
 * caller takes over, built from one template whose device hooks are empty and whose input target
 * ignores every mouse and key call. The event screens and the ranking screen discard the listener
 * they are given, so they never raise an event and the flow waits on them. The start menu alone
 * keeps its listener and raises the start event from within Show. CreateWorld gives null, so no
 * game world exists with these screens.
 */
#include "Controller/BlankScreens.h"

#include "View/DGWindowInterface.h"

namespace Controller {

namespace {

// Handed out as every blank screen's input target, so input reaches a real object that drops it.
class CBlankInput : public View::CDGWindowInterface {
public:
    void OnLButtonDown(int, int) override {}
    void OnLButtonUp(int, int) override {}
    void OnMouseMove(int, int) override {}
    void OnRButtonDown(int, int) override {}
    void OnRButtonUp(int, int) override {}
    void OnKeyDown(unsigned, unsigned, unsigned) override {}
    void OnChar(unsigned, unsigned, unsigned) override {}
};

// Base is the screen interface being stood in for; with nothing created, a lost or reset device
// has nothing to release or restore.
template <typename Base>
class CBlankScreen : public Base {
public:
    void Create(DX8::CDirect3DDevice*, GameData::CObjectPool*) override {}
    void Update() override {}
    void ReleaseBackground() override {}
    void OnLostDevice() override {}
    void OnResetDevice() override {}
    // The target is a member, valid for as long as the screen lives.
    View::CDGWindowInterface* GetInputTarget() override { return &m_input; }

private:
    CBlankInput m_input;
};

// The listener is dropped, so no event of this type ever comes from the screen.
template <typename Event>
class CBlankEventScreen : public CBlankScreen<CEventScreen<Event>> {
public:
    void SetListener(Tavirno::CEventListener<Event>*) override {}
};

// The user name is always empty, and sending, messages and ranks show nothing.
class CBlankRankingScreen : public CBlankScreen<CRankingScreen> {
public:
    void SetListener(Tavirno::CEventListener<Tavirno::ERankingEvent>*) override {}
    CString GetUserName() override { return CString(); }
    void ShowMessage(const CString&) override {}
    void ShowSending() override {}
    void ShowRank(int) override {}
};

// With no dialog to choose from, the start is pressed at once on the defaults.
class CBlankStartMenu : public CStartMenuScreen {
public:
    void SetListener(Tavirno::CEventListener<Tavirno::EStartMenuEvent>* listener) override { m_listener = listener; }
    void Show() override
    {
        // The event is raised synchronously inside Show, and only if SetListener came first;
        // otherwise Show does nothing.
        if (m_listener)
            m_listener->OnEvent(Tavirno::StartMenuStart);
    }
    void Destroy() override {}
    // Adapter 0 with -1 for device and mode; the device setup treats a negative device or mode
    // index as the adapter's current device or the device's current mode.
    void GetSelection(int* adapter, int* device, int* mode) override
    {
        *adapter = 0;
        *device = -1;
        *mode = -1;
    }

private:
    Tavirno::CEventListener<Tavirno::EStartMenuEvent>* m_listener = nullptr;
};

} // namespace

CStartMenuScreen* CBlankScreens::CreateStartMenu(const std::string&, CDisplayEnumeration*)
{
    // Every factory method ignores its arguments.
    return new CBlankStartMenu;
}

CEventScreen<Tavirno::EOrderEvent>* CBlankScreens::CreateOrder(GameData::CScenarioDatas*, GameData::CScenarioData*,
                                                               GameData::CSoundPlayer*)
{
    return new CBlankEventScreen<Tavirno::EOrderEvent>;
}

CEventScreen<Tavirno::EConfigEvent>* CBlankScreens::CreateConfig(GameData::COptionData*, GameData::CSoundPlayer*)
{
    return new CBlankEventScreen<Tavirno::EConfigEvent>;
}

CEventScreen<Tavirno::EResultsEvent>* CBlankScreens::CreateResults(GameData::CUserDatas*, GameData::CScenarioDatas*,
                                                                   GameData::CSoundPlayer*)
{
    return new CBlankEventScreen<Tavirno::EResultsEvent>;
}

CEventScreen<Tavirno::CBikeSelectEvent>* CBlankScreens::CreateBikeSelect(GameData::CBikeDatas*, const std::vector<int>&,
                                                                         GameData::CScenarioData*,
                                                                         GameData::CSoundPlayer*)
{
    return new CBlankEventScreen<Tavirno::CBikeSelectEvent>;
}

CEventScreen<Tavirno::EDeliveryResultEvent>* CBlankScreens::CreateDeliveryResult(int, GameData::CScenarioDatas*,
                                                                                 GameData::CScenarioData*,
                                                                                 GameData::CSoundPlayer*)
{
    return new CBlankEventScreen<Tavirno::EDeliveryResultEvent>;
}

CRankingScreen* CBlankScreens::CreateRanking(GameData::CBikeData*, GameData::CScenarioData*, int,
                                             GameData::CSoundPlayer*)
{
    return new CBlankRankingScreen;
}

CEventScreen<Tavirno::EEndEvent>* CBlankScreens::CreateEnd(GameData::CSoundPlayer*, GameData::CScenarioDatas*,
                                                           GameData::CUserDatas*, const std::string&)
{
    return new CBlankEventScreen<Tavirno::EEndEvent>;
}

// The caller must cope with a null world.
CGameWorld* CBlankScreens::CreateWorld(GameData::CDataLoader*, GameData::CObjectPool*) { return nullptr; }

} // namespace Controller
