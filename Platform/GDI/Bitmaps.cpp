// Bitmaps and device-independent sections, conversions between them, pixels,
// block copies and icons.
#include "Platform/GDI/GdiInternal.h"

#include <algorithm>
#include <cstring>

namespace Win32 {
namespace {

// 1-bit bitmaps get a two-entry palette: index 0 is black and index 1 is white.
BitmapObject* NewBitmap(int width, int height, int bitsPerPixel)
{
    PixelLayout layout = PixelLayout::Direct(width, height, bitsPerPixel, true);
    if (bitsPerPixel == 1)
        layout.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    return new BitmapObject(layout);
}

// Bottom-up layouts count scan lines from the bottom: with a height of 10, scan 0 is picture row
// 9.
int PictureRow(const PixelLayout& layout, int scan) { return layout.TopDown() ? scan : layout.Height() - 1 - scan; }

} // namespace

BitmapObject* CopyBitmap(const BitmapObject& bitmap)
{
    auto* copy = new BitmapObject(bitmap.layout);
    copy->pixels = bitmap.pixels;
    return copy;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // The device context is ignored; the result is always 32 bits per pixel.
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536)
        return nullptr;
    return NewBitmap(width, height, 32);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return nullptr;
    BitmapObject* bitmap = NewBitmap(width, height, static_cast<int>(bitsPerPixel));
    if (bits) {
        // Device bitmap rows are padded to 16 bits, not 32.
        std::size_t sourceStride = (static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16 * 2;
        // Only the meaningful bytes of each row are copied. Width 3 at 8 bits gives a source
        // stride of 4 and 3 bytes copied.
        std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap->pixels.data() + bitmap->layout.RowOffset(y),
                        static_cast<const std::uint8_t*>(bits) + sourceStride * static_cast<std::size_t>(y), rowBytes);
    }
    return bitmap;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void*, DWORD)
{
    // Cleared first, so it is null on every failure.
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    std::optional<PixelLayout> layout = PixelLayout::FromInfo(info);
    if (!layout)
        return nullptr;
    auto* bitmap = new BitmapObject(*layout);
    // The section flag decides whether GetObjectA reports bmBits and whether GetDIBits reports a
    // negative height.
    bitmap->section = true;
    if (bits)
        *bits = bitmap->pixels.data();
    return bitmap;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    if (!bitmap || !bits || !info)
        return 0;
    std::optional<PixelLayout> source = PixelLayout::FromInfo(info);
    if (!source)
        return 0;
    // Only the columns both images have are copied.
    int width = std::min(source->Width(), bitmap->layout.Width());
    int copied = 0;
    for (UINT r = 0; r < lines; ++r) {
        // Row r of bits holds scan line start + r. Scans past the source height end the copy.
        // Scans beyond the bitmap's height are counted but not written.
        int scan = static_cast<int>(start + r);
        if (scan >= source->Height())
            break;
        int y = PictureRow(*source, scan);
        const std::uint8_t* row = static_cast<const std::uint8_t*>(bits) + source->Stride() * r;
        if (y < bitmap->layout.Height())
            for (int x = 0; x < width; ++x)
                bitmap->Set(x, y, source->ReadInRow(row, x));
        ++copied;
    }
    return copied;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT)
{
    if (!bitmap || !info)
        return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    const PixelLayout& own = bitmap->layout;
    if (!bits) {
        // Size query: describe the bitmap, or the size of the requested format.
        if (header.biBitCount == 0) {
            header.biBitCount = static_cast<WORD>(own.BitsPerPixel());
            header.biCompression = BI_RGB;
        }
        header.biWidth = own.Width();
        // A negative height is reported only for top-down sections.
        header.biHeight = own.TopDown() && bitmap->section ? -own.Height() : own.Height();
        header.biPlanes = 1;
        header.biSizeImage = static_cast<DWORD>(DibRowBytes(own.Width(), header.biBitCount) * own.Height());
        return own.Height();
    }
    // Read before the header is overwritten below, so the caller's orientation choice is kept.
    bool topDown = header.biHeight < 0;
    if (header.biBitCount <= 8) {
        // Indexed output only in the bitmap's own palette, written after the header.
        if (header.biBitCount != own.BitsPerPixel())
            return 0;
        // The colours follow the header in the caller's BITMAPINFO.
        std::memcpy(info->bmiColors, own.Palette().data(), own.Palette().size() * sizeof(RGBQUAD));
    }
    header.biWidth = own.Width();
    header.biHeight = topDown ? -own.Height() : own.Height();
    header.biCompression = BI_RGB;
    // Built from the updated header: the bitmap's width and height with the caller's bit count and
    // orientation.
    std::optional<PixelLayout> target = PixelLayout::FromInfo(info);
    if (!target)
        return 0;
    int copied = 0;
    for (UINT r = 0; r < lines; ++r) {
        int scan = static_cast<int>(start + r);
        if (scan >= own.Height())
            break;
        int y = PictureRow(*target, scan);
        std::uint8_t* row = static_cast<std::uint8_t*>(bits) + target->Stride() * r;
        for (int x = 0; x < own.Width(); ++x)
            target->WriteInRow(row, x, bitmap->Get(x, y));
        ++copied;
    }
    return copied;
}

