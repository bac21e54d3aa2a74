/*
 * Tests the glyph-sheet helpers: how one painted pixel turns into a 16-bit texel, and how
 * PaintGlyphSheet lays every printable character onto a square sheet. The sheet has a texel array
 * plus one normalised rectangle per character in coords. Tests check the rectangle bounds, that
 * ink lies inside them, wrapping onto later rows, and shrinking with scale.
 */
#include "DX8/GlyphSheet.h"

#include <gtest/gtest.h>

namespace {

TEST(GlyphSheet, TexelsAreWhiteWithTheBlueByteAsAlpha)
{
    struct Case {
        std::uint32_t pixel;
        std::uint16_t texel;
    };
    // From the cases: the top nibble of the blue byte becomes the texel's alpha, and the other
    // three nibbles are white when that alpha is nonzero. 0x0F has top nibble 0 and gives 0x0000,
    // and 0x00FFFF00 has a zero blue byte, so its other channels do not matter.
    for (Case c : {Case{0xFF, 0xFFFF}, Case{0x0F, 0x0000}, Case{0x10, 0x1FFF}, Case{0x00FFFF00, 0x0000}, Case{0x80, 0x8FFF}})
        EXPECT_EQ(DX8::GlyphSheetTexel(c.pixel), c.texel) << std::hex << c.pixel;
}

TEST(GlyphSheet, PaintsEveryPrintableCharacterInsideTheSheet)
{
    auto sheet = DX8::PaintGlyphSheet("Arial Black", 10, DX8::FONT_BOLD, 256, 1.0f);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->texels.size(), 256u * 256u);
    for (const auto& c : sheet->coords) {
        EXPECT_GE(c[0], 0.0f);
        EXPECT_LE(c[2], 1.0f);
        EXPECT_LE(c[3], 1.0f);
        EXPECT_LT(c[0], c[2]);
        EXPECT_LT(c[1], c[3]);
    }
    // Ink of "A" lies inside its rectangle and the blank has none.
    auto inked = [&](char character) {
        // coords starts at kFirstGlyph, so the character minus kFirstGlyph is its slot. Each
        // rectangle is u0, v0, u1, v1 in 0..1; times 256 they give texel columns and rows, with
        // the far edges excluded.
        const auto& c = sheet->coords[static_cast<std::size_t>(character - DX8::kFirstGlyph)];
        int count = 0;
        for (int y = static_cast<int>(c[1] * 256); y < static_cast<int>(c[3] * 256); ++y)
            for (int x = static_cast<int>(c[0] * 256); x < static_cast<int>(c[2] * 256); ++x)
                count += sheet->texels[static_cast<std::size_t>(y) * 256 + x] != 0;
        return count;
    };
    EXPECT_GT(inked('A'), 10);
    EXPECT_EQ(inked(' '), 0);
    // The first row starts at the top-left corner and later characters wrap below it.
    EXPECT_EQ(sheet->coords[0][0], 0.0f);
    // A last glyph whose top is below row 0 shows that the layout wrapped onto a later row.
    EXPECT_GT(sheet->coords[DX8::kGlyphCount - 1][1], 0.0f);
}

TEST(GlyphSheet, ScaleShrinksTheGlyphs)
{
    auto full = DX8::PaintGlyphSheet("Arial Black", 10, DX8::FONT_BOLD, 256, 1.0f);
    auto half = DX8::PaintGlyphSheet("Arial Black", 10, DX8::FONT_BOLD, 256, 0.5f);
    ASSERT_TRUE(full && half);
    // Slot 33 serves as a sample glyph. At half scale its rectangle must be under 70% of the
    // full-scale height.
    float fullHeight = full->coords[33][3] - full->coords[33][1];
    float halfHeight = half->coords[33][3] - half->coords[33][1];
    EXPECT_LT(halfHeight, fullHeight * 0.7f);
}

} // namespace
