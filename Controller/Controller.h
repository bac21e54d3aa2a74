#pragma once
// The controller: how every state, screen and the game world reach the main window,
// the device, the data, the options, the sound player and each other.

struct SDL_Window;
class CDisplayEnumeration;
class CDigestList;

namespace DX8 {
class CDirect3DDevice;
}
namespace GameData {
class CAmbientCarSpec;
class CAmbientObjectSpecDatas;
class CBikeData;
class CBikeDatas;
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

class CState;
class CTextRenderer;
class CScreenFactory;

class CController {
public:
    virtual ~CController() = default;
    virtual SDL_Window* GetHWnd() = 0;
    // Null while the window is hidden.
    virtual DX8::CDirect3DDevice* GetDevice() = 0;
    virtual CDisplayEnumeration* GetDisplayEnumeration() = 0;
    virtual void SetDeviceSelection(int adapter, int device, int mode) = 0;
    // Takes next over; it becomes current at the start of a later frame.
    virtual void ChangeState(CState* next) = 0;
    virtual void HideMainWindow() = 0;
    virtual void ShowMainWindow() = 0;
    // 1 and 2: the two game cursors; anything else: none.
    virtual void SetCursor(int type) = 0;
    virtual void CloseWindow() = 0;
    virtual void SetInputListener(View::CDGWindowInterface* target) = 0;
    virtual void ClearInputListener() = 0;
    // True once every scenario has been cleared; GetCurrentScenario must not be called then.
    virtual bool IsLastScenario() = 0;
    virtual GameData::CScenarioData* GetCurrentScenario() = 0;
    virtual void SetDeliveryResult(int code, int time, int durability) = 0;
    virtual bool IsDelivered() = 0;
    virtual int GetDeliveryResultCode() = 0;
    // Milliseconds.
    virtual int GetDeliveryTime() = 0;
    // Writes the last run into the save data and saves it.
    virtual void CommitDeliveryResult() = 0;
    virtual void ResetUserData() = 0;
    virtual GameData::CUserDatas* GetUserDatas() = 0;
    virtual GameData::COptionData* GetOptionData() = 0;
    virtual GameData::CScenarioDatas* GetScenarioDatas() = 0;
    virtual GameData::CBikeDatas* GetBikeDatas() = 0;
    virtual void SetSelectedBike(int index) = 0;
    virtual GameData::CBikeData* GetSelectedBikeData() = 0;
    virtual GameData::CAmbientCarSpec* GetAmbientCarSpec() = 0;
    virtual GameData::CAmbientObjectSpecDatas* GetAmbientObjectSpecDatas() = 0;
    virtual void SaveOptionData(GameData::COptionData* options) = 0;
    virtual GameData::CDataLoader* GetDataLoader() = 0;
    virtual GameData::CObjectPool* GetObjectPool() = 0;
    virtual GameData::CSoundPlayer* GetSoundPlayer() = 0;
    virtual CTextRenderer* GetTextRenderer() = 0;
    virtual int GetFrameRate() = 0;
    virtual CDigestList* GetDigestList() = 0;
    // Bit 0 ShowFPS, bit 1 DisableDriver, bit 2 DisableDirection.
    virtual int GetDebugFlags() = 0;
    // Where the states get their screens and the game world from.
    virtual CScreenFactory* GetScreenFactory() = 0;
    // The index of the scenario now offered.
    virtual int GetCurrentScenarioIndex() = 0;

    enum : int { ShowFpsFlag = 1, DisableDriverFlag = 2, DisableDirectionFlag = 4 };
};

} // namespace Controller
