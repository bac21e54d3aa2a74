/*
 * Gives each CWnd one SDL window and keeps a table from window-system id to object. FromId reads
 * that table so that queued events reach the right WindowProc. CreateEx adds the entry, and
 * DestroyWindow and the destructor remove it. Destroying the application's main window posts the
 * quit message.
 */
#include "Platform/MFC/Window.h"

#include "Platform/MFC/App.h"
#include "Platform/MFC/IconSurface.h"
#include "Platform/Win32/ClientArea.h"
#include "Platform/Win32/CodePage.h"
#include "Platform/Win32/User.h"

#include <SDL.h>
#include <map>

namespace {
std::map<unsigned, CWnd*>& Windows()
{
    // A function-local static is built on first use, so the table exists before any window
    // registers.
    static std::map<unsigned, CWnd*> windows;
    return windows;
}
} // namespace

CWnd::~CWnd()
{
    if (window_) {
        // Unlike DestroyWindow, this sends no WM_DESTROY, posts no quit and calls no
        // PostNcDestroy.
        Windows().erase(WindowId());
        SDL_DestroyWindow(window_);
    }
}

bool CWnd::CreateEx(const std::string& title, int width, int height, unsigned exStyle)
{
    if (!Win32::InitVideoSubSystem())
        return false;
    // Without a display SDL falls back to drawing into memory: a game no one can see would
    // run for ever. The message box that reports the failure tells why.
    if (!Win32::VideoDriverShowsWindows()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetHint(SDL_HINT_APP_NAME, Win32::Cp932ToUtf8(title).c_str());
    // Created hidden: nothing shows until ShowWindow(true).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (exStyle & Win32::WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    window_ = SDL_CreateWindow(Win32::Cp932ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, flags);
    if (!window_)
        return false;
    Win32::SetClientSize(window_, width, height);
    // Registered only after every failure point, so a failed CreateEx leaves no entry behind.
    Windows()[WindowId()] = this;
    return true;
}

bool CWnd::DestroyWindow()
{
    if (!window_)
        return false;
    // WM_DESTROY arrives while the window still exists and is still in the table.
    WindowProc(Win32::WM_DESTROY, 0, 0);
    Windows().erase(WindowId());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this)
        PostQuitMessage();
    // Last step: PostNcDestroy may delete this object, so nothing after it touches a member.
    PostNcDestroy();
    return true;
}

void CWnd::ShowWindow(bool show)
{
    if (!window_)
        return;
    if (show)
        SDL_ShowWindow(window_);
    else
        SDL_HideWindow(window_);
}

bool CWnd::IsWindowVisible() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}

void CWnd::SetIcon(Win32::HICON icon)
{
    int hotX = 0, hotY = 0;
    SDL_Surface* surface = window_ ? Win32::CreateIconSurface(icon, &hotX, &hotY) : nullptr;
    if (!surface)
        return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

unsigned CWnd::WindowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void CWnd::PostMessage(unsigned message, Win32::WPARAM wParam, Win32::LPARAM lParam)
{
    CWinApp* app = AfxGetApp();
    // Without an application object, the message goes to the process-wide system queue.
    IMessageQueue& queue = app ? app->MessageQueue() : SystemMessageQueue();
    queue.Post(MSG{this, message, wParam, lParam});
}

Win32::LRESULT CWnd::WindowProc(unsigned message, Win32::WPARAM, Win32::LPARAM)
{
    if (message == Win32::WM_CLOSE)
        DestroyWindow();
    return 0;
}

CWnd* CWnd::FromId(unsigned windowId)
{
    auto found = Windows().find(windowId);
    return found == Windows().end() ? nullptr : found->second;
}
