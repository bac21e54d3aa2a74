/*
 * Paints the printable ASCII glyphs of one GDI font into a square sheet and converts the result to
 * 16-bit texels. PaintGlyphSheet draws each character white on black into a 32-bit top-down DIB
 * section, packing them left to right in rows with a one-pixel gap, and records each glyph's box
 * as fractions of the side. It then turns every painted pixel into a texel through
 * GlyphSheetTexel. Every GDI object it selects is put back before it is deleted, on the success
 * path and on each failure path.
 */
#include "DX8/GlyphSheet.h"

#include "Platform/GDI/Gdi.h"

using namespace Win32;

namespace DX8 {

std::uint16_t GlyphSheetTexel(std::uint32_t pixel)
{
    // Keeps the top four bits of the blue byte as the coverage, so any byte below 16 gives 0.
    std::uint16_t alpha = static_cast<std::uint16_t>((pixel & 0xFF) >> 4);
    // Alpha goes in the top nibble and the three colour nibbles are all set. For example, byte
    // 0xFF gives 15 * 4096 + 4095 = 0xFFFF, and byte 0x80 gives 0x8FFF. An uncovered pixel stays
    // 0, which is transparent black.
    return alpha == 0 ? 0 : static_cast<std::uint16_t>(alpha * 4096 + 4095);
}

std::optional<GlyphSheet> PaintGlyphSheet(const char* face, int heightInPoints, std::uint32_t flags, int side,
                                          float textScale)
{
    BITMAPINFO info{};
    // The negative height makes the DIB top-down, so the texel rows below run from the top, as
    // GlyphSheet promises.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        DeleteDC(dc);
        return std::nullopt;
    }
    HGDIOBJ previousBitmap = SelectObject(dc, section);
    SetMapMode(dc, MM_TEXT);
    // Converts points to pixels at the device's vertical DPI scaled by textScale. For example, 12
    // pt at 96 DPI with scale 1 gives MulDiv(12, 96, 72) = 16.
    int pixels = MulDiv(heightInPoints, static_cast<int>(static_cast<float>(GetDeviceCaps(dc, LOGPIXELSY)) * textScale), 72);
    // The negative height asks for a character height of that many pixels rather than a cell
    // height.
    HFONT font = CreateFontA(-pixels, 0, 0, 0, (flags & FONT_BOLD) ? FW_BOLD : FW_NORMAL, (flags & FONT_ITALIC) ? 1 : 0,
                             0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             VARIABLE_PITCH, face);
    if (!font) {
        SelectObject(dc, previousBitmap);
        DeleteObject(section);
        DeleteDC(dc);
        return std::nullopt;
    }
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP);

    GlyphSheet sheet;
    sheet.side = side;
    float s = static_cast<float>(side);
    int x = 0;
    int y = 0;
    for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
        char text = static_cast<char>(c);
        SIZE size{};
        GetTextExtentPoint32A(dc, &text, 1, &size);
        // Starts a new row when the glyph plus its one-pixel gap would pass the right edge; the
        // row advances by this glyph's height plus one.
        if (x + size.cx + 1 > side) {
            x = 0;
            y += size.cy + 1;
        }
        // ETO_OPAQUE fills the glyph's cell with the black background colour.
        ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, &text, 1, nullptr);
        // For example, a glyph at x 30, 8 wide, on a 256 sheet gets left 30/256 and right 38/256.
        sheet.coords[static_cast<std::size_t>(c - kFirstGlyph)] = {static_cast<float>(x) / s, static_cast<float>(y) / s,
                                                                   static_cast<float>(x + size.cx) / s,
                                                                   static_cast<float>(y + size.cy) / s};
        x += size.cx + 1;
    }

    const auto* painted = static_cast<const std::uint32_t*>(bits);
    sheet.texels.resize(static_cast<std::size_t>(side) * side);
    for (std::size_t i = 0; i < sheet.texels.size(); ++i)
        sheet.texels[i] = GlyphSheetTexel(painted[i]);

    // The font and bitmap are deselected before they are deleted, restoring the DC's originals.
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteObject(font);
    DeleteObject(section);
    DeleteDC(dc);
    return sheet;
}

} // namespace DX8
