#pragma once
// The GDI fonts the views paint their text with.
#include "Platform/GDI/Gdi.h"

#include <string>

namespace GameData {

// The font request: the height as given, weight 700 when bold, the Japanese
// character set, TrueType only and antialiased; face "ＭＳ ゴシック" when none is given.
Win32::LOGFONTA GameFontRequest(int height, bool bold, const char* face = nullptr);
// A new font of that request; the caller deletes it.
Win32::HFONT CreateGameFont(int height, bool bold, const char* face = nullptr);
// The width of text on one line in the font.
int MeasureText(Win32::HFONT font, const std::string& text);
// The largest height, up to the given one, at which text fits width on one line.
int FitGameFontHeight(const std::string& text, int width, int height, bool bold, const char* face = nullptr);

} // namespace GameData
