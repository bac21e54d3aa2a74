/*
 * Tests of DrawGlyphText and its single-character and centred forms. A font made by
 * CreateFontFromGlyphSource from an IGlyphSource is selected into a CMemoryDC. DrawGlyphText then
 * asks the source for each character's glyph, blends the glyph's levels into the context and
 * returns the text's width and ascent. With the measure flag set it returns the extent without
 * drawing. The last test uses real faces instead and checks that the measured width matches
 * GetTextExtentPoint32A and that ink stays inside the black box GetGlyphOutlineA reports.
 */
#include "Bitmap/GlyphText.h"
#include "Bitmap/MemoryDC.h"
#include "Platform/GDI/GlyphSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Win32;

namespace {

// Every character is the same 4x4 glyph whose columns have levels 0, 16, 32 and 64.
class FixedGlyphs : public IGlyphSource {
public:
    FontMetrics Metrics() const override { return {12, 4, 0, 20, 20, FW_NORMAL, false, true}; }
    const Glyph& GetGlyph(char32_t character) override
    {
        // Each request is logged, so tests can see how the text was split into characters.
        requested.push_back(character);
        return glyph_;
    }
    std::vector<char32_t> requested;

private:
    Glyph glyph_{4, 4, 1, 3, 20, std::vector<std::uint8_t>{0, 64, 128, 255, 0, 64, 128, 255, 0, 64, 128, 255, 0, 64, 128, 255}};
};

class GlyphCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        source_ = std::make_shared<FixedGlyphs>();
        font_ = CreateFontFromGlyphSource(source_);
        // SelectObject returns the old font, which TearDown selects back before deleting the test
        // font.
        previous_ = dc_.SelectObject(font_);
        RECT all{0, 0, 100, 20};
        // On a white background, any drawn pixel shows as darker than 255.
        dc_.FillSolidRect(all, RGB(255, 255, 255));
    }
    void TearDown() override
    {
        dc_.SelectObject(previous_);
        DeleteObject(font_);
    }
    CMemoryDC dc_{100, 20};
    std::shared_ptr<FixedGlyphs> source_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

TEST_F(GlyphCanvas, DarkensByTheLevelsAtTheGlyphsPlace)
{
    GlyphTextExtent extent = DrawGlyphText(dc_, 10, 0, "A");
    // One character advances 20; the ascent of 12 comes from the source's metrics.
    EXPECT_EQ(extent.width, 20);
    EXPECT_EQ(extent.ascent, 12);
    // Box at x 10 + 1, y 0 + 12 - 3; on white a level v gives (g + 255 (255 - g)) / 256 with g = v 255 / 64.
    const int expected[4] = {255, 191, 127, 0};
    // Row 9 is the glyph's top row: y 0 + ascent 12 - 3. Column 11 + 3 = 14 is the full-level
    // column.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(dc_.GetPixel(11 + column, 9), RGB(expected[column], expected[column], expected[column])) << column;
    // Row 8 lies above the box and row 13 below its last row, 12, so both stay white.
    EXPECT_EQ(dc_.GetPixel(14, 8), RGB(255, 255, 255));
    EXPECT_EQ(dc_.GetPixel(14, 12), RGB(0, 0, 0));
    EXPECT_EQ(dc_.GetPixel(14, 13), RGB(255, 255, 255));
}

TEST_F(GlyphCanvas, MeasuringDrawsNothing)
{
    GlyphTextExtent extent = DrawGlyphText(dc_, 10, 0, "AB", true);
    // Two characters at 20 each. Nothing is drawn, so the full-level pixel stays white.
    EXPECT_EQ(extent.width, 40);
    EXPECT_EQ(dc_.GetPixel(14, 12), RGB(255, 255, 255));
}

TEST_F(GlyphCanvas, CharactersAreSplitAsCodePage932)
{
    struct Case {
        std::string text;
        std::vector<char32_t> characters;
    };
    const Case cases[] = {
        {"Ab", {U'A', U'b'}},
        {"\xB1", {U'\uFF71'}},          // half-width katakana: one byte
        {"\x8A\xBF", {U'\u6F22'}},      // one double-byte character
        {"\x8A\xBF\x8A\xBF", {U'\u6F22', U'\u6F22'}},
        {std::string("a\0b", 3), {U'a'}}, // a zero byte ends the text
    };
    for (const Case& c : cases) {
        source_->requested.clear();
        // c_str() ends at the first zero byte, so the last case stops after 'a'.
        GlyphTextExtent extent = DrawGlyphText(dc_, 0, 0, c.text.c_str(), true);
        // Width counts characters, not bytes: a double-byte pair advances 20 only once.
        EXPECT_EQ(extent.width, 20 * static_cast<int>(c.characters.size())) << c.text;
        EXPECT_EQ(source_->requested.front(), c.characters.front()) << c.text;
        EXPECT_EQ(source_->requested.back(), c.characters.back()) << c.text;
    }
    // A lead byte at the end stands alone.
    EXPECT_EQ(DrawGlyphText(dc_, 0, 0, "a\x8A", true).width, 40);
}

