/*
 * Checks the text side of the GDI layer: face-name mapping, font metrics for negative (em) and
 * positive (cell) heights, gray-level glyph bitmaps, TextOut and ExtTextOut with background modes
 * and alignment, DrawText centring, measuring and wrapping, and fonts built from an injected glyph
 * source. Most tests build a Canvas, which selects a fresh font into a memory DC over a white
 * bitmap. They draw or query through that DC, then read pixels back with Inked or GetPixel. Each
 * Canvas owns its font and deletes it on destruction, so every MakeFont result goes straight into
 * one Canvas.
 */
#include "Platform/GDI/FreeTypeFace.h"
#include "Platform/GDI/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Win32;

namespace {

constexpr UINT KANJI = 0x8ABF;    // 漢
constexpr UINT KATAKANA = 0xB1;   // ｱ, half-width
constexpr UINT USER_DEFINED = 0xF040; // private use: in no installed face
const char* const PROPORTIONAL = "ＭＳ Ｐゴシック";
const char* const MONOSPACE = "ＭＳ ゴシック";

// Asks for a Shift-JIS, TrueType-preferring, antialiased font. A negative height requests the em
// size and a positive one the full cell height, as NegativeHeightIsTheEmAndPositiveTheCell checks.
// The caller owns the returned handle.
HFONT MakeFont(int height, const char* face, int weight = FW_NORMAL)
{
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, FF_MODERN, face);
}

// A white 32-bit canvas in a memory context with one font selected.
class Canvas {
public:
    // Takes ownership of font. The original bitmap and font of the new DC are kept so the
    // destructor can put them back. The white fill means Inked sees only what a test draws.
    Canvas(int width, int height, HFONT font) : font_(font)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(nullptr, width, height);
        oldBitmap_ = SelectObject(dc_, bitmap_);
        oldFont_ = SelectObject(dc_, font_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // The originals go back in before anything is deleted, because under Win32 rules an object
        // still selected into a DC cannot be deleted.
        SelectObject(dc_, oldFont_);
        SelectObject(dc_, oldBitmap_);
        DeleteObject(bitmap_);
        DeleteObject(font_);
        DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    // The box of pixels that are not white; empty (right < left) when there is none.
    RECT Inked() const
    {
        // Reads the size back from the bitmap handle, since the constructor's width and height are
        // not stored.
        BITMAP b{};
        GetObjectA(bitmap_, sizeof b, &b);
        // Starts inverted, with left and top at the far edges and right and bottom at -1, so the
        // first non-white pixel sets all four. Right and bottom are inclusive pixel coordinates: a
        // single mark at (3,4) gives {3,4,3,4}.
        RECT box{b.bmWidth, b.bmHeight, -1, -1};
        // Makes one GetPixel call per pixel, so the cost is width times height; the canvases here
        // are at most 100 by 40.
        for (int y = 0; y < b.bmHeight; ++y)
            for (int x = 0; x < b.bmWidth; ++x)
                if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
                }
        return box;
    }

private:
    HFONT font_;
    HDC dc_;
    HBITMAP bitmap_;
    // The objects the fresh DC held before the constructor's selections, restored in the
    // destructor.
    HGDIOBJ oldBitmap_;
    HGDIOBJ oldFont_;
};

// The two Japanese face names map to different families, one proportional and one fixed-pitch.
// Arial Black comes back with forceBold set, and an unknown name still yields a non-empty family
// with japaneseFallback set.
TEST(FaceNames, WindowsJapaneseFacesMapToTheIpaFamilies)
{
    EXPECT_EQ(MapFaceName(PROPORTIONAL).family, "IPAPGothic");
    EXPECT_EQ(MapFaceName(MONOSPACE).family, "IPAGothic");
    FaceMapping black = MapFaceName("Arial Black");
    EXPECT_TRUE(black.forceBold);
    EXPECT_FALSE(MapFaceName("Unknown Face").family.empty());
    EXPECT_TRUE(MapFaceName("Unknown Face").japaneseFallback);
}

// Nothing is drawn, so a 10 by 10 canvas is enough; only the selected font matters. In the
// monospace face both letters advance 10, half the 20-pixel em, which is the half-width advance.
TEST(Fonts, ProportionalAndMonospaceFacesDiffer)
{
    Canvas proportional(10, 10, MakeFont(-20, PROPORTIONAL));
    Canvas monospace(10, 10, MakeFont(-20, MONOSPACE));
    SIZE narrow{};
    SIZE wide{};
    GetTextExtentPoint32A(proportional.Dc(), "i", 1, &narrow);
    GetTextExtentPoint32A(proportional.Dc(), "W", 1, &wide);
    EXPECT_LT(narrow.cx, wide.cx);
    GetTextExtentPoint32A(monospace.Dc(), "i", 1, &narrow);
    GetTextExtentPoint32A(monospace.Dc(), "W", 1, &wide);
    EXPECT_EQ(narrow.cx, 10);
    EXPECT_EQ(wide.cx, 10);
}

