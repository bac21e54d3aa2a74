#include "Platform/Win32/Cursor.h"

#include "Platform/Win32/ClientArea.h"
#include "Platform/Win32/User.h"

#include <SDL.h>

namespace Win32 {

namespace {

// The window the cursor's coordinates are taken in: the one with the mouse, or else the
// one with the keyboard, or else the game's drawing window when the caller draws.
SDL_Window* CursorWindow()
{
    if (SDL_Window* window = SDL_GetMouseFocus())
        return window;
    if (SDL_Window* window = SDL_GetKeyboardFocus())
        return window;
    return SDL_GL_GetCurrentWindow();
}

// The key that produces the virtual-key code; SDLK_UNKNOWN for codes the game never asks.
SDL_Keycode KeyOf(int key)
{
    if (key >= 'A' && key <= 'Z')
        return SDLK_a + (key - 'A');
    if (key >= '0' && key <= '9')
        return key;
    if (key >= static_cast<int>(VK_F1) && key <= static_cast<int>(VK_F12))
        return SDLK_F1 + (key - static_cast<int>(VK_F1));
    if (key >= static_cast<int>(VK_NUMPAD1) && key <= static_cast<int>(VK_NUMPAD9))
        return SDLK_KP_1 + (key - static_cast<int>(VK_NUMPAD1));
    switch (static_cast<unsigned>(key)) {
    case VK_NUMPAD0: return SDLK_KP_0;
    case VK_MULTIPLY: return SDLK_KP_MULTIPLY;
    case VK_ADD: return SDLK_KP_PLUS;
    case VK_SUBTRACT: return SDLK_KP_MINUS;
    case VK_DECIMAL: return SDLK_KP_PERIOD;
    case VK_DIVIDE: return SDLK_KP_DIVIDE;
    case VK_BACK: return SDLK_BACKSPACE;
    case VK_TAB: return SDLK_TAB;
    case VK_RETURN: return SDLK_RETURN;
    case VK_PAUSE: return SDLK_PAUSE;
    case VK_ESCAPE: return SDLK_ESCAPE;
    case VK_SPACE: return SDLK_SPACE;
    case VK_PRIOR: return SDLK_PAGEUP;
    case VK_NEXT: return SDLK_PAGEDOWN;
    case VK_END: return SDLK_END;
    case VK_HOME: return SDLK_HOME;
    case VK_LEFT: return SDLK_LEFT;
    case VK_UP: return SDLK_UP;
    case VK_RIGHT: return SDLK_RIGHT;
    case VK_DOWN: return SDLK_DOWN;
    case VK_INSERT: return SDLK_INSERT;
    case VK_DELETE: return SDLK_DELETE;
    default: return SDLK_UNKNOWN;
    }
}

bool IsHeld(int key)
{
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    switch (static_cast<unsigned>(key)) {
    case VK_LBUTTON: return (buttons & SDL_BUTTON_LMASK) != 0;
    case VK_RBUTTON: return (buttons & SDL_BUTTON_RMASK) != 0;
    case VK_MBUTTON: return (buttons & SDL_BUTTON_MMASK) != 0;
    // The generic modifier codes stand for either side's key.
    case VK_SHIFT: return keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT];
    case VK_CONTROL: return keys[SDL_SCANCODE_LCTRL] || keys[SDL_SCANCODE_RCTRL];
    case VK_MENU: return keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT];
    default: break;
    }
    SDL_Keycode keycode = KeyOf(key);
    return keycode != SDLK_UNKNOWN && keys[SDL_GetScancodeFromKey(keycode)];
}

// Where the window's client area starts on the screen.
SDL_Point WindowOrigin(SDL_Window* window)
{
    SDL_Point origin{0, 0};
    SDL_GetWindowPosition(window, &origin.x, &origin.y);
    return origin;
}

} // namespace

// SDL gives and takes the cursor in the window's own pixels; a screen point is those plus the
// window's position. The picture's scale and bars are ClientToScreen's business alone.
bool GetCursorPos(int& x, int& y)
{
    SDL_GetMouseState(&x, &y);
    if (SDL_Window* window = CursorWindow()) {
        const SDL_Point origin = WindowOrigin(window);
        x += origin.x;
        y += origin.y;
    }
    return true;
}

bool SetCursorPos(int x, int y)
{
    SDL_Window* window = CursorWindow();
    if (!window)
        return SDL_WarpMouseGlobal(x, y) == 0;
    const SDL_Point origin = WindowOrigin(window);
    SDL_WarpMouseInWindow(window, x - origin.x, y - origin.y);
    return true;
}

void GetClientRect(SDL_Window* window, int& width, int& height) { GetClientSize(window, width, height); }

void ClientToScreen(SDL_Window* window, int& x, int& y)
{
    ClientToWindow(window, x, y);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    x += left;
    y += top;
}

void ScreenToClient(SDL_Window* window, int& x, int& y)
{
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    x -= left;
    y -= top;
    WindowToClient(window, x, y);
}

std::int16_t GetAsyncKeyState(int virtualKey) { return IsHeld(virtualKey) ? static_cast<std::int16_t>(0x8000) : 0; }

} // namespace Win32
