#pragma once
// The texture font's glyphs: the printable ASCII characters painted once with
// GDI, white on black, into a square sheet of A4R4G4B4 texels.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace DX8 {

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

// Flags of the texture font.
enum : std::uint32_t { FONT_BOLD = 1, FONT_ITALIC = 2, FONT_FILTERED = 4 };

struct GlyphSheet {
    int side = 0;
    std::vector<std::uint16_t> texels;                     // side x side, rows from the top
    std::array<std::array<float, 4>, kGlyphCount> coords{}; // left, top, right, bottom as fractions
};

// A painted pixel's blue byte becomes white with that coverage as alpha (4 bits).
std::uint16_t GlyphSheetTexel(std::uint32_t pixel);

// heightInPoints: the font's size; textScale shrinks it for small textures.
// None when no font of that face can be made.
std::optional<GlyphSheet> PaintGlyphSheet(const char* face, int heightInPoints, std::uint32_t flags, int side,
                                          float textScale);

} // namespace DX8
