#pragma once
// Glyphs of a system face found through fontconfig and drawn by FreeType. The
// Windows face names the game asks for are mapped to the faces installed here.
#include "Platform/GDI/GlyphSource.h"

#include <memory>
#include <string>

namespace Win32 {

// The fontconfig family a face name (code page 932) is looked up as, and whether the
// request must be drawn bold whatever weight it gives.
struct FaceMapping {
    std::string family; // UTF-8
    bool forceBold = false;
    bool japaneseFallback = false; // an unknown name: prefer a face with Japanese glyphs
};
FaceMapping MapFaceName(const std::string& faceName);

// Null when no face can be opened for the request.
std::shared_ptr<IGlyphSource> OpenFreeTypeFace(const LOGFONTA& request);

} // namespace Win32
