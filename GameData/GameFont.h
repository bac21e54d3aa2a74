#pragma once
// The GDI fonts the views paint their text with.
#include "Platform/GDI/Gdi.h"

namespace GameData {

// The font request: the height as given, weight 700 when bold, the Japanese
// character set, TrueType only and antialiased; face "ＭＳ ゴシック" when none is given.
Win32::LOGFONTA GameFontRequest(int height, bool bold, const char* face = nullptr);
// A new font of that request; the caller deletes it.
Win32::HFONT CreateGameFont(int height, bool bold, const char* face = nullptr);

} // namespace GameData
