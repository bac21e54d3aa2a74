/*
 * Wraps an off-screen device context that owns one bitmap at a time. The constructor creates a
 * context and bitmap compatible with a reference context, or with the screen, and selects the
 * bitmap while remembering the context's original one. ConstructFromImage checks a BMP held in
 * memory, fills a new compatible bitmap from it, and swaps that in only on success. GetDIBImage
 * reads the current bitmap back as a 24-bit image, briefly deselecting it for the read. The
 * destructor restores the original bitmap before deleting its own, because a selected bitmap
 * cannot be deleted.
 */
#include "Bitmap/MemoryDC.h"

#include <cstring>

using namespace Win32;

CMemoryDC::CMemoryDC(int width, int height, CDC* reference)
{
    HWND desktop = GetDesktopWindow();
    // The desktop's context is borrowed only while the context and bitmap are created, and is
    // released at the end.
    HDC referenceDc = reference ? reference->GetSafeHdc() : GetDC(desktop);
    Attach(Win32::CreateCompatibleDC(referenceDc));
    bitmap_ = CreateCompatibleBitmap(referenceDc, width, height);
    // If the bitmap fails, previousBitmap_ stays null and the destructor restores nothing.
    if (bitmap_)
        previousBitmap_ = SelectObject(bitmap_);
    if (!reference)
        ReleaseDC(desktop, referenceDc);
}

CMemoryDC::~CMemoryDC()
{
    if (previousBitmap_)
        SelectObject(previousBitmap_);
    if (bitmap_)
        DeleteObject(bitmap_);
}

bool CMemoryDC::ConstructFromImage(const void* image, std::size_t size, bool hasFileHeader)
{
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    std::size_t infoOffset = hasFileHeader ? sizeof(BITMAPFILEHEADER) : 0;
    if (!image || size < infoOffset + sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes + infoOffset, sizeof header);
    // No picture of the game comes near 4096 pixels a side: a larger one is a damaged header,
    // and refusing it keeps the bitmap made for it small.
    constexpr int LargestSide = 4096;
    // Only the 40-byte info header is accepted, and a negative (top-down) height is allowed within
    // the same bound.
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biWidth > LargestSide || header.biHeight > LargestSide || header.biHeight < -LargestSide)
        return false;
    // The whole information block goes to the conversion, so a palette is read as a palette.
    std::size_t tableBytes = header.biCompression == BI_BITFIELDS ? 12 : DibPaletteEntries(header) * sizeof(RGBQUAD);
    std::size_t pixelOffset = infoOffset + sizeof header + tableBytes;
    int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    std::size_t pixelBytes = static_cast<std::size_t>(DibRowBytes(header.biWidth, header.biBitCount)) * height;
    // This is written as a subtraction after the first test so that it cannot wrap around.
    if (size < pixelOffset || size - pixelOffset < pixelBytes)
        return false;

    // The new bitmap is made at the absolute height, and the row order is left to SetDIBits.
    HBITMAP bitmap = CreateCompatibleBitmap(GetSafeHdc(), header.biWidth, height);
    if (!bitmap)
        return false;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes + infoOffset);
    // SetDIBits returns the lines it set; a short count discards the new bitmap and keeps the old
    // picture.
    if (SetDIBits(GetSafeHdc(), bitmap, 0, static_cast<UINT>(height), bytes + pixelOffset, info, DIB_RGB_COLORS) !=
        height) {
        DeleteObject(bitmap);
        return false;
    }
    // previousBitmap_ is left unchanged, so the destructor still restores the context's original
    // bitmap; the old bitmap_ is deleted only once it is no longer selected.
    SelectObject(bitmap);
    if (bitmap_)
        DeleteObject(bitmap_);
    bitmap_ = bitmap;
    return true;
}

std::unique_ptr<std::uint8_t[]> CMemoryDC::GetDIBImage(std::size_t& size, bool withFileHeader)
{
    size = 0;
    if (!bitmap_)
        return nullptr;
    BITMAP description{};
    GetObjectA(bitmap_, sizeof description, &description);
    BITMAPINFO info{};
    // A positive height with BI_RGB at 24 bits asks for bottom-up rows.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), description.bmWidth, description.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::size_t headerBytes = (withFileHeader ? sizeof(BITMAPFILEHEADER) : 0) + sizeof(BITMAPINFOHEADER);
    std::size_t pixelBytes = static_cast<std::size_t>(DibRowBytes(description.bmWidth, 24)) * description.bmHeight;
    auto image = std::make_unique<std::uint8_t[]>(headerBytes + pixelBytes);

    // The bitmap is read while no context holds it.
    SelectObject(previousBitmap_);
    int lines = GetDIBits(GetSafeHdc(), bitmap_, 0, static_cast<UINT>(description.bmHeight), image.get() + headerBytes,
                          &info, DIB_RGB_COLORS);
    SelectObject(bitmap_);
    // On a partial read the buffer is freed by the unique_ptr and size stays 0.
    if (lines != description.bmHeight)
        return nullptr;

    std::uint8_t* cursor = image.get();
    if (withFileHeader) {
        // bfSize is left 0, and the pixels start right after the headers, at byte 54.
        BITMAPFILEHEADER file{BMP_SIGNATURE, 0, 0, 0, static_cast<DWORD>(headerBytes)};
        std::memcpy(cursor, &file, sizeof file);
        cursor += sizeof file;
    }
    // The header is written after the read, so it is the header the read used.
    std::memcpy(cursor, &info.bmiHeader, sizeof info.bmiHeader);
    size = headerBytes + pixelBytes;
    return image;
}
