#pragma once
// A window whose picture has a fixed size (the game's 640 by 480) and may be shown larger:
// full screen, the picture is scaled into the window with its shape kept and black bars
// beside it. Client coordinates are always those of the picture.

struct SDL_Window;

namespace Win32 {

struct ClientArea {
    int x, y, width, height;
};

// The picture's place inside a window of the given size: as large as fits, centred.
ClientArea FitClientArea(int clientWidth, int clientHeight, int windowWidth, int windowHeight);

// The fixed size of the window's picture; a window without one is its own size.
void SetClientSize(SDL_Window* window, int width, int height);
void GetClientSize(SDL_Window* window, int& width, int& height);

// Between points of the window (as the window system gives them) and of its picture.
// Points on the bars lie outside the picture.
void WindowToClient(SDL_Window* window, int& x, int& y);
void ClientToWindow(SDL_Window* window, int& x, int& y);

} // namespace Win32
