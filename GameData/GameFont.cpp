/*
 * Builds GDI font requests and fonts, and finds by measuring the largest height at which a text
 * fits a width.
 */
#include "GameData/GameFont.h"

#include <cstring>

namespace GameData {

using namespace Win32;

LOGFONTA GameFontRequest(int height, bool bold, const char* face)
{
    LOGFONTA request{};
    request.lfHeight = height;
    request.lfWeight = bold ? FW_BOLD : FW_DONTCARE;
    request.lfCharSet = SHIFTJIS_CHARSET;
    request.lfOutPrecision = OUT_TT_PRECIS;
    request.lfClipPrecision = CLIP_TT_ALWAYS;
    request.lfQuality = ANTIALIASED_QUALITY;
    request.lfPitchAndFamily = FF_MODERN;
    // Copies at most one byte less than the face field, so the zero the request was cleared with
    // always ends the name.
    std::strncpy(request.lfFaceName, face ? face : "ＭＳ ゴシック", sizeof request.lfFaceName - 1);
    return request;
}

HFONT CreateGameFont(int height, bool bold, const char* face)
{
    LOGFONTA request = GameFontRequest(height, bold, face);
    return CreateFontIndirectA(&request);
}

int MeasureText(HFONT font, const std::string& text)
{
    HDC screen = GetDC(nullptr);
    // A memory DC compatible with the screen is enough to measure in; the screen DC is released at
    // once.
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return size.cx;
}

int FitGameFontHeight(const std::string& text, int width, int height, bool bold, const char* face)
{
    // Tries one pixel smaller each time, creating and deleting a font per try; when even height 2
    // is too wide the loop stops at 1, and 1 is returned without being measured.
    for (; height > 1; --height) {
        HFONT font = CreateGameFont(height, bold, face);
        int measured = MeasureText(font, text);
        DeleteObject(font);
        if (measured <= width)
            break;
    }
    return height;
}

} // namespace GameData