// With -24 the em is 24, so a full-width kanji advances 24 and the cell is taller by the internal
// leading: tmHeight = 24 + tmInternalLeading. With 24 the cell itself is 24, ascent plus descent,
// so the em and the kanji's advance come out smaller.
TEST(Fonts, NegativeHeightIsTheEmAndPositiveTheCell)
{
    Canvas em(10, 10, MakeFont(-24, MONOSPACE));
    Canvas cell(10, 10, MakeFont(24, MONOSPACE));
    SIZE emKanji{};
    SIZE cellKanji{};
    GetTextExtentPoint32A(em.Dc(), "漢", 2, &emKanji);
    GetTextExtentPoint32A(cell.Dc(), "漢", 2, &cellKanji);
    EXPECT_EQ(emKanji.cx, 24); // a full-width glyph is one em wide
    EXPECT_LT(cellKanji.cx, 24);
    TEXTMETRICA metrics{};
    GetTextMetricsA(cell.Dc(), &metrics);
    EXPECT_EQ(metrics.tmHeight, 24);
    EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, 24);
    EXPECT_EQ(cellKanji.cy, 24);
    GetTextMetricsA(em.Dc(), &metrics);
    EXPECT_GT(metrics.tmHeight, 24);
    EXPECT_EQ(metrics.tmInternalLeading, metrics.tmHeight - 24);
}

// Asked for bold, the face reports FW_BOLD and still gives a non-empty gray outline for 'A'. The
// MAT2 is the identity: each FIXED is {fract, value}, so {0, 1} on the diagonal is 1.0.
TEST(Fonts, ArialBlackIsABoldFace)
{
    Canvas canvas(10, 10, MakeFont(-14, "Arial Black", FW_BOLD));
    TEXTMETRICA metrics{};
    GetTextMetricsA(canvas.Dc(), &metrics);
    EXPECT_EQ(metrics.tmWeight, FW_BOLD);
    GLYPHMETRICS glyph{};
    MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    EXPECT_GT(GetGlyphOutlineA(canvas.Dc(), 'A', GGO_GRAY8_BITMAP, &glyph, 0, nullptr, &identity), 0u);
}

// Glyph bitmaps as the glyph rasteriser reads them, in both faces.
TEST(GlyphOutline, Gray8BitmapsOfKanjiAndHalfWidthKatakana)
{
    // Four cases: each face with a kanji and a half-width katakana, all at an em of 32.
    for (const char* face : {PROPORTIONAL, MONOSPACE})
        for (UINT character : {KANJI, KATAKANA}) {
            // The trace prints the character code in hex, then 1 for the monospace face and 0 for
            // the proportional one. The pointer comparison works because face is always one of the
            // two constants.
            SCOPED_TRACE(::testing::Message() << std::hex << character << " in face " << (face == MONOSPACE));
            Canvas canvas(10, 10, MakeFont(-32, face));
            MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
            GLYPHMETRICS metrics{};
            // With a zero-size buffer and a null pointer, the call only returns the number of
            // bytes the bitmap needs.
            DWORD size = GetGlyphOutlineA(canvas.Dc(), character, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
            ASSERT_NE(size, GDI_ERROR);
            // GGO_GRAY8_BITMAP pads rows to 4 bytes. A black box 13 wide gives a stride of 16, and
            // the whole buffer is stride times rows.
            DWORD stride = (metrics.gmBlackBoxX + 3) & ~3u;
            ASSERT_EQ(size, stride * metrics.gmBlackBoxY);
            std::vector<std::uint8_t> levels(size);
            ASSERT_EQ(GetGlyphOutlineA(canvas.Dc(), character, GGO_GRAY8_BITMAP, &metrics, size, levels.data(), &identity),
                      size);
            // Gray levels in this format run from 0 to 64, and a solid stroke reaches 64.
            EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 64);
            // The origin's y is the top of the black box above the baseline, so it lies within the
            // em of 32.
            EXPECT_LE(metrics.gmptGlyphOrigin.y, 32);
            EXPECT_GT(metrics.gmptGlyphOrigin.y, 0);
            // In both faces a kanji advances the full em of 32 and a half-width katakana half of
            // it.
            EXPECT_EQ(metrics.gmCellIncX, character == KANJI ? 32 : 16);
            EXPECT_LE(metrics.gmBlackBoxX, static_cast<UINT>(metrics.gmCellIncX));
            // The size check is exact: even size - 1 bytes must fail.
            EXPECT_EQ(GetGlyphOutlineA(canvas.Dc(), character, GGO_GRAY8_BITMAP, &metrics, size - 1, levels.data(),
                                       &identity),
                      GDI_ERROR);
        }
}

