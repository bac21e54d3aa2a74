#pragma once
// The application object: start-up, and the loop that runs one frame whenever
// the message queue is empty, handing each frame the game clock.
#include "Platform/MFC/App.h"

namespace Controller {
class CControllerWnd;
}

// Seconds of the tick count.
double GetSeconds();

class CTavirnoApp : public CWinApp {
public:
    CTavirnoApp();
    ~CTavirnoApp() override;

    bool InitInstance() override;
    int Run() override;
    bool OnIdle(long count) override;
    int ExitInstance() override;
    Win32::LRESULT ProcessWndProcException(CException* e, const MSG& message) override;

    double GameClock() const { return scaledClock_; }

protected:
    // The main window to start; tests hand in their own.
    virtual Controller::CControllerWnd* CreateMainWindow();

private:
    void UpdateClock();

    Controller::CControllerWnd* mainWindow_ = nullptr;
    bool clockStarted_ = false;
    double gameClock_ = 0.0;
    double scaledClock_ = 0.0;
    double timeScale_ = 1.0;
    double lastSample_ = 0.0;
    double messageTime_ = 0.0;
};
