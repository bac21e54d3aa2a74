#include "Controller/TavirnoApp.h"

#include "Controller/ControllerWnd.h"
#include "Platform/MFC/Exception.h"
#include "Platform/Win32/Kernel.h"

#include <cstdio>
#include <new>

namespace {

// Memory ran out: told as the class library tells its own failures, not left to end the
// program with an abort.
class COutOfMemory : public CException {
public:
    bool GetErrorMessage(char* buffer, unsigned size) const override
    {
        std::snprintf(buffer, size, "%s", "メモリが不足しています");
        return true;
    }
};

} // namespace

// The wide tick count: a 32-bit count wraps after 49.7 days and would turn the clock back.
double GetSeconds() { return static_cast<double>(Win32::GetTickCount64()) * 0.001; }

CTavirnoApp::CTavirnoApp() : CWinApp("Pavek") {}

CTavirnoApp::~CTavirnoApp() { delete mainWindow_; }

Controller::CControllerWnd* CTavirnoApp::CreateMainWindow() { return new Controller::CControllerWnd; }

bool CTavirnoApp::InitInstance()
{
    bool skipMenu = m_lpCmdLine.find("/skipmenu") != std::string::npos;
    Controller::CControllerWnd* window = nullptr;
    try {
        window = CreateMainWindow();
        window->Init(skipMenu);
    } catch (CException* e) {
        // Told before the window goes: its adapter holds the display, which a server whose
        // only client the game is would reset once it is let go, losing the box.
        Controller::ReportFailure(e);
        delete window;
        e->Delete();
        return false;
    } catch (const std::bad_alloc&) {
        COutOfMemory failure;
        Controller::ReportFailure(&failure);
        delete window;
        return false;
    }
    mainWindow_ = window;
    m_pMainWnd = window;
    return true;
}

int CTavirnoApp::Run()
{
    bool idle = true;
    long count = 0;
    for (;;) {
        while (idle && !PeekMessage()) {
            if (!OnIdle(count))
                idle = false;
            ++count;
        }
        do {
            double t0 = GetSeconds();
            if (!PumpMessage())
                return ExitInstance();
            double t1 = GetSeconds();
            messageTime_ += t1 - t0;
            if (IsIdleMessage(CurrentMessage())) {
                idle = true;
                count = 0;
            }
        } while (PeekMessage());
    }
}

void CTavirnoApp::UpdateClock()
{
    double now = GetSeconds();
    if (!clockStarted_) {
        lastSample_ = now;
        clockStarted_ = true;
    }
    gameClock_ += (now - lastSample_) - messageTime_;
    messageTime_ = 0.0;
    lastSample_ = now;
    scaledClock_ = timeScale_ * gameClock_;
}

bool CTavirnoApp::OnIdle(long)
{
    if (!mainWindow_)
        return false;
    UpdateClock();
    try {
        return mainWindow_->Frame(scaledClock_);
    } catch (CException* e) {
        // The game ends on the normal quit path, but it failed: say so to whoever started it.
        SetExitCode(1);
        mainWindow_->CloseOnException(e);
        e->Delete();
        return false;
    } catch (const std::bad_alloc&) {
        SetExitCode(1);
        COutOfMemory failure;
        mainWindow_->CloseOnException(&failure);
        return false;
    }
}

int CTavirnoApp::ExitInstance()
{
    delete mainWindow_;
    mainWindow_ = nullptr;
    m_pMainWnd = nullptr;
    return CWinApp::ExitInstance();
}

Win32::LRESULT CTavirnoApp::ProcessWndProcException(CException* e, const MSG&)
{
    SetExitCode(1);
    if (mainWindow_)
        mainWindow_->CloseOnException(e);
    return 0;
}
