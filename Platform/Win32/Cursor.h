#pragma once
// The mouse cursor and the keys held down, as the window system's polling calls give
// them. Screen coordinates are a window's position plus the point inside it: SDL knows
// the cursor only relative to the window it is in.
#include <cstdint>

struct SDL_Window;

namespace Win32 {

// The cursor in screen coordinates, read from the window that has the mouse (or else the
// keyboard, or else the calling thread's drawing window). Safe to call from a worker
// thread: no events are pumped.
bool GetCursorPos(int& x, int& y);
// Moves the cursor to a screen point inside that same window; with no such window, to
// that point of the screen.
bool SetCursorPos(int x, int y);
// The size of the window's picture in pixels (ClientArea.h): a full-screen window's
// points are those of its picture, however large it is shown.
void GetClientRect(SDL_Window* window, int& width, int& height);
void ClientToScreen(SDL_Window* window, int& x, int& y);
void ScreenToClient(SDL_Window* window, int& x, int& y);
// The top bit (0x8000) is set while the key or mouse button of the virtual-key code is held.
std::int16_t GetAsyncKeyState(int virtualKey);

} // namespace Win32
