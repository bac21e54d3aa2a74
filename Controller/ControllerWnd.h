#pragma once
// The main window: owner of the game data, the save data and options, the Direct3D
// objects, the sound player and the current game-flow state; the controller every
// state and screen works through.
#include "Controller/Controller.h"
#include "Controller/Screens.h"
#include "DX8/ExceptionHandler.h"
#include "Engine/Host/TextRenderer.h"
#include "Platform/D3D8/D3D8.h"
#include "Platform/GDI/GdiTypes.h"
#include "Platform/MFC/Window.h"
#include "Platform/Win32/Module.h"
#include "Sound/SoundInterface.h"
#include "WaveData/SoundPlayer.h"

#include <memory>
#include <string>

class CException;
class CTextureFont;

namespace Controller {

// Shows a failure to the player and keeps it in the log: the message box may not show
// at all (no window manager, no display), and standard error may be gone.
void ReportFailure(const CException* e);

class CControllerWnd : public CWnd, public CController, public CTextRenderer, public DX8::CExceptionHandler {
public:
    // Without screens the flow runs on the game's own.
    explicit CControllerWnd(std::unique_ptr<CScreenFactory> screens = nullptr);
    ~CControllerWnd() override;

    // Start-up: settings, Direct3D, the game data, the window; the start menu pending.
    virtual void Init(bool skipMenu);
    // One frame at the game clock; true asks for another idle frame.
    virtual bool Frame(double clock);
    // Reports the failure once and closes the window.
    virtual void CloseOnException(CException* e);

    Win32::LRESULT WindowProc(unsigned message, Win32::WPARAM wParam, Win32::LPARAM lParam) override;

    // CController
    SDL_Window* GetHWnd() override { return GetSafeHwnd(); }
    DX8::CDirect3DDevice* GetDevice() override { return m_device; }
    CDisplayEnumeration* GetDisplayEnumeration() override { return m_displayEnumeration; }
    void SetDeviceSelection(int adapter, int device, int mode) override;
    void ChangeState(CState* next) override;
    void HideMainWindow() override;
    void ShowMainWindow() override;
    void SetCursor(int type) override;
    void CloseWindow() override;
    void SetInputListener(View::CDGWindowInterface* target) override { m_inputTarget = target; }
    void ClearInputListener() override { m_inputTarget = nullptr; }
    bool IsLastScenario() override;
    GameData::CScenarioData* GetCurrentScenario() override;
    void SetDeliveryResult(int code, int time, int durability) override;
    bool IsDelivered() override { return GetDeliveryResultCode() == 0; }
    int GetDeliveryResultCode() override { return m_deliveryResult->Code; }
    int GetDeliveryTime() override { return m_deliveryResult->Time; }
    void CommitDeliveryResult() override;
    void ResetUserData() override;
    GameData::CUserDatas* GetUserDatas() override { return m_userDatas; }
    GameData::COptionData* GetOptionData() override { return m_optionData; }
    GameData::CScenarioDatas* GetScenarioDatas() override { return m_scenarioDatas; }
    GameData::CBikeDatas* GetBikeDatas() override { return m_bikeDatas; }
    void SetSelectedBike(int index) override { m_selectedBike = index; }
    GameData::CBikeData* GetSelectedBikeData() override;
    GameData::CAmbientCarSpec* GetAmbientCarSpec() override { return m_ambientCarSpec; }
    GameData::CAmbientObjectSpecDatas* GetAmbientObjectSpecDatas() override { return m_ambientObjectSpecs; }
    void SaveOptionData(GameData::COptionData* options) override;
    GameData::CDataLoader* GetDataLoader() override { return m_dataLoader; }
    GameData::CObjectPool* GetObjectPool() override { return m_objectPool; }
    GameData::CSoundPlayer* GetSoundPlayer() override { return m_soundPlayer; }
    CTextRenderer* GetTextRenderer() override { return this; }
    int GetFrameRate() override { return static_cast<int>(m_frameRate); }
    CDigestList* GetDigestList() override { return m_digestList; }
    int GetDebugFlags() override { return m_debugFlags; }
    CScreenFactory* GetScreenFactory() override { return m_screens.get(); }
    int GetCurrentScenarioIndex() override { return m_currentScenario; }

