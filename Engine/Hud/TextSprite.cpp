/*
 * Renders a line of text into a sprite once. It measures the text with a bold GDI font, draws it
 * into a 24-bit DIB section, wraps those pixels in an in-memory BMP file image, and hands that to
 * the device, which makes a colour-keyed sprite. SGdiScope releases every GDI handle when the
 * constructor leaves, including when it throws. The other methods forward to the shared sprite.
 */
#include "Engine/Hud/TextSprite.h"

#include "DX8/Direct3DDevice.h"
#include "Platform/GDI/Gdi.h"
#include "Platform/MFC/Exception.h"

#include <cstring>
#include <vector>

namespace Engine {

namespace {

// Frees the screen context, the memory context, the font and the section on every path.
struct SGdiScope {
    Win32::HDC screen = nullptr;
    Win32::HDC memory = nullptr;
    Win32::HFONT font = nullptr;
    Win32::HBITMAP section = nullptr;
    // The memory context is deleted first, so the section and font still selected into it can then
    // be deleted.
    ~SGdiScope()
    {
        if (memory)
            Win32::DeleteDC(memory);
        if (section)
            Win32::DeleteObject(section);
        if (font)
            Win32::DeleteObject(font);
        if (screen)
            Win32::ReleaseDC(nullptr, screen);
    }
};

// Writes value little-endian in the given number of bytes. Bytes past the fourth are zero, which
// lets one call emit the 16 zero bytes that end the header.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(i < 4 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
}

} // namespace

CTextSprite::CTextSprite(DX8::CDirect3DDevice* device, const char* text, std::uint32_t colour, int size)
{
    SGdiScope gdi;
    gdi.screen = Win32::GetDC(nullptr);
    // A negative height asks GDI for a character height in pixels, converted from points by the
    // screen's vertical DPI. For example, 12 points at 96 DPI gives -16.
    int height = -Win32::MulDiv(size, Win32::GetDeviceCaps(gdi.screen, Win32::LOGPIXELSY), 72);
    gdi.font = Win32::CreateFontA(height, 0, 0, 0, Win32::FW_BOLD, 0, 0, 0, Win32::DEFAULT_CHARSET, 0, 0, 0, 0,
                                  "ＭＳ Ｐゴシック");
    if (!gdi.font)
        throw new CResourceException;
    Win32::HGDIOBJ oldFont = Win32::SelectObject(gdi.screen, gdi.font);
    Win32::SIZE extent;
    int length = static_cast<int>(std::strlen(text));
    Win32::GetTextExtentPoint32A(gdi.screen, text, length, &extent);
    // Only the extent is needed from the screen context, so its old font is put back before
    // drawing happens in the memory context.
    Win32::SelectObject(gdi.screen, oldFont);
    // Text measuring 0 by 0 still gets a 1 by 1 bitmap, since a zero-sized one cannot be made.
    int w = extent.cx > 0 ? extent.cx : 1;
    int h = extent.cy > 0 ? extent.cy : 1;

    Win32::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(Win32::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A positive height makes a bottom-up DIB, the row order a BMP file stores, so the pixels copy
    // into the file image unchanged.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = Win32::BI_RGB;
    void* bits = nullptr;
    gdi.section = Win32::CreateDIBSection(gdi.screen, &info, Win32::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gdi.section || !bits)
        throw new CResourceException;
    gdi.memory = Win32::CreateCompatibleDC(gdi.screen);
    Win32::SelectObject(gdi.memory, gdi.section);
    Win32::SelectObject(gdi.memory, gdi.font);
    // Black text on white, anything else on black: the background becomes the colour key.
    Win32::COLORREF background = colour == 0 ? Win32::RGB(255, 255, 255) : Win32::RGB(0, 0, 0);
    Win32::SetBkColor(gdi.memory, background);
    Win32::SetTextColor(gdi.memory, colour);
    Win32::SetBkMode(gdi.memory, Win32::OPAQUE);
    Win32::RECT rect{0, 0, w, h};
    // Opaque mode fills the whole rectangle with the background key colour around the centred
    // glyphs.
    Win32::DrawTextA(gdi.memory, text, length, &rect, Win32::DT_SINGLELINE | Win32::DT_CENTER | Win32::DT_VCENTER);

    // BMP rows are padded to a multiple of four bytes: a 10-pixel width needs 30 bytes and is
    // stored as 32.
    std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    std::uint32_t imageSize = stride * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> file;
    // A 14-byte file header and a 40-byte info header follow, hence the pixel offset of 54.
    file.push_back('B');
    file.push_back('M');
    Put(file, 54 + imageSize, 4);
    Put(file, 0, 4);
    Put(file, 54, 4);
    Put(file, 40, 4);
    Put(file, static_cast<std::uint32_t>(w), 4);
    Put(file, static_cast<std::uint32_t>(h), 4);
    Put(file, 1, 2);
    Put(file, 24, 2);
    Put(file, Win32::BI_RGB, 4);
    Put(file, imageSize, 4);
    Put(file, 0, 16);
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    file.insert(file.end(), pixels, pixels + imageSize);

    // COLORREF keeps red in its low byte. The key swaps red and blue into D3DCOLOR order with full
    // alpha, so the white or black background is what becomes transparent.
    D3DCOLOR key = 0xFF000000u | ((background & 0xFF) << 16) | (background & 0xFF00) | ((background >> 16) & 0xFF);
    sprite_ = CSharedPtr<DX8::CSprite>(
        device->CreateSpriteFromDIB(file.data(), static_cast<std::uint32_t>(file.size()), key));
    sprite_->SetAlpha(0.8f);
    // Linear filtering smooths the text when the sprite is drawn scaled.
    sprite_->SetTextureStageState(D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    sprite_->SetTextureStageState(D3DTSS_MINFILTER, D3DTEXF_LINEAR);
}

void CTextSprite::GetSize(int& width, int& height) const
{
    width = sprite_->GetWidth();
    height = sprite_->GetHeight();
}

void CTextSprite::SetAlpha(float alpha) { sprite_->SetAlpha(alpha); }

void CTextSprite::Draw(float x, float y) { sprite_->Draw(x, y); }

} // namespace Engine
