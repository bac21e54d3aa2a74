#pragma once
// How the pixels of one device-independent picture sit in memory, and reading
// and writing single pixels in it as COLORREF values.
#include "Platform/GDI/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Win32 {

class PixelLayout {
public:
    // Layout of an information header (a BITMAPINFO, at any alignment) and the palette
    // or masks after it; none when the header describes nothing we can read.
    static std::optional<PixelLayout> FromInfo(const void* info);
    static PixelLayout Direct(int width, int height, int bitsPerPixel, bool topDown);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    bool TopDown() const { return topDown_; }
    std::size_t Stride() const { return stride_; }
    std::size_t ImageBytes() const { return stride_ * static_cast<std::size_t>(height_); }
    const std::vector<RGBQUAD>& Palette() const { return palette_; }
    void SetPalette(std::vector<RGBQUAD> palette) { palette_ = std::move(palette); }

    // Offset of the row that shows at picture row y (0 = top).
    std::size_t RowOffset(int y) const
    {
        return static_cast<std::size_t>(topDown_ ? y : height_ - 1 - y) * stride_;
    }
    COLORREF Read(const std::uint8_t* pixels, int x, int y) const { return ReadInRow(pixels + RowOffset(y), x); }
    void Write(std::uint8_t* pixels, int x, int y, COLORREF colour) const
    {
        WriteInRow(pixels + RowOffset(y), x, colour);
    }
    COLORREF ReadInRow(const std::uint8_t* row, int x) const;
    void WriteInRow(std::uint8_t* row, int x, COLORREF colour) const;

private:
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 32;
    bool topDown_ = true;
    std::size_t stride_ = 0;
    std::vector<RGBQUAD> palette_;
    std::uint32_t masks_[3] = {0xFF0000, 0xFF00, 0xFF};

    int NearestPaletteIndex(COLORREF colour) const;
};

} // namespace Win32