// A space has no ink, so the bitmap size is 0. The metrics still report a 1-wide black box and a
// positive advance for moving the pen. A null MAT2 is accepted here.
TEST(GlyphOutline, BlankHasNoBitmapButAnAdvance)
{
    Canvas canvas(10, 10, MakeFont(-16, PROPORTIONAL));
    GLYPHMETRICS metrics{};
    EXPECT_EQ(GetGlyphOutlineA(canvas.Dc(), ' ', GGO_GRAY8_BITMAP, &metrics, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(metrics.gmBlackBoxX, 1u);
    EXPECT_GT(metrics.gmCellIncX, 0);
}

// USER_DEFINED and the code after it both lack a glyph. Each falls back to the same default glyph,
// with a non-empty bitmap, a positive advance and byte-for-byte identical metrics.
TEST(GlyphOutline, MissingCharacterGivesTheDefaultGlyph)
{
    Canvas canvas(10, 10, MakeFont(-16, MONOSPACE));
    GLYPHMETRICS missing{};
    GLYPHMETRICS alsoMissing{};
    DWORD size = GetGlyphOutlineA(canvas.Dc(), USER_DEFINED, GGO_GRAY8_BITMAP, &missing, 0, nullptr, nullptr);
    ASSERT_NE(size, GDI_ERROR);
    EXPECT_GT(size, 0u);
    EXPECT_GT(missing.gmCellIncX, 0);
    GetGlyphOutlineA(canvas.Dc(), USER_DEFINED + 1, GGO_GRAY8_BITMAP, &alsoMissing, 0, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(&missing, &alsoMissing, sizeof missing), 0);
}

// Runs once per background mode, each on a fresh canvas, drawing red 'A-' on a blue background at
// (5,5). In OPAQUE mode the top-left of the cell turns blue even where the glyph has no ink; in
// TRANSPARENT mode it stays white. In both modes the pixel just past the extent stays white, and
// all ink, opaque fill included, stays inside the measured box.
TEST(TextOut, OpaqueFillsTheCellAndTransparentKeepsTheBackground)
{
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas canvas(60, 30, MakeFont(-16, PROPORTIONAL));
        SetBkMode(canvas.Dc(), mode);
        SetBkColor(canvas.Dc(), RGB(0, 0, 255));
        SetTextColor(canvas.Dc(), RGB(255, 0, 0));
        SIZE extent{};
        GetTextExtentPoint32A(canvas.Dc(), "A-", 2, &extent);
        TextOutA(canvas.Dc(), 5, 5, "A-", 2);
        COLORREF corner = GetPixel(canvas.Dc(), 5, 5);
        EXPECT_EQ(corner, mode == OPAQUE ? RGB(0, 0, 255) : RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(canvas.Dc(), 5 + extent.cx, 5), RGB(255, 255, 255));
        RECT inked = canvas.Inked();
        EXPECT_GE(inked.left, 5);
        EXPECT_LT(inked.right, 5 + extent.cx);
        EXPECT_LT(inked.bottom, 5 + extent.cy);
    }
}

// TA_RIGHT makes the string end at x and TA_CENTER puts its middle at x. The opaque black
// background makes the whole cell count as ink, so the inked width equals the extent.
TEST(TextOut, AlignmentMovesTheReferencePoint)
{
    struct Case {
        UINT align;
        int expectedLeft; // relative to x, in text widths
    };
    for (Case c : {Case{TA_LEFT, 0}, Case{TA_RIGHT, -2}, Case{TA_CENTER, -1}}) {
        Canvas canvas(100, 30, MakeFont(-16, MONOSPACE));
        SetBkMode(canvas.Dc(), OPAQUE);
        SetBkColor(canvas.Dc(), RGB(0, 0, 0));
        SetTextAlign(canvas.Dc(), c.align);
        SIZE extent{};
        GetTextExtentPoint32A(canvas.Dc(), "AB", 2, &extent);
        // Drawn at y = 0 with no rectangle or spacing array; the default vertical alignment TA_TOP
        // puts the cell at row 0.
        ExtTextOutA(canvas.Dc(), 50, 0, 0, nullptr, "AB", 2, nullptr);
        RECT inked = canvas.Inked();
        // 'AB' in the monospace face at em 16 is 16 wide, so x = 50 gives left edges of 50, 50 -
        // 2*16/2 = 34 and 50 - 16/2 = 42.
        EXPECT_EQ(inked.left, 50 + c.expectedLeft * extent.cx / 2) << c.align;
        EXPECT_EQ(inked.right - inked.left + 1, extent.cx);
    }
}

// Centred in 100 by 40, the 16-wide opaque cell of 'ab' starts at (100 - 16) / 2 = 42. The
// vertical start uses the same integer halving of the free height.
TEST(DrawText, CentresASingleLineAndMeasuresLines)
{
    Canvas canvas(100, 40, MakeFont(-16, MONOSPACE));
    SetBkMode(canvas.Dc(), OPAQUE);
    SetBkColor(canvas.Dc(), RGB(0, 0, 0));
    SIZE extent{};
    GetTextExtentPoint32A(canvas.Dc(), "ab", 2, &extent);
    RECT box{0, 0, 100, 40};
    DrawTextA(canvas.Dc(), "ab", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT inked = canvas.Inked();
    EXPECT_EQ(inked.left, (100 - extent.cx) / 2);
    EXPECT_EQ(inked.top, (40 - extent.cy) / 2);

    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT draws nothing: it grows measured to fit and returns the height. Two lines give
    // twice the line height. The width is that of the longer line 'abcd', twice 'ab', so 32.
    int height = DrawTextA(canvas.Dc(), "ab\nabcd", -1, &measured, DT_CALCRECT);
    EXPECT_EQ(height, 2 * extent.cy);
    EXPECT_EQ(measured.bottom, 2 * extent.cy);
    EXPECT_EQ(measured.right, 2 * extent.cx);
}

TEST(DrawText, WordBreakWrapsAtTheRectangleWidth)
{
    Canvas canvas(100, 40, MakeFont(-16, MONOSPACE));
    RECT measured{0, 0, 40, 0}; // five half-width characters fit
    // The text breaks at the blank into two lines. The five-character 'defgh' is exactly 40 wide,
    // so right stays 40.
    int height = DrawTextA(canvas.Dc(), "abc defgh", -1, &measured, DT_CALCRECT | DT_WORDBREAK);
    TEXTMETRICA metrics{};
    GetTextMetricsA(canvas.Dc(), &metrics);
    EXPECT_EQ(height, 2 * metrics.tmHeight);
    EXPECT_EQ(measured.right, 40);

    // Without blanks the text breaks between characters: two kanji of 16 fit in 40.
    RECT kanji{0, 0, 40, 0};
    // Five kanji of 16 fit two, two and one per line, giving three lines, and the widest line is
    // 32.
    height = DrawTextA(canvas.Dc(), "漢字漢字漢", -1, &kanji, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(height, 3 * metrics.tmHeight);
    EXPECT_EQ(kanji.right, 32);
}

// A glyph source of fixed shapes lets a test drive a font without a face.
class SquareGlyphs : public IGlyphSource {
public:
    FontMetrics Metrics() const override { return {10, 2, 0, 6, 6, FW_NORMAL, false, true}; }
    const Glyph& GetGlyph(char32_t) override { return glyph_; }

private:
    // A 2 by 2 bitmap: three full-intensity bytes and a 0 at the bottom right.
    Glyph glyph_{2, 2, 1, 8, 6, {255, 255, 255, 0}};
};

TEST(GlyphSource, InjectedSourceDrivesTextAndOutlines)
{
    // The font wraps the shared source, so TextOut and GetGlyphOutline both read its glyph and no
    // face is loaded.
    Canvas canvas(20, 20, CreateFontFromGlyphSource(std::make_shared<SquareGlyphs>()));
    SetBkMode(canvas.Dc(), TRANSPARENT);
    TextOutA(canvas.Dc(), 0, 0, "x", 1);
    // Baseline at 10; the box's top is 8 above it, one pixel right of the pen.
    EXPECT_EQ(GetPixel(canvas.Dc(), 1, 2), RGB(0, 0, 0));
    // (2,3) is the second row's right pixel, which is 0 in the source, so it stays white.
    EXPECT_EQ(GetPixel(canvas.Dc(), 2, 3), RGB(255, 255, 255));
    GLYPHMETRICS metrics{};
    std::uint8_t levels[8];
    // The 2-wide rows are padded to 4, so two rows need 8 bytes. levels[0] is the source's 255
    // scaled to the top level 64; levels[5] is row 1, column 1, the source's 0.
    EXPECT_EQ(GetGlyphOutlineA(canvas.Dc(), 'x', GGO_GRAY8_BITMAP, &metrics, sizeof levels, levels, nullptr), 8u);
    EXPECT_EQ(levels[0], 64);
    EXPECT_EQ(levels[5], 0);
}

} // namespace
