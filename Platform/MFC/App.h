#pragma once
// The class library's application object and its message loop.
#include "Platform/MFC/Message.h"

#include <string>

class CException;
class CWnd;

class CWinApp {
public:
    explicit CWinApp(const char* appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance() { return true; }
    // The library's loop: idle calls while the queue is empty, one message at a time otherwise.
    virtual int Run();
    virtual bool OnIdle(long count);
    virtual int ExitInstance() { return exitCode_; }
    // An exception escaped a message handler; the loop deletes it afterwards.
    virtual Win32::LRESULT ProcessWndProcException(CException* e, const MSG& message);

    // Takes one message and dispatches it; false on the quit message.
    bool PumpMessage();
    // The message PumpMessage handled last.
    const MSG& CurrentMessage() const { return current_; }
    // The idle rule: a mouse move to the previous point and a paint message do not restart idle calls.
    bool IsIdleMessage(const MSG& message);
    bool PeekMessage() { return queue_->Peek(); }
    void SetExitCode(int code) { exitCode_ = code; }

    // Tests hand the loop a scripted queue.
    void SetMessageQueue(IMessageQueue* queue) { queue_ = queue; }
    IMessageQueue& MessageQueue() { return *queue_; }

    const char* m_pszAppName;
    std::string m_lpCmdLine;
    CWnd* m_pMainWnd = nullptr;

private:
    IMessageQueue* queue_;
    MSG current_;
    int exitCode_ = 0;
    bool havePreviousMove_ = false;
    Win32::LPARAM previousMove_ = 0;
};

CWinApp* AfxGetApp();
void PostQuitMessage();
