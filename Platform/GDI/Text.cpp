// Fonts, text measuring and drawing, text metrics and glyph outlines.
#include "Platform/GDI/FreeTypeFace.h"
#include "Platform/GDI/GdiInternal.h"
#include "Platform/Win32/CodePage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace Win32 {
namespace {

// Stands in when no face can be opened at all: text measures but draws nothing.
class BlankGlyphSource : public IGlyphSource {
public:
    // Fixed metrics: an ascent of 13 plus a descent of 3 gives a 16-pixel cell, with an 8-pixel
    // average width.
    FontMetrics Metrics() const override { return {13, 3, 0, 8, 16, FW_NORMAL, false, false}; }
    const Glyph& GetGlyph(char32_t) override { return blank_; }

private:
    // A zero-size black box with an 8-pixel advance, so every character still moves the pen and
    // takes up width when measured.
    Glyph blank_{0, 0, 0, 0, 8, {}};
};

// Converts one code page 932 character (one or two bytes) to its first UTF-16 unit. A character
// that converts to nothing becomes '?'.
char32_t ToUnicode(std::string_view character)
{
    std::wstring wide = Cp932ToWide(character);
    return wide.empty() ? U'?' : static_cast<char32_t>(wide[0]);
}

// Uses the font selected into the context, or the shared default font when none is selected.
IGlyphSource& SourceOf(const DeviceContext& dc) { return *(dc.font ? dc.font : DefaultFont())->source; }

struct TextRun {
    std::vector<const Glyph*> glyphs;
    int width = 0;
};

// Measures a code page 932 string, producing one glyph pointer per character and the sum of their
// advances. When dx is given, its entries replace the advances, so dx needs one entry per
// character. The pointers refer to glyphs the source returned by reference, so the run must not
// outlive the source.
TextRun Layout(IGlyphSource& source, std::string_view text, const int* dx = nullptr)
{
    TextRun run;
    std::size_t index = 0;
    ForEachCp932Char(text, [&](std::size_t pos, std::size_t length) {
        const Glyph& glyph = source.GetGlyph(ToUnicode(text.substr(pos, length)));
        run.glyphs.push_back(&glyph);
        run.width += dx ? dx[index] : glyph.advance;
        ++index;
    });
    return run;
}

// Mixes each channel linearly, with rounding. Coverage 255 gives the over colour and 0 gives the
// under colour; coverage 128 of black over white gives (0+255*127+127)/255 = 127.
COLORREF Blend(COLORREF over, COLORREF under, int coverage)
{
    auto mix = [coverage](int a, int b) { return static_cast<BYTE>((a * coverage + b * (255 - coverage) + 127) / 255); };
    return RGB(mix(GetRValue(over), GetRValue(under)), mix(GetGValue(over), GetGValue(under)),
               mix(GetBValue(over), GetBValue(under)));
}

// Draws glyphs with the pen's top-left at (x, top); pixels outside clip are left alone.
void DrawRun(DeviceContext& dc, const TextRun& run, int x, int top, const RECT* clip, const int* dx)
{
    // Nothing is drawn when no bitmap is selected or when the context's screen flag is set.
    BitmapObject* bitmap = dc.bitmap;
    if (!bitmap || dc.screen)
        return;
    // Glyphs are placed from the baseline. Because originY is measured upward, a glyph with
    // originY 10 starts 10 rows above the baseline.
    int baseline = top + SourceOf(dc).Metrics().ascent;
    int penX = x;
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        const Glyph& glyph = *run.glyphs[i];
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx) {
                int coverage = glyph.coverage[static_cast<std::size_t>(gy) * glyph.width + gx];
                int px = penX + glyph.originX + gx;
                int py = baseline - glyph.originY + gy;
                // Zero-coverage pixels are skipped without touching the bitmap, and pixels outside
                // the bitmap are skipped before the clip test.
                if (coverage == 0 || !bitmap->Contains(px, py))
                    continue;
                if (clip && (px < clip->left || px >= clip->right || py < clip->top || py >= clip->bottom))
                    continue;
                bitmap->Set(px, py, Blend(dc.textColour, bitmap->Get(px, py), coverage));
            }
        // With dx, the pen advances by the caller's widths, matching the total that Layout added
        // up.
        penX += dx ? dx[i] : glyph.advance;
    }
}

