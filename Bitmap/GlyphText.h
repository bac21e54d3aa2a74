#pragma once
// Anti-aliased black text (code page 932) drawn pixel by pixel from glyph
// bitmaps of the context's font, over whatever the context already shows.
#include "Platform/GDI/Gdi.h"

struct GlyphTextExtent {
    int width = 0;  // sum of the characters' advances
    int ascent = 0; // of the context's font
};

// Draws text with its cell's top-left at (x, y), or only measures it. A character
// without a glyph ends the call with an empty extent.
GlyphTextExtent DrawGlyphText(Win32::HDC dc, int x, int y, const char* text, bool measureOnly = false);
// Draws text centred in the box (left, top, right, bottom).
GlyphTextExtent DrawGlyphTextCentered(Win32::HDC dc, int left, int top, int right, int bottom, const char* text);
// One character: a byte, or a double-byte code with its lead byte in bits 8-15.
GlyphTextExtent DrawGlyphChar(Win32::HDC dc, int x, int y, unsigned character, bool measureOnly = false);
GlyphTextExtent DrawGlyphCharCentered(Win32::HDC dc, int left, int top, int right, int bottom, unsigned character);
