/*
 * Runs the game's main window as the controller that every state works through. Init loads
 * options, debug flags and game data, creates Direct3D and the window, and leaves the start menu
 * as the pending state. ChangeState only queues a state; Frame later ends the current one and
 * begins the queued one, so each switch happens between frames. WindowProc passes mouse and key
 * input to whichever listener the current state registered. Delivery results are held until
 * CommitDeliveryResult turns them into save data and writes it out.
 */
#include "Controller/ControllerWnd.h"

#include "Communication/DigestList.h"
#include "Controller/States.h"
#include "Controller/ViewScreens.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/DisplayEnumeration.h"
#include "DX8/TextureFont.h"
#include "Engine/Host/DGWindowInterface.h"
#include "GameData/DataLoader.h"
#include "LibTavirno/IniFile.h"
#include "LibTavirno/Logger.h"
#include "LibTavirno/TavirnoException.h"
#include "LibTavirno/TextHelpers.h"
#include "Platform/MFC/App.h"
#include "Platform/MFC/Exception.h"
#include "Platform/MFC/Resources.h"
#include "Platform/Win32/Kernel.h"
#include "Platform/Win32/User.h"

namespace Controller {

CControllerWnd::CControllerWnd(std::unique_ptr<CScreenFactory> screens)
    : m_deliveryResult(new DeliveryResult), m_screens(screens ? std::move(screens) : std::make_unique<CViewScreens>())
{
}

CControllerWnd::~CControllerWnd()
{
    // The states go first because they hold this controller and reach the data, the device and the
    // sound player deleted below. End is not called on them here.
    delete m_currentState;
    delete m_pendingState;
    // Device objects go before the device, the sound player before its library.
    ReleaseSoundPlayer();
    delete m_font;
    ReleaseDevice();
    delete m_dataLoader;
    delete m_digestList;
    delete m_userDatas;
    delete m_optionData;
    delete m_scenarioDatas;
    delete m_bikeDatas;
    delete m_ambientCarSpec;
    delete m_deliveryResult;
    delete m_ambientObjectSpecs;
    delete m_displayEnumeration;
    if (m_direct3d)
        m_direct3d->Release();
    if (m_soundComponent) {
        if (m_soundComponent->Module)
            Win32::FreeLibrary(m_soundComponent->Module);
        delete m_soundComponent;
    }
}

// Settings come first because CreateMainWindow reads WindowMode from the option data. The start
// menu is only queued here and begins on the first Frame. started_ is set last, so if any step
// throws, Frame and CloseOnException do nothing.
void CControllerWnd::Init(bool skipMenu)
{
    // The input-method editor has nothing to do here: the game reads its keys itself.
    LoadSettings();
    CreateDirect3D();
    LoadGameData();
    CreateMainWindow();
    ChangeState(new CStartMenuState(this, skipMenu));
    started_ = true;
}

void CControllerWnd::LoadSettings()
{
    m_dataLoader = new GameData::CDataLoader;
    m_optionData = m_dataLoader->LoadOptionData().release();
    Tavirno::CIniFile& ini = Tavirno::CIniFile::GetInstance();
    if (Tavirno::DebugSettingsEnabled)
        ini.Load(Win32::GetCurrentDirectory() + "/pavek.ini");
    // The flags are rebuilt from zero, so loading the settings again does not keep bits from an
    // earlier load. Without the debug settings the flags come from whatever the ini object already
    // holds.
    m_debugFlags = 0;
    if (ini.ShowFPS)
        m_debugFlags |= ShowFpsFlag;
    if (ini.DisableDriver)
        m_debugFlags |= DisableDriverFlag;
    if (ini.DisableDirection)
        m_debugFlags |= DisableDirectionFlag;
}

void CControllerWnd::LoadGameData()
{
    m_digestList = new CDigestList;
    // Every data file is passed through the digest list before any of it is parsed into game data.
    m_dataLoader->CollectDataFiles(
        [this](const std::string& name, const Storage::CMemoryBlock& block) { m_digestList->Add(name, block); });
    m_userDatas = m_dataLoader->LoadUserDatas().release();
    m_scenarioDatas = m_dataLoader->LoadScenarioDatas().release();
    m_bikeDatas = m_dataLoader->LoadBikeDatas().release();
    m_ambientCarSpec = m_dataLoader->LoadAmbientCarSpec().release();
    m_ambientObjectSpecs = m_dataLoader->LoadAmbientObjectSpecDatas().release();
    // The cross-reference check runs before any window or state exists, so a mismatch stops
    // start-up early.
    GameData::CDataLoader::CheckCrossReferences(*m_scenarioDatas, *m_bikeDatas, *m_ambientCarSpec);
    // The next scenario is the one after the cleared ones. For example, 3 clear records give index
    // 3, the fourth scenario.
    m_currentScenario = m_userDatas->GetSize();
}

void CControllerWnd::CreateMainWindow()
{
    CWinApp* app = AfxGetApp();
    // Made for full screen, the window stays above the others even after a later switch to a window.
    unsigned exStyle = m_optionData->WindowMode ? 0u : unsigned{Win32::WS_EX_TOPMOST};
    // If the application object is missing, the window is titled "Pavek". A failed create throws,
    // so Init never reaches the start menu.
    if (!CreateEx(app ? app->m_pszAppName : "Pavek", m_clientWidth, m_clientHeight, exStyle))
        throw new CResourceException;
    SetIcon(Win32::LoadIcon(IconId));
    Win32::SetCursor(Win32::LoadCursor(ArrowCursorId));
}

bool CControllerWnd::Frame(double clock)
{
    if (!started_)
        return false;
    // With nothing queued, a frame runs only while the current state asks for frames. Returning
    // false lets the loop wait for messages.
    if (!m_pendingState) {
        if (m_currentState && (m_currentState->GetFlags() & CState::WantsFrames)) {
            RunFrame(clock);
            return true;
        }
        return false;
    }
    // The old state ends before the new one begins, so the two never run at once.
    if (m_currentState) {
        m_currentState->End();
        delete m_currentState;
    }
    m_currentState = m_pendingState;
    m_pendingState = nullptr;
    int flags = m_currentState->GetFlags();
    // Begin may close the window and delete the state: nothing of it is touched afterwards.
    m_currentState->Begin();
    return (flags & CState::WantsFrames) != 0;
}

void ReportFailure(const CException* e)
{
    // The box goes to the display asked about here, over the same connection.
    Win32::CDisplayHold display;
    // Without a display the failure is only the consequence: the log keeps the cause with it.
    std::string report = e->ReportText();
    if (!display.WhyNoDisplay().empty())
        report += ": " + display.WhyNoDisplay();
    Logger::GetInstance().Error("%s", report.c_str());
    e->ReportError();
}

// Only the first failure is handled, because started_ is cleared at once. The states stop before
// the report, so no frame runs behind the message box.
void CControllerWnd::CloseOnException(CException* e)
{
    if (!started_)
        return;
    started_ = false;
    StopStates();
    ReportFailure(e);
    // Going through WindowProc runs StopStates a second time. That call only deletes null
    // pointers, then the default close handling runs.
    WindowProc(Win32::WM_CLOSE, 0, 0);
}

void CControllerWnd::StopStates()
{
    delete m_currentState;
    m_currentState = nullptr;
    delete m_pendingState;
    m_pendingState = nullptr;
    // The input target is cleared along with the states because it is the interface of a state's
    // world. For example, CGameState registers its world's window interface.
    m_inputTarget = nullptr;
    HideMainWindow();
}

Win32::LRESULT CControllerWnd::WindowProc(unsigned message, Win32::WPARAM wParam, Win32::LPARAM lParam)
{
    using namespace Win32;
    // Mouse messages pack the position into lParam. For example, 0x00C80064 gives x = 100 and y =
    // 200. Key messages use the same halves as repeat count and flags.
    int x = LowWord(lParam), y = HighWord(lParam);
    unsigned repeat = static_cast<unsigned>(lParam & 0xFFFF), flags = static_cast<unsigned>((lParam >> 16) & 0xFFFF);
    switch (message) {
    // There is no return here, so after the states stop, CWnd::WindowProc still handles the close
    // or destroy.
    case WM_CLOSE:
    case WM_DESTROY:
        StopStates();
        break;
    // Mouse and key messages return 0 without default processing, whether or not a listener is
    // set.
    case WM_LBUTTONDOWN:
        if (m_inputTarget)
            m_inputTarget->OnLButtonDown(x, y);
        return 0;
    case WM_LBUTTONUP:
        if (m_inputTarget)
            m_inputTarget->OnLButtonUp(x, y);
        return 0;
    case WM_RBUTTONDOWN:
        if (m_inputTarget)
            m_inputTarget->OnRButtonDown(x, y);
        return 0;
    case WM_RBUTTONUP:
        if (m_inputTarget)
            m_inputTarget->OnRButtonUp(x, y);
        return 0;
    case WM_MOUSEMOVE:
        // The device's cursor follows the window's mouse position.
        if (m_device)
            m_device->GetD3DDevice()->SetCursorPosition(x, y, 0);
        if (m_inputTarget)
            m_inputTarget->OnMouseMove(x, y);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F1)
            m_f1Down = true;
        if (m_inputTarget)
            m_inputTarget->OnKeyDown(static_cast<unsigned>(wParam), repeat, flags);
        return 0;
    // Key releases only update the F1 flag. The listener gets presses and characters, never
    // releases.
    case WM_KEYUP:
        if (wParam == VK_F1)
            m_f1Down = false;
        return 0;
    case WM_CHAR:
        if (m_inputTarget)
            m_inputTarget->OnChar(static_cast<unsigned>(wParam), repeat, flags);
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CControllerWnd::SetDeviceSelection(int adapter, int device, int mode)
{
    m_adapterIndex = adapter;
    m_deviceIndex = device;
    m_modeIndex = mode;
}

void CControllerWnd::ChangeState(CState* next)
{
    // A state replaced before it began was never used: it goes now rather than leak.
    if (m_pendingState != next)
        delete m_pendingState;
    m_pendingState = next;
    // Wakes the loop, which may be waiting for a message.
    PostMessage(Win32::WM_NULL);
}

void CControllerWnd::CloseWindow() { WindowProc(Win32::WM_CLOSE, 0, 0); }

bool CControllerWnd::IsLastScenario()
{
    // More clear records than scenarios (a shorter scenario list than the save data
    // knows) counts as all cleared, so that no order past the list is offered.
    return m_currentScenario >= m_scenarioDatas->GetSize();
}

GameData::CScenarioData* CControllerWnd::GetCurrentScenario() { return m_scenarioDatas->GetAt(m_currentScenario); }

void CControllerWnd::SetDeliveryResult(int code, int time, int durability)
{
    // The result is only held here. It changes nothing in the save data until
    // CommitDeliveryResult.
    m_deliveryResult->Code = code;
    m_deliveryResult->Time = time;
    m_deliveryResult->Durability = durability;
}

void CControllerWnd::CommitDeliveryResult()
{
    // Code 0 adds a clear record with the run time, bike and durability, and moves to the next
    // scenario. Code 2 marks the chosen bike as crashed. Any other code changes nothing. In every
    // case the save data is written and the held result goes back to zeros.
    switch (m_deliveryResult->Code) {
    case 0:
        m_userDatas->AddClearRecord(m_deliveryResult->Time, m_selectedBike, m_deliveryResult->Durability);
        ++m_currentScenario;
        break;
    case 2:
        // The first bike never breaks for good.
        if (m_selectedBike != 0)
            m_userDatas->AddCrashedBike(m_selectedBike);
        break;
    default:
        break;
    }
    m_dataLoader->SaveUserDatas(*m_userDatas);
    *m_deliveryResult = DeliveryResult{};
}

void CControllerWnd::ResetUserData()
{
    // Progress restarts at the first scenario and is written at once, so a restart of the game
    // begins from the first scenario too.
    m_userDatas->Clear();
    m_currentScenario = 0;
    m_dataLoader->SaveUserDatas(*m_userDatas);
    *m_deliveryResult = DeliveryResult{};
}

GameData::CBikeData* CControllerWnd::GetSelectedBikeData() { return m_bikeDatas->GetAt(m_selectedBike); }

void CControllerWnd::SaveOptionData(GameData::COptionData* options) { m_dataLoader->SaveOptionData(*options); }

void CControllerWnd::DrawText(int x, int y, std::uint32_t colour, const char* text)
{
    // Before the font exists, or after it is deleted, text calls draw nothing.
    if (m_font)
        m_font->DrawText(static_cast<float>(x), static_cast<float>(y), colour, text, 0);
}

void CControllerWnd::OnError(Com::HRESULT result, const char* operation)
{
    char text[1024];
    // The code and the operation become one text. For example, 0x80004005 with "Reset" gives
    // "0x80004005 Reset"; a null operation leaves only the code.
    std::snprintf(text, sizeof text, "0x%08X %s", static_cast<unsigned>(result), operation ? operation : "");
    Tavirno::ThrowTavirnoException(7, text);
}

} // namespace Controller
