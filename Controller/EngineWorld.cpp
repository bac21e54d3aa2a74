/*
 * Puts an Engine::CEngine behind the game-world interface the game state drives. Nearly every call
 * is passed straight through, some under another name. The scenario list is kept so that an index
 * can be turned into scenario data, which means SetScenarioList must come before
 * SetCurrentScenario. CreateHud gives the engine a mouse port tied to the main window. The port
 * converts between the engine's client coordinates and the cursor's screen coordinates.
 */
#include "Controller/EngineWorld.h"

#include "Engine/Engine.h"
#include "Engine/Input/InputDeviceMouse.h"
#include "GameData/ScenarioData.h"
#include "Platform/Win32/Cursor.h"

namespace Controller {

namespace {

// The main window's mouse: the engine works in client coordinates, the cursor calls
// in screen coordinates.
class CWindowMousePort : public Engine::IMousePort {
public:
    explicit CWindowMousePort(SDL_Window* window) : m_window(window) {}
    void GetClientSize(int& width, int& height) override { Win32::GetClientRect(m_window, width, height); }
    void GetCursorPos(int& x, int& y) override
    {
        // The cursor is read in screen coordinates and made relative to the window's client area.
        // For example, a client area starting at screen (200, 100) turns a cursor at (300, 150)
        // into (100, 50).
        Win32::GetCursorPos(x, y);
        Win32::ScreenToClient(m_window, x, y);
    }
    void SetCursorPos(int x, int y) override
    {
        // This is the reverse conversion, so a position the engine sets comes back unchanged from
        // GetCursorPos.
        Win32::ClientToScreen(m_window, x, y);
        Win32::SetCursorPos(x, y);
    }
    // Any non-zero key state counts as down, not just the high bit.
    bool IsKeyDown(unsigned key) override { return Win32::GetAsyncKeyState(static_cast<int>(key)) != 0; }

private:
    SDL_Window* m_window;
};

} // namespace

CEngineWorld::CEngineWorld(GameData::CDataLoader* loader, GameData::CObjectPool* pool)
    : m_engine(std::make_unique<Engine::CEngine>(loader, pool))
{
}

CEngineWorld::~CEngineWorld() = default;

// The engine itself is the window interface, so the controller sends input straight to it.
View::CDGWindowInterface* CEngineWorld::GetWindowInterface() { return m_engine.get(); }
void CEngineWorld::SetSoundPlayer(GameData::CSoundPlayer* player) { m_engine->SetSoundPlayer(player); }
void CEngineWorld::SetDriver(bool on) { m_engine->SetDriver(on); }
// Direction here is the engine's sequences on/off switch.
void CEngineWorld::SetDirection(bool on) { m_engine->SetSequencesOn(on); }
// The frame-rate display is the engine's debug mode.
void CEngineWorld::SetShowFrameRate(bool on) { m_engine->SetDebugMode(on); }

void CEngineWorld::SetScenarioList(GameData::CScenarioDatas* scenarios)
{
    // The list is kept for SetCurrentScenario, which reads it without checking for null.
    m_scenarios = scenarios;
    m_engine->SetScenarioList(scenarios);
}

// The engine counts scenarios from 1.
void CEngineWorld::SetCurrentScenario(int index) { m_engine->SetCurrentScenario(m_scenarios->GetAt(index), index + 1); }

void CEngineWorld::SetBikeData(GameData::CBikeData* bike) { m_engine->SetBikeData(bike); }

void CEngineWorld::SetScenarioRecords(GameData::CCourseData* course, GameData::CAmbientObjectSpecDatas* objectSpecs)
{
    m_engine->SetCourse(course, objectSpecs);
}

void CEngineWorld::SetAmbientCarSpec(GameData::CAmbientCarSpec* spec) { m_engine->SetAmbientCarSpec(spec); }
void CEngineWorld::SetOptionData(GameData::COptionData* options) { m_engine->SetOptionData(options); }
void CEngineWorld::SetTextRenderer(CTextRenderer* renderer) { m_engine->SetTextRenderer(renderer); }

void CEngineWorld::CreateHud(SDL_Window* window, DX8::CDirect3DDevice* device)
{
    // Each call makes a new port, tied to the window it is given, before the engine takes the raw
    // pointer. This object keeps the port.
    m_mouse = std::make_unique<CWindowMousePort>(window);
    m_engine->CreateHud(m_mouse.get(), device);
}

void CEngineWorld::SetListener(Tavirno::CEventListener<Tavirno::EGameEvent>* listener)
{
    m_engine->SetListener(listener);
}

void CEngineWorld::SetFrameRate(int framesPerSecond) { m_engine->SetFrameRate(framesPerSecond); }
void CEngineWorld::Advance(double clock) { m_engine->Advance(clock); }
void CEngineWorld::StopRecorder() { m_engine->StopRecorder(); }
// Device loss and reset map onto the engine's release and restore of its device objects.
void CEngineWorld::InvalidateDeviceObjects() { m_engine->ReleaseDeviceObjects(); }
void CEngineWorld::RestoreDeviceObjects() { m_engine->RestoreDeviceObjects(); }
int CEngineWorld::GetResultCode() { return m_engine->GetResultCode(); }
int CEngineWorld::GetRunTime() { return m_engine->GetRunTime(); }
int CEngineWorld::GetDurability() { return m_engine->GetDurability(); }

} // namespace Controller
