#include "Controller/BlankScreens.h"

#include "View/DGWindowInterface.h"

namespace Controller {

namespace {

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

template <typename Base>
class CBlankScreen : public Base {
public:
    void Create(DX8::CDirect3DDevice*, GameData::CObjectPool*) override {}
    void Update() override {}
    void ReleaseBackground() override {}
    void OnLostDevice() override {}
    void OnResetDevice() override {}
    View::CDGWindowInterface* GetInputTarget() override { return &m_input; }

private:
    CBlankInput m_input;
};

template <typename Event>
class CBlankEventScreen : public CBlankScreen<CEventScreen<Event>> {
public:
    void SetListener(Tavirno::CEventListener<Event>*) override {}
};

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
        if (m_listener)
            m_listener->OnEvent(Tavirno::StartMenuStart);
    }
    void Destroy() override {}
    void GetSelection(int* adapter, int* device, int* mode) override
    {
        *adapter = 0;
        *device = -1;
        *mode = -1;
    }

private:
    Tavirno::CEventListener<Tavirno::EStartMenuEvent>* m_listener = nullptr;
};

class CBlankScreens : public CScreenFactory {
public:
    CStartMenuScreen* CreateStartMenu(const std::string&, CDisplayEnumeration*) override
    {
        return new CBlankStartMenu;
    }
    CEventScreen<Tavirno::EOrderEvent>* CreateOrder(GameData::CScenarioDatas*, GameData::CScenarioData*,
                                                    GameData::CSoundPlayer*) override
    {
        return new CBlankEventScreen<Tavirno::EOrderEvent>;
    }
    CEventScreen<Tavirno::EConfigEvent>* CreateConfig(GameData::COptionData*, GameData::CSoundPlayer*) override
    {
        return new CBlankEventScreen<Tavirno::EConfigEvent>;
    }
    CEventScreen<Tavirno::EResultsEvent>* CreateResults(GameData::CUserDatas*, GameData::CScenarioDatas*,
                                                        GameData::CSoundPlayer*) override
    {
        return new CBlankEventScreen<Tavirno::EResultsEvent>;
    }
    CEventScreen<Tavirno::CBikeSelectEvent>* CreateBikeSelect(GameData::CBikeDatas*, const std::vector<int>&,
                                                              GameData::CScenarioData*,
                                                              GameData::CSoundPlayer*) override
    {
        return new CBlankEventScreen<Tavirno::CBikeSelectEvent>;
    }
    CEventScreen<Tavirno::EDeliveryResultEvent>* CreateDeliveryResult(int, GameData::CScenarioDatas*, GameData::CScenarioData*,
                                                                      GameData::CSoundPlayer*) override
    {
        return new CBlankEventScreen<Tavirno::EDeliveryResultEvent>;
    }
    CRankingScreen* CreateRanking(GameData::CBikeData*, GameData::CScenarioData*, int,
                                  GameData::CSoundPlayer*) override
    {
        return new CBlankRankingScreen;
    }
    CEventScreen<Tavirno::EEndEvent>* CreateEnd(GameData::CSoundPlayer*, GameData::CScenarioDatas*,
                                                GameData::CUserDatas*, const std::string&) override
    {
        return new CBlankEventScreen<Tavirno::EEndEvent>;
    }
    CGameWorld* CreateWorld(GameData::CDataLoader*, GameData::CObjectPool*) override { return nullptr; }
};

} // namespace

std::unique_ptr<CScreenFactory> CreateBlankScreens() { return std::make_unique<CBlankScreens>(); }

} // namespace Controller
