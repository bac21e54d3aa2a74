/*
 * Turns a Windows icon into a Direct3D hardware cursor image. The icon's mask and colour bitmaps
 * are read as 32-bit top-down pixels and combined into an A8R8G8B8 surface, in which masked pixels
 * become fully transparent and the rest opaque. That surface and the icon's hotspot are then
 * handed to the device. The icon's bitmaps are deleted on every path once GetIconInfo has
 * succeeded.
 */
#include "DX8/Direct3DDevice.h"

#include "Platform/GDI/Gdi.h"

#include <vector>

namespace DX8 {

namespace {

// A bitmap's pixels as 32-bit values, rows from the top (GDI hands out bottom-up rows unless asked).
bool ReadPixels(Win32::HBITMAP bitmap, int width, int rows, std::vector<std::uint32_t>* pixels)
{
    Win32::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(Win32::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = Win32::BI_RGB;
    // The buffer is zero-filled first, and the result is true only when every row was copied.
    pixels->assign(static_cast<std::size_t>(width) * rows, 0);
    Win32::HDC dc = Win32::GetDC(nullptr);
    // GetDIBits converts the bitmap to 32 bits per pixel in the requested layout and returns the
    // number of rows it copied.
    int read = Win32::GetDIBits(dc, bitmap, 0, static_cast<Win32::UINT>(rows), pixels->data(), &info, Win32::DIB_RGB_COLORS);
    Win32::ReleaseDC(nullptr, dc);
    return read == rows;
}

} // namespace

HRESULT CDirect3DDevice::SetCursorFromIcon(Win32::HICON icon)
{
    Win32::ICONINFO info{};
    // GetIconInfo creates bitmaps that the caller must delete; the end of this method deletes
    // them.
    if (!Win32::GetIconInfo(icon, &info))
        return Com::E_FAIL;
    HRESULT result = Com::E_FAIL;
    Win32::BITMAP mask{};
    std::vector<std::uint32_t> maskPixels, colorPixels;
    IDirect3DSurface8* surface = nullptr;
    if (Win32::GetObjectA(info.hbmMask, sizeof mask, &mask)) {
        int width = mask.bmWidth;
        // A monochrome icon's mask holds the AND mask over the XOR (colour) mask.
        int height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
        // The surface is made at the icon's visible size: a monochrome 32x64 mask gives a 32x32
        // surface.
        result = m_device->CreateImageSurface(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                              D3DFMT_A8R8G8B8, &surface);
        // The mask is read at its full height, so a monochrome icon's colour half comes with it;
        // the colour bitmap, when present, is read at the surface height.
        bool read = Com::Succeeded(result) && ReadPixels(info.hbmMask, width, mask.bmHeight, &maskPixels) &&
                    (!info.hbmColor || ReadPixels(info.hbmColor, width, height, &colorPixels));
        D3DLOCKED_RECT locked;
        // A failed read turns a successful surface creation into E_FAIL; a failed creation keeps
        // its own result.
        if (!read) {
            if (Com::Succeeded(result))
                result = Com::E_FAIL;
        } else if (Com::Succeeded(result = surface->LockRect(&locked, nullptr, 0))) {
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
                for (int x = 0; x < width; ++x) {
                    std::size_t at = static_cast<std::size_t>(y) * width + x;
                    // Without a colour bitmap, the colour comes from the lower half of the mask:
                    // for a 32x32 icon, pixel (x, y) is read at index y * 32 + x + 1024.
                    std::uint32_t color = info.hbmColor ? colorPixels[at]
                                                        : maskPixels[at + static_cast<std::size_t>(height) * width];
                    // Any set RGB bit in the AND mask makes the pixel transparent black; otherwise
                    // the colour keeps its RGB and gets full alpha.
                    row[x] = maskPixels[at] & 0xFFFFFF ? 0 : (color & 0xFFFFFF) | 0xFF000000;
                }
            }
            surface->UnlockRect();
            // The cursor takes the icon's hotspot, and the method returns SetCursorProperties'
            // result.
            result = m_device->SetCursorProperties(info.xHotspot, info.yHotspot, surface);
        }
    }
    // The surface is released whether or not the device accepted it.
    if (surface)
        surface->Release();
    Win32::DeleteObject(info.hbmMask);
    Win32::DeleteObject(info.hbmColor);
    return result;
}

} // namespace DX8