// Line height is ascent plus descent; internal leading is not added.
int CellHeight(IGlyphSource& source)
{
    FontMetrics m = source.Metrics();
    return m.ascent + m.descent;
}

// Wraps one line at the last blank that fits, or between characters when no blank does.
void WrapLine(IGlyphSource& source, std::string_view line, int width, std::vector<std::string>& lines)
{
    // Each pass emits one line, then repeats on the remainder for as long as it is still too wide.
    while (Layout(source, line).width > width) {
        std::size_t fit = 0;
        std::size_t lastBlank = std::string_view::npos;
        int used = 0;
        // Adds up per-character widths until one overflows. fit is the byte offset just after the
        // last character that fits, and lastBlank is the last space seen before the overflow.
        for (std::size_t pos = 0; pos < line.size();) {
            std::size_t length = Cp932CharLength(line, pos);
            used += Layout(source, line.substr(pos, length)).width;
            if (used > width)
                break;
            if (line[pos] == ' ')
                lastBlank = pos;
            pos += length;
            fit = pos;
        }
        // Prefers to break at a space, but not at offset 0, which would emit an empty line without
        // progress. Otherwise it breaks after the last character that fits, or forces one
        // character so that an over-wide character still advances. For example, with width 30 and
        // 8-pixel glyphs, "ab cdef" gives "ab", then "cde", then "f".
        std::size_t cut = lastBlank != std::string_view::npos && lastBlank > 0 ? lastBlank
                          : fit > 0                                           ? fit
                                                                              : Cp932CharLength(line, 0);
        lines.emplace_back(line.substr(0, cut));
        line.remove_prefix(cut);
        // Leading spaces of the next line are dropped, so the blank where the line broke is not
        // drawn.
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
    }
    lines.emplace_back(line);
}

// The lines DrawText shows: line feeds split, word breaks wrap at the rectangle's width.
std::vector<std::string> SplitLines(IGlyphSource& source, const std::string& text, UINT format, int width)
{
    std::vector<std::string> lines;
    // Single-line text drops CR and LF bytes instead of splitting at them, and it is never
    // wrapped, even with DT_WORDBREAK.
    if (format & DT_SINGLELINE) {
        std::string line;
        for (char c : text)
            if (c != '\r' && c != '\n')
                line += c;
        lines.push_back(line);
        return lines;
    }
    std::size_t lineStart = 0;
    // pos runs up to and including text.size(), so the final line is emitted even when a trailing
    // LF leaves it empty. Stepping by whole characters keeps a trail byte from being taken for an
    // LF.
    for (std::size_t pos = 0; pos <= text.size();) {
        if (pos < text.size() && text[pos] != '\n') {
            pos += Cp932CharLength(text, pos);
            continue;
        }
        std::string_view line = std::string_view(text).substr(lineStart, pos - lineStart);
        // CRLF line endings lose their CR.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (format & DT_WORDBREAK)
            WrapLine(source, line, width, lines);
        else
            lines.emplace_back(line);
        lineStart = ++pos;
    }
    return lines;
}

