// Device contexts, the objects selected into them, brushes, pens and shapes.
#include "Platform/GDI/GdiInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace Win32 {
namespace {

// Marks an object as stock, so DeleteObject reports success without freeing it and SelectObject
// lets it sit in several contexts at once.
template <typename T>
T* Stock(T* object)
{
    object->stock = true;
    return object;
}

// A memory context starts with a 1x1 monochrome bitmap, as GDI's do.
BitmapObject* DefaultBitmap()
{
    // Built once and never freed. Every memory context created here starts with this same object
    // selected, which is why it must be stock.
    static BitmapObject* bitmap = [] {
        PixelLayout layout = PixelLayout::Direct(1, 1, 1, true);
        // Palette index 0 is black and index 1 is white.
        layout.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
        return Stock(new BitmapObject(layout));
    }();
    return bitmap;
}

// The six fixed brushes and pens that GetStockObject hands out and that new contexts start with;
// each is flagged stock in the constructor.
struct StockObjects {
    BrushObject whiteBrush{RGB(255, 255, 255), false};
    BrushObject blackBrush{RGB(0, 0, 0), false};
    BrushObject nullBrush{0, true};
    PenObject whitePen{RGB(255, 255, 255), 1, false};
    PenObject blackPen{RGB(0, 0, 0), 1, false};
    PenObject nullPen{0, 0, true};
    StockObjects()
    {
        for (GdiObject* o : {static_cast<GdiObject*>(&whiteBrush), static_cast<GdiObject*>(&blackBrush),
                             static_cast<GdiObject*>(&nullBrush), static_cast<GdiObject*>(&whitePen),
                             static_cast<GdiObject*>(&blackPen), static_cast<GdiObject*>(&nullPen)})
            o->stock = true;
    }
};

StockObjects& Stocks()
{
    static StockObjects stocks;
    return stocks;
}

DeviceContext& ScreenContext()
{
    // The screen context's slots are assigned directly rather than through Swap, so its font,
    // brush and pen are not counted as selected by it.
    static DeviceContext screen = [] {
        DeviceContext dc;
        dc.screen = true;
        dc.font = DefaultFont();
        dc.brush = &Stocks().whiteBrush;
        dc.pen = &Stocks().blackPen;
        return dc;
    }();
    return screen;
}

template <typename T>
void Swap(T*& slot, GdiObject* object)
{
    if (slot)
        --slot->selections;
    slot = static_cast<T*>(object);
    ++slot->selections;
}

} // namespace

HWND GetDesktopWindow() { return nullptr; }
HDC GetDC(HWND) { return &ScreenContext(); }
int ReleaseDC(HWND, HDC dc) { return dc == &ScreenContext() ? 1 : 0; }

// The reference context is ignored. Each new context is a separate allocation starting with the
// default bitmap, font, white brush and black pen, each counted as selected.
HDC CreateCompatibleDC(HDC)
{
    auto* dc = new DeviceContext;
    Swap(dc->bitmap, DefaultBitmap());
    Swap(dc->font, DefaultFont());
    Swap(dc->brush, &Stocks().whiteBrush);
    Swap(dc->pen, &Stocks().blackPen);
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    // The shared screen context is never deleted.
    if (!dc || dc->screen)
        return 0;
    // Releasing its four selections lets DeleteObject free objects that were last held here.
    for (GdiObject* held : {static_cast<GdiObject*>(dc->bitmap), static_cast<GdiObject*>(dc->font),
                            static_cast<GdiObject*>(dc->brush), static_cast<GdiObject*>(dc->pen)})
        if (held)
            --held->selections;
    delete dc;
    return 1;
}

int GetDeviceCaps(HDC dc, int index)
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return SCREEN_DPI;
    case BITSPIXEL:
        // Memory contexts report their selected bitmap's depth; the screen, or a context with no
        // bitmap, reports 32.
        return dc && dc->bitmap && !dc->screen ? dc->bitmap->layout.BitsPerPixel() : 32;
    case PLANES:
        return 1;
    case HORZRES:
        return 640;
    case VERTRES:
        return 480;
    default:
        return 0;
    }
}

int SetMapMode(HDC dc, int mode)
{
    int previous = dc->mapMode;
    dc->mapMode = mode;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) { return std::exchange(dc->textColour, colour); }
