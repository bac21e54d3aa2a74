/*
 * Draws code-page-932 text in black without GDI's own text output. Each character, one or two
 * bytes, gets its glyph as an 8-bit grey coverage bitmap from the context's font. Every covered
 * pixel under the glyph is read and darkened toward black in proportion to coverage. A
 * measure-only pass fetches the same glyphs but only sums their advances. The centred variants
 * measure first and then draw at the computed offset.
 */
#include "Bitmap/GlyphText.h"

#include "Platform/Win32/CodePage.h"

#include <string>
#include <string_view>
#include <vector>

using namespace Win32;

namespace {

// A code above 0xFF gives its lead byte then its trail byte, e.g. 0x82A0 gives 0x82, 0xA0; a code
// of 0 gives text that reads as empty.
std::string CharacterText(unsigned character)
{
    std::string text;
    if (character > 0xFF)
        text += static_cast<char>((character >> 8) & 0xFF);
    text += static_cast<char>(character & 0xFF);
    return text;
}

// Darkens one channel by a coverage of 0-255 (255 paints black).
int Darken(int channel, int coverage) { return (coverage + channel * (255 - coverage)) / 256; }

} // namespace

GlyphTextExtent DrawGlyphText(HDC dc, int x, int y, const char* text, bool measureOnly)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    std::vector<std::uint8_t> levels;
    // Null text is treated as empty and gives width 0.
    std::string_view view(text ? text : "");
    int penX = x;
    int width = 0;
    for (std::size_t pos = 0; pos < view.size();) {
        std::size_t length = Cp932CharLength(view, pos);
        unsigned character = static_cast<unsigned char>(view[pos]);
        if (length == 2)
            character = character << 8 | static_cast<unsigned char>(view[pos + 1]);
        pos += length;

        GLYPHMETRICS glyph{};
        // The first call only asks for the buffer size; a glyph with no pixels returns 0, skips
        // the second call, and still advances the pen.
        DWORD size = GetGlyphOutlineA(dc, character, GGO_GRAY8_BITMAP, &glyph, 0, nullptr, &identity);
        // A single failing character aborts the whole text with an empty extent, even in the
        // middle of drawing.
        if (size == GDI_ERROR)
            return {0, 0};
        // The buffer only grows, so it is reused across characters.
        if (levels.size() < size)
            levels.resize(size);
        if (size > 0 && GetGlyphOutlineA(dc, character, GGO_GRAY8_BITMAP, &glyph, size, levels.data(), &identity) == GDI_ERROR)
            return {0, 0};
        if (!measureOnly) {
            // Gray rows are padded to four bytes, e.g. a black box 5 wide has a stride of 8.
            unsigned stride = (glyph.gmBlackBoxX + 3) & ~3u;
            unsigned rows = stride ? size / stride : 0;
            for (unsigned i = 0; i < rows; ++i)
                for (unsigned cx = 0; cx < glyph.gmBlackBoxX; ++cx) {
                    int level = levels[i * stride + cx];
                    if (level == 0)
                        continue;
                    int px = penX + glyph.gmptGlyphOrigin.x + static_cast<int>(cx);
                    // y is the top of the cell; adding the ascent reaches the baseline, and the
                    // glyph origin lies origin.y above it.
                    int py = y + metrics.tmAscent + static_cast<int>(i) - glyph.gmptGlyphOrigin.y;
                    COLORREF under = GetPixel(dc, px, py);
                    // Pixels outside the context's surface are skipped.
                    if (under == CLR_INVALID)
                        continue;
                    // Levels run 0 to 64 and are scaled to 0 to 255, e.g. 32 becomes 127.
                    int coverage = level * 255 / 64;
                    SetPixel(dc, px, py,
                             RGB(static_cast<BYTE>(Darken(GetRValue(under), coverage)),
                                 static_cast<BYTE>(Darken(GetGValue(under), coverage)),
                                 static_cast<BYTE>(Darken(GetBValue(under), coverage))));
                }
        }
        penX += glyph.gmCellIncX;
        width += glyph.gmCellIncX;
    }
    // The height reported is the font's ascent, not the full cell.
    return {width, metrics.tmAscent};
}

GlyphTextExtent DrawGlyphTextCentered(HDC dc, int left, int top, int right, int bottom, const char* text)
{
    GlyphTextExtent extent = DrawGlyphText(dc, 0, 0, text, true);
    // Example: in a box from 0 to 100 with text 40 wide, x is 0 + (100 - 40 - 0) / 2 = 30;
    // vertical centring uses the ascent only.
    return DrawGlyphText(dc, left + (right - extent.width - left) / 2, top + (bottom - extent.ascent - top) / 2, text);
}

GlyphTextExtent DrawGlyphChar(HDC dc, int x, int y, unsigned character, bool measureOnly)
{
    return DrawGlyphText(dc, x, y, CharacterText(character).c_str(), measureOnly);
}

GlyphTextExtent DrawGlyphCharCentered(HDC dc, int left, int top, int right, int bottom, unsigned character)
{
    return DrawGlyphTextCentered(dc, left, top, right, bottom, CharacterText(character).c_str());
}
