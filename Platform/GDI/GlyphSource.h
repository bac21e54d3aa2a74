#pragma once
// What a GDI font draws from: metrics and anti-aliased glyphs of one face at one
// size. The FreeType faces implement it; tests may hand in their own.
#include "Platform/GDI/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Win32 {

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool fixedPitch = false;
};

struct Glyph {
    int width = 0;   // black box; 0 for a blank
    int height = 0;
    int originX = 0; // pen to the black box's left edge
    int originY = 0; // baseline up to the black box's top edge
    int advance = 0;
    std::vector<std::uint8_t> coverage; // width x height, rows from the top, 0..255
};

class IGlyphSource {
public:
    virtual ~IGlyphSource() = default;
    virtual FontMetrics Metrics() const = 0;
    // A character the face lacks answers with the face's default glyph.
    virtual const Glyph& GetGlyph(char32_t character) = 0;
};

// A font object over any glyph source; DeleteObject frees it as usual.
HFONT CreateFontFromGlyphSource(std::shared_ptr<IGlyphSource> source);

} // namespace Win32