// Removes the '&' mnemonic marker in front of a character, so "&&" shows a single '&' and "&File"
// shows "File". A lone '&' at the very end is kept.
std::string StripPrefixes(std::string_view text)
{
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = Cp932CharLength(text, pos);
        // Only a single-byte '&' counts as a marker, and only when a character follows it.
        if (length == 1 && text[pos] == '&' && pos + 1 < text.size()) {
            ++pos;
            length = Cp932CharLength(text, pos);
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

} // namespace

// The default font is built on first use and marked stock. If no FreeType face opens, the blank
// source keeps text measuring working while drawing nothing.
FontObject* DefaultFont()
{
    static FontObject* font = [] {
        LOGFONTA request{};
        request.lfHeight = 16;
        request.lfWeight = FW_NORMAL;
        std::shared_ptr<IGlyphSource> source = OpenFreeTypeFace(request);
        auto* object = new FontObject(source ? source : std::make_shared<BlankGlyphSource>());
        object->stock = true;
        return object;
    }();
    return font;
}

HFONT CreateFontFromGlyphSource(std::shared_ptr<IGlyphSource> source)
{
    // A null source gives a null handle, so a face that fails to open makes CreateFontIndirectA
    // return null.
    return source ? new FontObject(std::move(source)) : nullptr;
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font)
        return nullptr;
    return CreateFontFromGlyphSource(OpenFreeTypeFace(*font));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* face)
{
    LOGFONTA request{};
    request.lfHeight = height;
    request.lfWidth = width;
    request.lfEscapement = escapement;
    request.lfOrientation = orientation;
    request.lfWeight = weight;
    // The flag arguments are reduced to 0 or 1 whatever value was passed.
    request.lfItalic = static_cast<BYTE>(italic != 0);
    request.lfUnderline = static_cast<BYTE>(underline != 0);
    request.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    request.lfCharSet = static_cast<BYTE>(charSet);
    request.lfOutPrecision = static_cast<BYTE>(outPrecision);
    request.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    request.lfQuality = static_cast<BYTE>(quality);
    request.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        std::strncpy(request.lfFaceName, face, sizeof request.lfFaceName - 1);
    return CreateFontIndirectA(&request);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    if (!dc || !metrics)
        return 0;
    FontMetrics m = SourceOf(*dc).Metrics();
    *metrics = TEXTMETRICA{};
    // Height is ascent plus descent, the same value CellHeight uses for lines.
    metrics->tmHeight = m.ascent + m.descent;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmAveCharWidth = m.averageWidth;
    metrics->tmMaxCharWidth = m.maxWidth;
    metrics->tmWeight = m.weight;
    metrics->tmDigitizedAspectX = SCREEN_DPI;
    metrics->tmDigitizedAspectY = SCREEN_DPI;
    // The character range, default and break characters, and the character set are fixed values
    // that do not depend on the face.
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = m.italic ? 1 : 0;
    // GDI's pitch bit is set for variable-pitch faces.
    metrics->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? 0 : 1) | 0x04 | FF_MODERN);
    metrics->tmCharSet = SHIFTJIS_CHARSET;
    return 1;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size)
{
    // Null text is accepted only with a zero length, and negative lengths fail.
    if (!dc || !size || (!text && length > 0) || length < 0)
        return 0;
    IGlyphSource& source = SourceOf(*dc);
    size->cx = length > 0 ? Layout(source, std::string_view(text, static_cast<std::size_t>(length))).width : 0;
    size->cy = CellHeight(source);
    return 1;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const int* dx)
{
    if (!dc || (!text && length > 0))
        return 0;
    IGlyphSource& source = SourceOf(*dc);
    std::string_view view = text ? std::string_view(text, length) : std::string_view();
    TextRun run = Layout(source, view, dx);
    int height = CellHeight(source);
    // TA_CENTER includes the TA_RIGHT bit, so it is tested as a whole before TA_RIGHT. TA_BASELINE
    // likewise includes the TA_BOTTOM bit and is tested before it.
    if ((dc->textAlign & TA_CENTER) == TA_CENTER)
        x -= run.width / 2;
    else if (dc->textAlign & TA_RIGHT)
        x -= run.width;
    int top = y;
    if ((dc->textAlign & TA_BASELINE) == TA_BASELINE)
        top = y - source.Metrics().ascent;
    else if (dc->textAlign & TA_BOTTOM)
        top = y - height;
    // With ETO_OPAQUE and a rectangle, the caller's rectangle is filled. Otherwise, ETO_OPAQUE or
    // an opaque background mode fills only the text's cell box.
    if ((options & ETO_OPAQUE) && rect)
        FillPixels(*dc, *rect, dc->backgroundColour);
    else if (dc->backgroundMode == OPAQUE || (options & ETO_OPAQUE))
        FillPixels(*dc, {x, top, x + run.width, top + height}, dc->backgroundColour);
    // Clipping applies only with ETO_CLIPPED and a rectangle; in every other case DrawRun gets a
    // null clip.
    DrawRun(*dc, run, x, top, (options & ETO_CLIPPED) ? rect : nullptr, dx);
    return 1;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length)
{
    // Negative lengths are refused here because the length is passed on as unsigned.
    return length < 0 ? 0 : ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format)
{
    if (!dc || !rect || !text)
        return 0;
    // A negative length means the text ends at its NUL.
    std::string_view view = length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(length));
    // Prefixes are stripped before splitting, so wrap widths measure the text as it is shown.
    std::string shown = (format & DT_NOPREFIX) ? std::string(view) : StripPrefixes(view);
    IGlyphSource& source = SourceOf(*dc);
    int lineHeight = CellHeight(source);
    std::vector<std::string> lines = SplitLines(source, shown, format, rect->right - rect->left);
    // Every path returns this total, the number of lines times the cell height.
    int total = lineHeight * static_cast<int>(lines.size());
    // DT_CALCRECT only measures: right and bottom are set to fit the widest line and the total
    // height, and nothing is drawn. Wrapping still used the original width.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, Layout(source, line).width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    // Vertical centring and bottom alignment apply only to single-line text. For example, a
    // rectangle 40 pixels high with a 16-pixel line gets top = 12.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    for (const std::string& line : lines) {
        TextRun run = Layout(source, line);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - run.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - run.width;
        if (dc->backgroundMode == OPAQUE) {
            RECT box{x, top, x + run.width, top + lineHeight};
            // The opaque box is clipped to the rectangle unless DT_NOCLIP is set.
            if (clip)
                box = {std::max(box.left, clip->left), std::max(box.top, clip->top), std::min(box.right, clip->right),
                       std::min(box.bottom, clip->bottom)};
            FillPixels(*dc, box, dc->backgroundColour);
        }
        DrawRun(*dc, run, x, top, clip, nullptr);
        top += lineHeight;
    }
    return total;
}

DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer, const MAT2*)
{
    // Only GGO_METRICS and GGO_GRAY8_BITMAP are handled, and the transform argument is ignored.
    if (!dc || !metrics || (format != GGO_METRICS && format != GGO_GRAY8_BITMAP))
        return GDI_ERROR;
    std::string bytes;
    // Codes above 0xFF are treated as a two-byte code page 932 character, with the lead byte in
    // the high byte.
    if (character > 0xFF)
        bytes += static_cast<char>(character >> 8);
    bytes += static_cast<char>(character & 0xFF);
    const Glyph& glyph = SourceOf(*dc).GetGlyph(ToUnicode(bytes));
    // A blank reports a one-pixel black box and no bitmap, as GDI does.
    bool blank = glyph.width == 0 || glyph.height == 0;
    metrics->gmBlackBoxX = blank ? 1 : static_cast<UINT>(glyph.width);
    metrics->gmBlackBoxY = blank ? 1 : static_cast<UINT>(glyph.height);
    metrics->gmptGlyphOrigin = {glyph.originX, glyph.originY};
    metrics->gmCellIncX = static_cast<std::int16_t>(glyph.advance);
    metrics->gmCellIncY = 0;
    if (format == GGO_METRICS || blank)
        return 0;
    // Rows are padded to a multiple of 4 bytes, so a glyph 5 pixels wide uses 8-byte rows.
    DWORD stride = (static_cast<DWORD>(glyph.width) + 3) & ~3u;
    DWORD needed = stride * static_cast<DWORD>(glyph.height);
    // A null buffer or a zero size asks only for the size needed.
    if (!buffer || size == 0)
        return needed;
    if (size < needed)
        return GDI_ERROR;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memset(out, 0, needed);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            int v = glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x];
            // GRAY8 output uses 65 levels, 0 to 64: coverage 255 maps to 64 and 128 maps to 32.
            out[y * stride + x] = static_cast<std::uint8_t>((v * 64 + 127) / 255);
        }
    return needed;
}

} // namespace Win32
