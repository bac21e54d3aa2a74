/*
 * Maps between a window and the fixed-size picture shown in it. The picture size is stored in the
 * window's data slot as one packed pointer value, which GetClientSize reads back. FitClientArea
 * turns the picture and window sizes into a centred rectangle that keeps the picture's shape, and
 * both point conversions scale through that rectangle.
 */
#include "Platform/Win32/ClientArea.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Win32 {

namespace {

// Both sizes ride in the data pointer itself: nothing to free with the window.
const char ClientSizeKey[] = "Win32.ClientSize";

ClientArea AreaOf(SDL_Window* window)
{
    int clientWidth = 0, clientHeight = 0, windowWidth = 0, windowHeight = 0;
    GetClientSize(window, clientWidth, clientHeight);
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    return FitClientArea(clientWidth, clientHeight, windowWidth, windowHeight);
}

} // namespace

ClientArea FitClientArea(int clientWidth, int clientHeight, int windowWidth, int windowHeight)
{
    if (clientWidth <= 0 || clientHeight <= 0)
        return {0, 0, windowWidth, windowHeight};
    // With a 640x480 picture in a 1920x1080 window, scale = min(3, 2.25) = 2.25, giving 1440x1080
    // at x offset 240 and y offset 0.
    double scale = std::min(static_cast<double>(windowWidth) / clientWidth, static_cast<double>(windowHeight) / clientHeight);
    int width = static_cast<int>(std::lround(clientWidth * scale));
    int height = static_cast<int>(std::lround(clientHeight * scale));
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

void SetClientSize(SDL_Window* window, int width, int height)
{
    // Width goes above bit 16 and height into the low 16 bits. A packed value of 0 reads back as
    // "no size set", so a stored 0x0 falls back to the window size.
    auto packed = static_cast<std::uintptr_t>(width) << 16 | static_cast<std::uintptr_t>(height & 0xFFFF);
    SDL_SetWindowData(window, ClientSizeKey, reinterpret_cast<void*>(packed));
}

void GetClientSize(SDL_Window* window, int& width, int& height)
{
    auto packed = reinterpret_cast<std::uintptr_t>(SDL_GetWindowData(window, ClientSizeKey));
    if (packed == 0) {
        SDL_GetWindowSize(window, &width, &height);
        return;
    }
    width = static_cast<int>(packed >> 16);
    height = static_cast<int>(packed & 0xFFFF);
}

void WindowToClient(SDL_Window* window, int& x, int& y)
{
    int clientWidth = 0, clientHeight = 0;
    GetClientSize(window, clientWidth, clientHeight);
    ClientArea area = AreaOf(window);
    if (area.width <= 0 || area.height <= 0)
        return;
    // Floor keeps points left of or above the picture negative: window x 239 with area x 240 gives
    // -1 rather than 0.
    x = static_cast<int>(std::floor(static_cast<double>(x - area.x) * clientWidth / area.width));
    y = static_cast<int>(std::floor(static_cast<double>(y - area.y) * clientHeight / area.height));
}

void ClientToWindow(SDL_Window* window, int& x, int& y)
{
    int clientWidth = 0, clientHeight = 0;
    GetClientSize(window, clientWidth, clientHeight);
    ClientArea area = AreaOf(window);
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    // To the middle of the window pixels that show the client pixel.
    x = area.x + static_cast<int>((x + 0.5) * area.width / clientWidth);
    y = area.y + static_cast<int>((y + 0.5) * area.height / clientHeight);
}

} // namespace Win32