COLORREF SetBkColor(HDC dc, COLORREF colour) { return std::exchange(dc->backgroundColour, colour); }
int SetBkMode(HDC dc, int mode) { return std::exchange(dc->backgroundMode, mode); }
UINT SetTextAlign(HDC dc, UINT align) { return std::exchange(dc->textAlign, align); }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!dc || !object)
        return nullptr;
    GdiObject* previous = nullptr;
    switch (object->kind) {
    case GdiObject::Kind::Bitmap:
        // A bitmap lives in one memory context at a time, and never in the screen's.
        if (dc->screen || (object->selections > 0 && object != dc->bitmap && !object->stock))
            return nullptr;
        // Reaching here means the bitmap is unselected, already held by this context, or stock
        // like the default bitmap every memory context starts with.
        previous = dc->bitmap;
        Swap(dc->bitmap, object);
        break;
    case GdiObject::Kind::Font:
        previous = dc->font;
        Swap(dc->font, object);
        break;
    case GdiObject::Kind::Brush:
        previous = dc->brush;
        Swap(dc->brush, object);
        break;
    case GdiObject::Kind::Pen:
        previous = dc->pen;
        Swap(dc->pen, object);
        break;
    }
    // Returns the object that was replaced, so a caller can select it back to restore the context.
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // An object still selected in any context is refused; a stock object reports success but stays
    // allocated.
    if (!object || object->selections > 0)
        return 0;
    if (!object->stock)
        delete object;
    return 1;
}

HGDIOBJ GetStockObject(int which)
{
    StockObjects& s = Stocks();
    switch (which) {
    case WHITE_BRUSH:
        return &s.whiteBrush;
    case BLACK_BRUSH:
        return &s.blackBrush;
    case NULL_BRUSH:
        return &s.nullBrush;
    case WHITE_PEN:
        return &s.whitePen;
    case BLACK_PEN:
        return &s.blackPen;
    case NULL_PEN:
        return &s.nullPen;
    default:
        return nullptr;
    }
}

// Only the low 24 bits are kept, so any bits in the top byte are dropped.
HBRUSH CreateSolidBrush(COLORREF colour) { return new BrushObject(colour & 0xFFFFFF, false); }
HPEN CreatePen(int style, int width, COLORREF colour)
{
    // Widths below 1 become 1, and a PS_NULL style gives a null pen, with which Rectangle draws no
    // border.
    return new PenObject(colour & 0xFFFFFF, std::max(width, 1), style == PS_NULL);
}

void FillPixels(DeviceContext& dc, RECT rect, COLORREF colour)
{
    BitmapObject* bitmap = dc.bitmap;
    if (!bitmap || dc.screen)
        return;
    // Clipping to the bitmap leaves the loops nothing to do for an empty or inverted rectangle;
    // the screen context has no pixels and is skipped.
    int left = std::max<int>(rect.left, 0);
    int top = std::max<int>(rect.top, 0);
    int right = std::min<int>(rect.right, bitmap->layout.Width());
    int bottom = std::min<int>(rect.bottom, bitmap->layout.Height());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            bitmap->Set(x, y, colour);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!dc || !rect || !brush)
        return 0;
    // A null brush still counts as success but draws nothing.
    if (!brush->null)
        FillPixels(*dc, *rect, brush->colour);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc)
        return 0;
    // The pen draws inside the rectangle's outline; the brush fills what it leaves.
    int border = dc->pen->null ? 0 : dc->pen->width;
    // For (0,0,10,10) with a 2-pixel pen, the brush fills (2,2,8,8) and the four strips cover rows
    // 0-1 and 8-9 and columns 0-1 and 8-9, with the corners drawn twice.
    if (!dc->brush->null)
        FillPixels(*dc, {left + border, top + border, right - border, bottom - border}, dc->brush->colour);
    if (border > 0) {
        COLORREF c = dc->pen->colour;
        FillPixels(*dc, {left, top, right, top + border}, c);
        FillPixels(*dc, {left, bottom - border, right, bottom}, c);
        FillPixels(*dc, {left, top, left + border, bottom}, c);
        FillPixels(*dc, {right - border, top, right, bottom}, c);
    }
    return 1;
}

int MulDiv(int number, int numerator, int denominator)
{
    // A zero denominator and a result outside 32 bits both return -1.
    if (denominator == 0)
        return -1;
    // Rounded half away from zero, as the system's MulDiv does.
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    // The sign comes from the product and the divisor, and rounding is done on magnitudes. For
    // example, (7, 3, 2) gives 21 and then (21 + 1) / 2 = 11, while (-7, 3, 2) gives -11.
    bool negative = (product < 0) != (denominator < 0);
    std::int64_t magnitude = std::abs(product);
    std::int64_t divisor = std::abs(static_cast<std::int64_t>(denominator));
    std::int64_t result = (magnitude + divisor / 2) / divisor;
    if (negative)
        result = -result;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

} // namespace Win32
