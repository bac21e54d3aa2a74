#pragma once
// The main window: a 640 by 480 window that runs one frame per idle call.
#include "Platform/MFC/Window.h"

class CException;

namespace Controller {

class CControllerWnd : public CWnd {
public:
    ~CControllerWnd() override = default;

    // Builds the window; skipMenu goes straight past the start menu.
    virtual void Init(bool skipMenu);
    // One frame at the game clock; true asks for another idle frame.
    virtual bool Frame(double clock);
    // Reports the failure once and closes the window.
    virtual void CloseOnException(CException* e);

    Win32::LRESULT WindowProc(unsigned message, Win32::WPARAM wParam, Win32::LPARAM lParam) override;

protected:
    bool started_ = false;
};

} // namespace Controller