int GetObjectA(HGDIOBJ object, int size, void* out)
{
    if (!object || object->kind != GdiObject::Kind::Bitmap)
        return 0;
    // A null output pointer asks only for the size.
    if (!out)
        return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    auto* bitmap = static_cast<BitmapObject*>(object);
    BITMAP description{};
    description.bmWidth = bitmap->layout.Width();
    description.bmHeight = bitmap->layout.Height();
    description.bmWidthBytes = static_cast<LONG>(bitmap->layout.Stride());
    description.bmPlanes = 1;
    description.bmBitsPixel = static_cast<WORD>(bitmap->layout.BitsPerPixel());
    description.bmBits = bitmap->section ? bitmap->pixels.data() : nullptr;
    std::memcpy(out, &description, sizeof description);
    return sizeof(BITMAP);
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    // Screen device contexts and pixels outside the bitmap give CLR_INVALID.
    if (!dc || !dc->bitmap || dc->screen || !dc->bitmap->Contains(x, y))
        return CLR_INVALID;
    return dc->bitmap->Get(x, y);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    if (!dc || !dc->bitmap || dc->screen || !dc->bitmap->Contains(x, y))
        return CLR_INVALID;
    // The top byte is masked off. The returned value is read back from the bitmap, not the colour
    // that was requested.
    dc->bitmap->Set(x, y, colour & 0xFFFFFF);
    return dc->bitmap->Get(x, y);
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    // Only SRCCOPY is supported. A negative width or height gives an empty block and returns 1
    // after copying nothing.
    if (!target || !source || rop != SRCCOPY || !target->bitmap || !source->bitmap)
        return 0;
    // Read everything first so that a copy within one bitmap does not read its own output.
    std::vector<COLORREF> block(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)),
                                CLR_INVALID);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (source->bitmap->Contains(sourceX + i, sourceY + j))
                block[static_cast<std::size_t>(j) * width + i] = source->bitmap->Get(sourceX + i, sourceY + j);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            COLORREF c = block[static_cast<std::size_t>(j) * width + i];
            if (c != CLR_INVALID && target->bitmap->Contains(x + i, y + j))
                target->bitmap->Set(x + i, y + j, c);
        }
    return 1;
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info || !info->hbmMask)
        return nullptr;
    auto* icon = new IconObject;
    icon->info = *info;
    // The icon keeps its own copies, so the caller still owns its bitmaps. DestroyIcon deletes
    // these copies.
    icon->info.hbmMask = CopyBitmap(*info->hbmMask);
    icon->info.hbmColor = info->hbmColor ? CopyBitmap(*info->hbmColor) : nullptr;
    return icon;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    if (!icon || !info)
        return 0;
    *info = icon->info;
    // Each call returns new copies, which the caller must delete.
    info->hbmMask = CopyBitmap(*icon->info.hbmMask);
    info->hbmColor = icon->info.hbmColor ? CopyBitmap(*icon->info.hbmColor) : nullptr;
    return 1;
}

BOOL DestroyIcon(HICON icon)
{
    if (!icon)
        return 0;
    DeleteObject(icon->info.hbmMask);
    DeleteObject(icon->info.hbmColor);
    delete icon;
    return 1;
}

} // namespace Win32
