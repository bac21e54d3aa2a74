/*
 * Keeps one current application object and runs its message loop over an IMessageQueue. The
 * constructor records the instance in a file-level pointer, which AfxGetApp, AfxGetAppName and
 * PostQuitMessage read. Run alternates OnIdle calls with PumpMessage, and IsIdleMessage decides
 * which handled messages restart the idle calls.
 */
#include "Platform/MFC/App.h"

#include "Platform/MFC/AppName.h"
#include "Platform/MFC/Exception.h"
#include "Platform/MFC/Window.h"

namespace {
CWinApp* theApp = nullptr;
}

CWinApp* AfxGetApp() { return theApp; }

const char* AfxGetAppName() { return theApp ? theApp->m_pszAppName : ""; }

// With no application object, the quit request goes straight to the system queue.
void PostQuitMessage()
{
    if (theApp)
        theApp->MessageQueue().PostQuit();
    else
        SystemMessageQueue().PostQuit();
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName), queue_(&SystemMessageQueue())
{
    theApp = this;
}

CWinApp::~CWinApp()
{
    if (theApp == this)
        theApp = nullptr;
}

bool CWinApp::OnIdle(long) { return false; }

int CWinApp::Run()
{
    bool idle = true;
    long count = 0;
    for (;;) {
        // OnIdle receives a rising count and is called until it returns false or a message is
        // waiting.
        while (idle && !queue_->Peek()) {
            if (!OnIdle(count++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Idle calls resume, with the count back at zero, after any message except WM_PAINT or
            // a mouse move to the same point.
            if (IsIdleMessage(current_)) {
                idle = true;
                count = 0;
            }
        } while (queue_->Peek());
    }
}

Win32::LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG&)
{
    e->ReportError();
    return 0;
}

bool CWinApp::PumpMessage()
{
    if (!queue_->Get(current_))
        return false;
    const MSG message = current_;
    // A message without a window is taken from the queue but not dispatched.
    if (!message.window)
        return true;
    try {
        message.window->WindowProc(message.message, message.wParam, message.lParam);
    } catch (CException* e) {
        ProcessWndProcException(e, message);
        e->Delete();
    }
    return true;
}

bool CWinApp::IsIdleMessage(const MSG& message)
{
    if (message.message == Win32::WM_MOUSEMOVE) {
        // The first mouse move always counts as new, because no previous point is recorded yet.
        bool samePoint = havePreviousMove_ && previousMove_ == message.lParam;
        havePreviousMove_ = true;
        previousMove_ = message.lParam;
        return !samePoint;
    }
    return message.message != Win32::WM_PAINT;
}
