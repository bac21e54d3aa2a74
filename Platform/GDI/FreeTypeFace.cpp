/*
 * Turns a LOGFONTA request into a glyph source. The face name is mapped to a fontconfig family,
 * fontconfig picks a scalable file matching weight, slant and, if asked, Japanese coverage, and
 * FreeType opens it. SetUp converts the request's height into an em size and GDI-style metrics,
 * and decides whether to embolden or shear glyphs the file lacks. GetGlyph then renders characters
 * on demand into a per-face cache of grey coverage bitmaps. A single FreeType library, initialised
 * together with fontconfig, is shared by every face through a shared pointer.
 */
#include "Platform/GDI/FreeTypeFace.h"

#include "Platform/Win32/CodePage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace Win32 {
namespace {

// One FreeType library for the process; every face keeps it alive.
class FreeTypeLibrary {
public:
    // Get yields null unless both FreeType and fontconfig initialised, and OpenFreeTypeFace checks
    // that before opening anything.
    FreeTypeLibrary() { ok_ = FT_Init_FreeType(&library_) == 0 && FcInit(); }
    ~FreeTypeLibrary()
    {
        if (library_)
            FT_Done_FreeType(library_);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library Get() const { return ok_ ? library_ : nullptr; }

    static std::shared_ptr<FreeTypeLibrary> Shared()
    {
        // Each face holds a copy of this pointer, so the library is released only after the last
        // face has called FT_Done_Face.
        static std::shared_ptr<FreeTypeLibrary> library = std::make_shared<FreeTypeLibrary>();
        return library;
    }

private:
    FT_Library library_ = nullptr;
    bool ok_ = false;
};

struct MatchedFile {
    std::string path;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    bool monospace = false;
};

bool MatchFile(const FaceMapping& mapping, bool bold, bool italic, MatchedFile& out)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(mapping.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // An unknown name asks for Japanese language coverage so that the matched file can draw
    // Japanese characters.
    if (mapping.japaneseFallback)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Configuration and default substitutions must run before FcFontMatch so that aliases such as
    // sans-serif resolve to an installed family.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        out.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &out.slant);
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
        // Dual-width faces count as fixed pitch, as mono ones do.
        out.monospace = spacing == FC_MONO || spacing == FC_DUAL;
    }
    FcPatternDestroy(match);
    return found;
}

class FreeTypeFace : public IGlyphSource {
public:
    FreeTypeFace(std::shared_ptr<FreeTypeLibrary> library, FT_Face face) : library_(std::move(library)), face_(face) {}
    ~FreeTypeFace() override { FT_Done_Face(face_); }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool SetUp(const LOGFONTA& request, const MatchedFile& file, bool bold)
    {
        // GDI heights: negative is the em height, positive the cell (ascent + descent).
        double units = face_->units_per_EM;
        double winAscent = face_->ascender;
        double winDescent = -face_->descender;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2))) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                winAscent = os2->usWinAscent;
                winDescent = os2->usWinDescent;
            }
            metrics_.averageWidth = os2->xAvgCharWidth;
        }
        // Example with 1000 units, winAscent 900 and winDescent 300: lfHeight -12 gives em 12,
        // lfHeight 16 gives em 16 * 1000 / 1200 (about 13.33), and zero falls back to 12.
        double em = request.lfHeight < 0 ? -request.lfHeight
                    : request.lfHeight > 0 ? request.lfHeight * units / (winAscent + winDescent)
                                           : 12.0;
        // The size is given in 26.6 fixed point at 72 dpi, so one em comes out as em pixels.
        if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
            return false;
        double scale = em / units;
        metrics_.ascent = static_cast<int>(std::lround(winAscent * scale));
        metrics_.descent = static_cast<int>(std::lround(winDescent * scale));
        // For a cell height, the descent is recomputed so that ascent plus descent equals lfHeight
        // exactly despite rounding. With the numbers above, this gives ascent 12, descent 4 and
        // internal leading 16 - 13 = 3.
        if (request.lfHeight > 0)
            metrics_.descent = request.lfHeight - metrics_.ascent;
        metrics_.internalLeading = std::max(0, metrics_.ascent + metrics_.descent - static_cast<int>(std::lround(em)));
        metrics_.averageWidth = static_cast<int>(std::lround(metrics_.averageWidth * scale));
        metrics_.maxWidth = static_cast<int>(std::lround(face_->max_advance_width * scale));
        metrics_.weight = bold ? FW_BOLD : FW_NORMAL;
        metrics_.italic = request.lfItalic != 0;
        metrics_.fixedPitch = file.monospace;
        // Bolding is synthesised only when the matched file is lighter than demibold, so a real
        // bold file is not thickened twice.
        embolden_ = bold && file.weight < FC_WEIGHT_DEMIBOLD;
        // An upright file asked for italics gets a shear transform, applied to every glyph loaded
        // afterwards.
        if (request.lfItalic && file.slant == FC_SLANT_ROMAN) {
            FT_Matrix shear{0x10000, 0x3666, 0, 0x10000};
            FT_Set_Transform(face_, &shear, nullptr);
        }
        return true;
    }

    FontMetrics Metrics() const override { return metrics_; }

    const Glyph& GetGlyph(char32_t character) override
    {
        auto cached = glyphs_.find(character);
        if (cached != glyphs_.end())
            return cached->second;
        // The entry is inserted before loading, so a character whose load or render fails stays
        // cached with the glyph's default values and is not retried.
        Glyph& glyph = glyphs_[character];
        // Index 0 is the face's own default glyph, drawn for a character it lacks.
        FT_UInt index = FT_Get_Char_Index(face_, character);
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0)
            return glyph;
        FT_GlyphSlot slot = face_->glyph;
        if (embolden_)
            FT_GlyphSlot_Embolden(slot);
        // Rounds the 26.6 advance to whole pixels: 500 becomes (500 + 32) >> 6 = 8.
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.originX = slot->bitmap_left;
        glyph.originY = slot->bitmap_top;
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
        // Rows are copied one at a time because the FreeType bitmap's pitch may exceed its width;
        // coverage stays tightly packed at width bytes per row.
        for (int y = 0; y < glyph.height; ++y)
            std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width,
                        bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, static_cast<std::size_t>(glyph.width));
        return glyph;
    }

