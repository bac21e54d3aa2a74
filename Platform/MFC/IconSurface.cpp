/*
 * Converts a GDI-style icon into a 32-bit ARGB SDL surface. GetIconInfo supplies mask and colour
 * bitmaps, and ReadPixels reads each one through GetDIBits as top-down 32-bit rows. Each pixel
 * becomes transparent where the mask is not black and opaque colour elsewhere. The bitmaps from
 * GetIconInfo are deleted whether or not a surface results.
 */
#include "Platform/MFC/IconSurface.h"

#include "Platform/GDI/Gdi.h"

#include <SDL.h>
#include <vector>

namespace Win32 {

namespace {

// The bitmap's rows from the top as 0x00RRGGBB values.
bool ReadPixels(HBITMAP bitmap, int width, int height, std::uint32_t* pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, so pixels[0] is the top-left pixel.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    int read = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // Succeeds only when every row was copied.
    return read == height;
}

} // namespace

SDL_Surface* CreateIconSurface(HICON icon, int* hotX, int* hotY)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return nullptr;
    SDL_Surface* surface = nullptr;
    BITMAP size{};
    if (info.hbmColor && GetObjectA(info.hbmColor, sizeof size, &size)) {
        int width = size.bmWidth, height = size.bmHeight;
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        std::vector<std::uint32_t> mask(static_cast<std::size_t>(width) * height), colors(mask.size());
        if (surface && ReadPixels(info.hbmMask, width, height, mask.data()) &&
            ReadPixels(info.hbmColor, width, height, colors.data())) {
            *hotX = static_cast<int>(info.xHotspot);
            *hotY = static_cast<int>(info.yHotspot);
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
                for (int x = 0; x < width; ++x) {
                    std::size_t at = static_cast<std::size_t>(y) * width + x;
                    // A mask pixel that is not black makes the pixel fully transparent (alpha 0);
                    // otherwise the colour gets alpha 0xFF.
                    row[x] = mask[at] & 0xFFFFFF ? 0 : (colors[at] & 0xFFFFFF) | 0xFF000000;
                }
            }
        } else {
            // Frees a surface that was made before a failed read. When creation itself failed the
            // surface is null, which SDL_FreeSurface accepts.
            SDL_FreeSurface(surface);
            surface = nullptr;
        }
    }
    // The bitmaps GetIconInfo returned are released on this path even when no surface was made.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return surface;
}

} // namespace Win32
