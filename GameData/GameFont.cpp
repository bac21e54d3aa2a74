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
    std::strncpy(request.lfFaceName, face ? face : "ＭＳ ゴシック", sizeof request.lfFaceName - 1);
    return request;
}

HFONT CreateGameFont(int height, bool bold, const char* face)
{
    LOGFONTA request = GameFontRequest(height, bold, face);
    return CreateFontIndirectA(&request);
}

} // namespace GameData
