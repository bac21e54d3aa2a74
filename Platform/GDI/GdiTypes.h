/*
 * Declares the Win32 scalar types, handle types, structures and constants this GDI layer uses.
 * Handles are plain pointers to the internal objects, and windows are SDL windows. The BMP headers
 * are laid out to match the file format so they can be read or written as raw bytes.
 */
#pragma once
// The types, structures and numbers of the graphics device interface.
#include <cstdint>

// A forward declaration lets HWND be an SDL window pointer without including SDL.
struct SDL_Window;

namespace Win32 {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned;
using BOOL = int;
using COLORREF = std::uint32_t;
using HWND = SDL_Window*;

struct GdiObject;
struct BitmapObject;
struct FontObject;
struct BrushObject;
struct PenObject;
struct IconObject;
struct DeviceContext;
using HGDIOBJ = GdiObject*;
using HBITMAP = BitmapObject*;
using HFONT = FontObject*;
using HBRUSH = BrushObject*;
using HPEN = PenObject*;
using HICON = IconObject*;
using HCURSOR = IconObject*;
using HDC = DeviceContext*;

// Red is the low byte and blue occupies bits 16-23, so RGB(1, 2, 3) is 0x030201 and the top byte
// stays zero.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (g << 8) | (static_cast<COLORREF>(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }
// No RGB value can equal these, since RGB always leaves the top byte zero.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// The BMP file layout, byte for byte (little-endian).
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
// Packing to 2 keeps bfSize directly after bfType; natural alignment would pad the header to 16
// bytes.
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows stored top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry so the struct can head a larger allocation that holds
    // DibPaletteEntries entries or the masks.
    RGBQUAD bmiColors[1]; // palette, or three colour masks for BI_BITFIELDS
};

constexpr WORD BMP_SIGNATURE = 0x4D42; // "BM"
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

// Bytes of one BMP row: bits rounded up to whole 32-bit words (right below 8 bits per pixel too).
constexpr LONG DibRowBytes(LONG width, int bitsPerPixel, int planes = 1)
{
    // Widened to 64 bits before multiplying. For example, width 3 at 24 bits is (72 + 31) / 32 = 3
    // words, or 12 bytes, and width 10 at 1 bit is 4 bytes.
    return ((static_cast<std::int64_t>(width) * bitsPerPixel * planes + 31) / 32) * 4;
}
// Palette entries that follow an information header (colours used, or the full table below 16 bits).
int DibPaletteEntries(const BITMAPINFOHEADER& header);

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
};

struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin; // y measured up from the baseline to the top of the black box
    // Pixels the pen moves after the glyph, horizontally and vertically.
    std::int16_t gmCellIncX;
    std::int16_t gmCellIncY;
};

struct FIXED {
    // A 16.16 fixed-point number: value is the integer part and fract the fraction in units of
    // 1/65536, so 1.5 is value 1, fract 0x8000.
    WORD fract;
    std::int16_t value;
};
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

// GetDeviceCaps indices.
enum : int { HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88, LOGPIXELSY = 90 };
// Returned for both LOGPIXELSX and LOGPIXELSY by GetDeviceCaps.
constexpr int SCREEN_DPI = 96;

enum : int { MM_TEXT = 1 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Alignment values combine by OR; the zero values TA_LEFT and TA_TOP are the defaults a new
// context starts with.
enum : UINT { TA_LEFT = 0, TA_TOP = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24 };
enum : UINT { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
// DrawTextA format flags, combined by OR.
enum : UINT {
    DT_TOP = 0,
    DT_LEFT = 0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};
enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };
enum : BYTE { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128 };
enum : BYTE { OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4 };
enum : BYTE { CLIP_DEFAULT_PRECIS = 0, CLIP_TT_ALWAYS = 32 };
enum : BYTE { DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, ANTIALIASED_QUALITY = 4 };
enum : BYTE { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0, FF_ROMAN = 16, FF_SWISS = 32, FF_MODERN = 48 };
// Formats for GetGlyphOutlineA: sizes only, or an 8-bit grey bitmap.
enum : UINT { GGO_METRICS = 0, GGO_GRAY8_BITMAP = 6 };
// Indices for GetStockObject; any other value gives null there.
enum : int { WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8 };
enum : int { PS_SOLID = 0, PS_NULL = 5 };
// Raster operation for BitBlt that copies source pixels unchanged.
constexpr DWORD SRCCOPY = 0x00CC0020;

} // namespace Win32
