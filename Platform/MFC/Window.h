#pragma once
// The class library's window base: a window of the window system that receives
// messages through WindowProc.
#include "Platform/GDI/GdiTypes.h"
#include "Platform/MFC/Message.h"

#include <string>

struct SDL_Window;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creates a hidden window of the given client size (title in code page 932) that can hold a 3D context.
    // Of the extended styles only WS_EX_TOPMOST counts: the window is kept above the others for good.
    bool CreateEx(const std::string& title, int width, int height, unsigned exStyle = 0);
    bool DestroyWindow();
    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    // The picture the window system shows for the window (title bar, task list).
    void SetIcon(Win32::HICON icon);
    SDL_Window* GetSafeHwnd() const { return window_; }
    unsigned WindowId() const;
    void PostMessage(unsigned message, Win32::WPARAM wParam = 0, Win32::LPARAM lParam = 0);

    // Every message of this window arrives here; the default handles closing.
    virtual Win32::LRESULT WindowProc(unsigned message, Win32::WPARAM wParam, Win32::LPARAM lParam);
    // Called after the window is gone; the window object may delete itself here.
    virtual void PostNcDestroy() {}

    // The window with this window-system id, or null.
    static CWnd* FromId(unsigned windowId);

private:
    SDL_Window* window_ = nullptr;
};