    // CTextRenderer
    void DrawText(int x, int y, std::uint32_t colour, const char* text) override;

    // DX8::CExceptionHandler: throws the product exception, code 7.
    void OnError(Com::HRESULT result, const char* operation) override;

    class CSoundPlayerImpl : public GameData::CSoundPlayer {
    public:
        ~CSoundPlayerImpl() override = default;
    };

    // The state that runs now and the device in use.
    CState* GetCurrentState() const { return m_currentState; }
    const std::string& GetDeviceDescription() const { return m_deviceDescription; }

protected:
    // Direct3D of the platform; tests hand in the null one.
    virtual IDirect3D8* CreateDirect3DObject();

    bool started_ = false;

private:
    struct DeliveryResult {
        int Code = 0;
        int Time = 0;
        int Durability = 0;
    };
    struct SoundComponent {
        Win32::HMODULE Module = nullptr;
        CreateDirectSoundControlProc CreateDirectSoundControl = nullptr;
        CreateWaveDataFromFileProc CreateWaveDataFromFile = nullptr;
        OpenStreamProc OpenStream = nullptr;
    };

    void LoadSettings();
    void LoadGameData();
    void CreateMainWindow();
    void StopStates();

    // The program's cursor and icon resources; the arrow is also the window's own cursor.
    static constexpr unsigned ArrowCursorId = 104;
    static constexpr unsigned HandCursorId = 105;
    static constexpr unsigned IconId = 128;

    // Device set-up, reset and frame.
    void CreateDirect3D();
    void CreateDevice();
    void ReleaseDevice();
    void CreateSoundPlayer();
    void ReleaseSoundPlayer();
    void RunFrame(double clock);
    bool CheckDevice();
    void ResetDevice();
    void ApplyCursor();
    // What the window system's cursor message would do: the window system here sends none,
    // so it runs whenever the stored cursor or the device changes.
    void OnSetCursor();
    void CountFrameRate();
    void DrawFrameRate();
    void WriteSpec();
    std::string BuildDeviceDescription(int adapter, int device, int mode) const;
    std::string GetDeviceText() const;
    void CreateObjectPool();
    void DeleteObjectPool();

    CState* m_currentState = nullptr;
    CState* m_pendingState = nullptr;
    IDirect3D8* m_direct3d = nullptr;
    DX8::CDirect3DDevice* m_device = nullptr;
    D3DPRESENT_PARAMETERS m_presentParameters{};
    CDisplayEnumeration* m_displayEnumeration = nullptr;
    int m_adapterIndex = 0;
    int m_deviceIndex = -1;
    int m_modeIndex = -1;
    Win32::HCURSOR m_cursor = nullptr;
    std::string m_deviceDescription;
    double m_frameRate = 0;
    double m_frameCount = 0;
    double m_measurementStart = 0;
    int m_textureMemory = 0;
    CTextureFont* m_font = nullptr;
    int m_autoDepthStencil = 1;
    int m_clientWidth = 640;
    int m_clientHeight = 480;
    SoundComponent* m_soundComponent = nullptr;
    GameData::CDataLoader* m_dataLoader = nullptr;
    GameData::CObjectPool* m_objectPool = nullptr;
    GameData::CSoundPlayer* m_soundPlayer = nullptr;
    CDigestList* m_digestList = nullptr;
    int m_currentScenario = 0;
    int m_selectedBike = 0;
    GameData::CUserDatas* m_userDatas = nullptr;
    GameData::COptionData* m_optionData = nullptr;
    GameData::CScenarioDatas* m_scenarioDatas = nullptr;
    GameData::CBikeDatas* m_bikeDatas = nullptr;
    GameData::CAmbientObjectSpecDatas* m_ambientObjectSpecs = nullptr;
    GameData::CAmbientCarSpec* m_ambientCarSpec = nullptr;
    DeliveryResult* m_deliveryResult;
    View::CDGWindowInterface* m_inputTarget = nullptr;
    int m_debugFlags = 0;
    // The key-state query of the frame: F1 held writes the device description.
    bool m_f1Down = false;
    std::unique_ptr<CScreenFactory> m_screens;
};

} // namespace Controller