TEST_F(GlyphCanvas, CentredTextSitsInTheMiddleOfTheBox)
{
    // Two characters: width 40, ascent 12, in a 100 x 20 box: drawn at (30, 4).
    GlyphTextExtent extent = DrawGlyphTextCentered(dc_, 0, 0, 100, 20, "AB");
    EXPECT_EQ(extent.width, 40);
    // Centring gives x (100 - 40) / 2 = 30 and y (20 - 12) / 2 = 4. Glyph column 3 is full level
    // (black), and column 2 gives 127.
    EXPECT_EQ(dc_.GetPixel(30 + 1 + 3, 4 + 12 - 3), RGB(0, 0, 0));
    EXPECT_EQ(dc_.GetPixel(30 + 1 + 2, 4 + 12 - 3), RGB(127, 127, 127));
    // The second character starts 20 further on; row 4 + 12 is the last row of its box (13 to 16).
    EXPECT_EQ(dc_.GetPixel(30 + 20 + 1 + 3, 4 + 12), RGB(0, 0, 0));
}

TEST_F(GlyphCanvas, CharacterCodesCarryTheLeadByteHigh)
{
    source_->requested.clear();
    // The lead byte in the high byte makes this the same character as the two-byte string in the
    // earlier test.
    DrawGlyphChar(dc_, 0, 0, 0x8ABF, true);
    EXPECT_EQ(source_->requested.front(), U'\u6F22');
    GlyphTextExtent extent = DrawGlyphCharCentered(dc_, 0, 0, 100, 20, 'A');
    EXPECT_EQ(extent.width, 20);
    // One character of width 20 is centred at (100 - 20) / 2 = 40.
    EXPECT_EQ(dc_.GetPixel(40 + 1 + 3, 4 + 12 - 3), RGB(0, 0, 0));
}

// With the real faces: what is measured is what is drawn, and ink stays in the black box.
TEST(GlyphTextIpa, KanjiDrawsInsideItsBlackBox)
{
    for (const char* face : {"ＭＳ Ｐゴシック", "ＭＳ ゴシック"}) {
        CMemoryDC dc(64, 40);
        RECT all{0, 0, 64, 40};
        dc.FillSolidRect(all, RGB(255, 255, 255));
        HFONT font = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0,
                                 ANTIALIASED_QUALITY, FF_MODERN, face);
        ASSERT_NE(font, nullptr);
        HGDIOBJ previous = dc.SelectObject(font);
        // The text is measured and then drawn at the same place; both must agree with GDI's own
        // extent below.
        GlyphTextExtent measured = DrawGlyphText(dc, 4, 4, "漢ｱ", true);
        GlyphTextExtent drawn = DrawGlyphText(dc, 4, 4, "漢ｱ");
        EXPECT_EQ(measured.width, drawn.width);
        SIZE extent{};
        // 3 bytes: one double-byte character and one single-byte character.
        GetTextExtentPoint32A(dc, "漢ｱ", 3, &extent);
        EXPECT_EQ(drawn.width, extent.cx);

        GLYPHMETRICS glyph{};
        GetGlyphOutlineA(dc, 0x8ABF, GGO_GRAY8_BITMAP, &glyph, 0, nullptr, nullptr);
        // The black box is placed from the glyph origin: its left edge is the pen x plus origin x,
        // and its top is the baseline (4 + ascent) minus origin y.
        int boxLeft = 4 + glyph.gmptGlyphOrigin.x;
        int boxTop = 4 + drawn.ascent - glyph.gmptGlyphOrigin.y;
        int inked = 0;
        // The scan stops at the first character's advance, so the second character's ink falls
        // outside it.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 4 + glyph.gmCellIncX; ++x)
                if (dc.GetPixel(x, y) != RGB(255, 255, 255)) {
                    ++inked;
                    EXPECT_GE(x, boxLeft);
                    EXPECT_LT(x, boxLeft + static_cast<int>(glyph.gmBlackBoxX));
                    EXPECT_GE(y, boxTop);
                    EXPECT_LT(y, boxTop + static_cast<int>(glyph.gmBlackBoxY));
                }
        // Requiring some ink keeps the box checks from passing on an empty picture.
        EXPECT_GT(inked, 20);
        dc.SelectObject(previous);
        DeleteObject(font);
    }
}

} // namespace
