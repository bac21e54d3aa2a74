#pragma once
// What the states need of their screens and of the game world, and where they get
// them from. The views and the world implement these through small adapters, so the
// flow can run (and be tested) with any screens behind it.
#include "Engine/Host/GameEvent.h"
#include "LibTavirno/Event.h"
#include "Platform/MFC/String.h"
#include "View/ViewEvents.h"

#include <string>
#include <vector>

struct SDL_Window;
class CDisplayEnumeration;

namespace DX8 {
class CDirect3DDevice;
}
namespace GameData {
class CAmbientCarSpec;
class CAmbientObjectSpecDatas;
class CBikeData;
class CBikeDatas;
class CCourseData;
class CDataLoader;
class CObjectPool;
class COptionData;
class CScenarioData;
class CScenarioDatas;
class CSoundPlayer;
class CUserDatas;
} // namespace GameData
namespace View {
class CDGWindowInterface;
}

namespace Controller {

class CTextRenderer;

// A Direct3D-drawn screen as its state drives it.
class CScreen {
public:
    virtual ~CScreen() = default;
    virtual void Create(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) = 0;
    // One frame, inside the scene.
    virtual void Update() = 0;
    virtual void ReleaseBackground() = 0;
    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;
    virtual View::CDGWindowInterface* GetInputTarget() = 0;
};

template <typename Event>
class CEventScreen : public CScreen {
public:
    virtual void SetListener(Tavirno::CEventListener<Event>* listener) = 0;
};

class CRankingScreen : public CEventScreen<Tavirno::ERankingEvent> {
public:
    virtual CString GetUserName() = 0;
    // Shows the message and returns to name input.
    virtual void ShowMessage(const CString& message) = 0;
    virtual void ShowSending() = 0;
    virtual void ShowRank(int rank) = 0;
};

// The start menu is a dialog beside the hidden main window.
class CStartMenuScreen {
public:
    virtual ~CStartMenuScreen() = default;
    virtual void SetListener(Tavirno::CEventListener<Tavirno::EStartMenuEvent>* listener) = 0;
    // Creates the dialog, centred, and shows it.
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    // The adapter, device and mode chosen in the lists.
    virtual void GetSelection(int* adapter, int* device, int* mode) = 0;
};

// The world of one delivery run, as the game state drives it.
class CGameWorld {
public:
    virtual ~CGameWorld() = default;
    virtual View::CDGWindowInterface* GetWindowInterface() = 0;
    virtual void SetSoundPlayer(GameData::CSoundPlayer* player) = 0;
    virtual void SetDriver(bool on) = 0;
    virtual void SetDirection(bool on) = 0;
    virtual void SetShowFrameRate(bool on) = 0;
    virtual void SetScenarioList(GameData::CScenarioDatas* scenarios) = 0;
    virtual void SetCurrentScenario(int index) = 0;
    virtual void SetBikeData(GameData::CBikeData* bike) = 0;
    virtual void SetScenarioRecords(GameData::CCourseData* course, GameData::CAmbientObjectSpecDatas* objectSpecs) = 0;
    virtual void SetAmbientCarSpec(GameData::CAmbientCarSpec* spec) = 0;
    virtual void SetOptionData(GameData::COptionData* options) = 0;
    virtual void SetTextRenderer(CTextRenderer* renderer) = 0;
    // Builds the heads-up display, input, recorder and course.
    virtual void CreateHud(SDL_Window* window, DX8::CDirect3DDevice* device) = 0;
    virtual void SetListener(Tavirno::CEventListener<Tavirno::EGameEvent>* listener) = 0;
    virtual void SetFrameRate(int framesPerSecond) = 0;
    virtual void Advance(double clock) = 0;
    virtual void StopRecorder() = 0;
    virtual void InvalidateDeviceObjects() = 0;
    virtual void RestoreDeviceObjects() = 0;
    virtual int GetResultCode() = 0;
    // Milliseconds.
    virtual int GetRunTime() = 0;
    virtual int GetDurability() = 0;
};

class CScreenFactory {
public:
    virtual ~CScreenFactory() = default;
    virtual CStartMenuScreen* CreateStartMenu(const std::string& notice, CDisplayEnumeration* displays) = 0;
    virtual CEventScreen<Tavirno::EOrderEvent>* CreateOrder(GameData::CScenarioDatas* scenarios,
                                                            GameData::CScenarioData* current,
                                                            GameData::CSoundPlayer* sound) = 0;
    virtual CEventScreen<Tavirno::EConfigEvent>* CreateConfig(GameData::COptionData* options,
                                                              GameData::CSoundPlayer* sound) = 0;
    virtual CEventScreen<Tavirno::EResultsEvent>* CreateResults(GameData::CUserDatas* userDatas,
                                                                GameData::CScenarioDatas* scenarios,
                                                                GameData::CSoundPlayer* sound) = 0;
    virtual CEventScreen<Tavirno::CBikeSelectEvent>* CreateBikeSelect(GameData::CBikeDatas* bikes,
                                                                      const std::vector<int>& crashedBikes,
                                                                      GameData::CScenarioData* scenario,
                                                                      GameData::CSoundPlayer* sound) = 0;
    virtual CEventScreen<Tavirno::EDeliveryResultEvent>* CreateDeliveryResult(int resultCode,
                                                                              GameData::CScenarioDatas* scenarios,
                                                                              GameData::CScenarioData* current,
                                                                              GameData::CSoundPlayer* sound) = 0;
    virtual CRankingScreen* CreateRanking(GameData::CBikeData* bike, GameData::CScenarioData* scenario,
                                          int deliveryTime, GameData::CSoundPlayer* sound) = 0;
    virtual CEventScreen<Tavirno::EEndEvent>* CreateEnd(GameData::CSoundPlayer* sound,
                                                        GameData::CScenarioDatas* scenarios,
                                                        GameData::CUserDatas* userDatas, const std::string& credits) = 0;
    // Null when no world can be made.
    virtual CGameWorld* CreateWorld(GameData::CDataLoader* loader, GameData::CObjectPool* pool) = 0;
};

} // namespace Controller
