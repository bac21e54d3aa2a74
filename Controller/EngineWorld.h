#pragma once
// The game world of a run as the game state drives it: the engine behind the
// controller's world interface, with the main window's mouse as its input.
#include "Controller/Screens.h"

#include <memory>

namespace Engine {
class CEngine;
class IMousePort;
} // namespace Engine

namespace Controller {

class CEngineWorld : public CGameWorld {
public:
    CEngineWorld(GameData::CDataLoader* loader, GameData::CObjectPool* pool);
    ~CEngineWorld() override;
    CEngineWorld(const CEngineWorld&) = delete;
    CEngineWorld& operator=(const CEngineWorld&) = delete;

    Engine::CEngine* GetEngine() { return m_engine.get(); }

    View::CDGWindowInterface* GetWindowInterface() override;
    void SetSoundPlayer(GameData::CSoundPlayer* player) override;
    void SetDriver(bool on) override;
    void SetDirection(bool on) override;
    void SetShowFrameRate(bool on) override;
    void SetScenarioList(GameData::CScenarioDatas* scenarios) override;
    void SetCurrentScenario(int index) override;
    void SetBikeData(GameData::CBikeData* bike) override;
    void SetScenarioRecords(GameData::CCourseData* course, GameData::CAmbientObjectSpecDatas* objectSpecs) override;
    void SetAmbientCarSpec(GameData::CAmbientCarSpec* spec) override;
    void SetOptionData(GameData::COptionData* options) override;
    void SetTextRenderer(CTextRenderer* renderer) override;
    void CreateHud(SDL_Window* window, DX8::CDirect3DDevice* device) override;
    void SetListener(Tavirno::CEventListener<Tavirno::EGameEvent>* listener) override;
    void SetFrameRate(int framesPerSecond) override;
    void Advance(double clock) override;
    void StopRecorder() override;
    void InvalidateDeviceObjects() override;
    void RestoreDeviceObjects() override;
    int GetResultCode() override;
    int GetRunTime() override;
    int GetDurability() override;

private:
    GameData::CScenarioDatas* m_scenarios = nullptr;
    // Declared first so it goes last: the engine's polling thread reads it until the
    // engine is gone.
    std::unique_ptr<Engine::IMousePort> m_mouse;
    std::unique_ptr<Engine::CEngine> m_engine;
};

} // namespace Controller