private:
    std::shared_ptr<FreeTypeLibrary> library_;
    FT_Face face_;
    FontMetrics metrics_;
    bool embolden_ = false;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

} // namespace

// An empty name is treated like the listed proportional Japanese names. Any name not listed is
// converted from code page 932 to UTF-8 and matched with Japanese coverage preferred.
FaceMapping MapFaceName(const std::string& faceName)
{
    // The Windows Japanese faces have no alias on this system: name their IPA equivalents.
    if (faceName.empty() || faceName == "ＭＳ Ｐゴシック" || faceName == "MS PGothic" || faceName == "ＭＳ ＵＩ Gothic")
        return {"IPAPGothic", false, false};
    if (faceName == "ＭＳ ゴシック" || faceName == "MS Gothic")
        return {"IPAGothic", false, false};
    if (faceName == "Arial Black")
        return {"sans-serif", true, false};
    return {Cp932ToUtf8(faceName), false, true};
}

std::shared_ptr<IGlyphSource> OpenFreeTypeFace(const LOGFONTA& request)
{
    std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::Shared();
    if (!library->Get())
        return nullptr;
    // lfFaceName may fill all 32 bytes without a terminator, so its length is bounded by the
    // array.
    std::string faceName(request.lfFaceName, strnlen(request.lfFaceName, sizeof request.lfFaceName));
    FaceMapping mapping = MapFaceName(faceName);
    // Weights from 600 up, or a forced-bold mapping, ask fontconfig for bold.
    bool bold = mapping.forceBold || request.lfWeight >= 600;
    MatchedFile file;
    if (!MatchFile(mapping, bold, request.lfItalic != 0, file))
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library->Get(), file.path.c_str(), file.index, &face) != 0)
        return nullptr;
    auto source = std::make_shared<FreeTypeFace>(library, face);
    // On failure the only reference is dropped here, which closes the face.
    if (!source->SetUp(request, file, bold))
        return nullptr;
    return source;
}

} // namespace Win32
