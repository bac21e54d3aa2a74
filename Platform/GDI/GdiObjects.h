/*
 * Defines the objects GDI handles point at. Bitmaps, fonts, brushes and pens derive from
 * GdiObject, which records the kind SelectObject dispatches on, a stock flag and how many device
 * contexts hold the object. DeviceContext keeps one selected object of each kind, plus its text
 * and background state.
 */
#pragma once
// The objects behind the GDI handles; only the GDI layer looks inside them.
#include "Platform/GDI/GdiTypes.h"
#include "Platform/GDI/GlyphSource.h"
#include "Platform/GDI/PixelLayout.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Win32 {

struct GdiObject {
    enum class Kind { Bitmap, Font, Brush, Pen };
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const Kind kind;
    // Stock objects may be shared across contexts, and DeleteObject never frees them.
    bool stock = false;
    int selections = 0; // device contexts that hold it; such an object cannot be deleted
};

struct BitmapObject : GdiObject {
    // pixels is sized from layout, which is declared first and so is already initialised here.
    explicit BitmapObject(PixelLayout l) : GdiObject(Kind::Bitmap), layout(std::move(l)), pixels(layout.ImageBytes()) {}
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < layout.Width() && y < layout.Height(); }
    COLORREF Get(int x, int y) const { return layout.Read(pixels.data(), x, y); }
    void Set(int x, int y, COLORREF colour) { layout.Write(pixels.data(), x, y, colour); }

    PixelLayout layout;
    std::vector<std::uint8_t> pixels;
    bool section = false;
};

struct FontObject : GdiObject {
    explicit FontObject(std::shared_ptr<IGlyphSource> s) : GdiObject(Kind::Font), source(std::move(s)) {}
    std::shared_ptr<IGlyphSource> source;
};

struct BrushObject : GdiObject {
    BrushObject(COLORREF c, bool isNull) : GdiObject(Kind::Brush), colour(c), null(isNull) {}
    COLORREF colour;
    bool null;
};

struct PenObject : GdiObject {
    PenObject(COLORREF c, int w, bool isNull) : GdiObject(Kind::Pen), colour(c), width(w), null(isNull) {}
    COLORREF colour;
    int width;
    bool null;
};

// Not a GdiObject, so icons never go through SelectObject or DeleteObject.
struct IconObject {
    ICONINFO info{};
};

struct DeviceContext {
    bool screen = false;
    // Null until a context is set up by CreateCompatibleDC; the screen context never has a bitmap.
    BitmapObject* bitmap = nullptr;
    FontObject* font = nullptr;
    BrushObject* brush = nullptr;
    PenObject* pen = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backgroundColour = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
};

} // namespace Win32
