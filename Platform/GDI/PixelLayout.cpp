/*
 * Decodes bitmap information headers into a PixelLayout and converts single pixels between packed
 * row bytes and COLORREF values. FromInfo validates the header, builds the geometry through
 * Direct, and then copies the masks or palette that follow the header. ReadInRow and WriteInRow
 * choose their path by bit depth: masked 16- or 32-bit words, blue-green-red byte triples, or
 * packed palette indices. Writes to palette formats go through NearestPaletteIndex, so a colour
 * that is not in the palette is stored as the closest entry.
 */
#include "Platform/GDI/PixelLayout.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace Win32 {
namespace {

// Scales the masked field to 0..255. For example, mask 0x7C00 gives shift 10 and maximum 31, so a
// field value of 31 reads as 255 and a value of 16 reads as 131 (16*255/31, truncated).
std::uint8_t ReadMasked(std::uint32_t value, std::uint32_t mask)
{
    // An absent mask reads as zero, which also avoids a shift by 32 and a division by zero below.
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    std::uint32_t maximum = mask >> shift;
    return static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / maximum);
}

// Inverse of ReadMasked, with rounding. For a 5-bit field (maximum 31), component 255 writes 31,
// and component 128 writes (128*31+127)/255 = 16.
std::uint32_t WriteMasked(std::uint8_t component, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    std::uint32_t maximum = mask >> shift;
    return ((component * maximum + 127) / 255) << shift;
}

} // namespace

// Palette size for a header: none above 8 bits; biClrUsed when it is set and no larger than the
// bit depth allows; otherwise the full 2^bits, which is 256 for 8 bits and 2 for 1 bit.
int DibPaletteEntries(const BITMAPINFOHEADER& header)
{
    if (header.biBitCount > 8)
        return 0;
    if (header.biClrUsed != 0 && header.biClrUsed <= (1u << header.biBitCount))
        return static_cast<int>(header.biClrUsed);
    return 1 << header.biBitCount;
}

std::optional<PixelLayout> PixelLayout::FromInfo(const void* info)
{
    // Image files put the header at odd offsets: copy it out rather than read it in place.
    BITMAPINFOHEADER header;
    std::memcpy(&header, info, sizeof header);
    // Rejects headers shorter than BITMAPINFOHEADER, widths of zero or less, zero heights, and
    // either dimension above 65536. A negative height is accepted and means the rows run top-down.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biWidth > 65536 || std::abs(static_cast<std::int64_t>(header.biHeight)) > 65536)
        return std::nullopt;
    int bits = header.biBitCount;
    bool known = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // Masks are taken only for 16- and 32-bit BI_BITFIELDS headers; any other compression except
    // BI_RGB is refused.
    bool bitfields = header.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32);
    if (!known || (header.biCompression != BI_RGB && !bitfields))
        return std::nullopt;

    PixelLayout layout = Direct(header.biWidth, std::abs(header.biHeight), bits, header.biHeight < 0);
    // The masks or palette start biSize bytes in, so a longer header version is stepped over
    // rather than misread.
    const auto* tail = static_cast<const std::uint8_t*>(info) + header.biSize;
    if (bitfields) {
        // Reads three DWORD masks (red, green, blue in that order), replacing the defaults that
        // Direct set.
        std::memcpy(layout.masks_, tail, sizeof layout.masks_);
    } else if (bits <= 8) {
        int entries = DibPaletteEntries(header);
        layout.palette_.resize(static_cast<std::size_t>(entries));
        std::memcpy(layout.palette_.data(), tail, layout.palette_.size() * sizeof(RGBQUAD));
    }
    return layout;
}

// The stride comes from DibRowBytes. 16-bit layouts default to 5-5-5 masks, and every other depth
// keeps the 8-8-8 masks from the member initialiser.
PixelLayout PixelLayout::Direct(int width, int height, int bitsPerPixel, bool topDown)
{
    PixelLayout layout;
    layout.width_ = width;
    layout.height_ = height;
    layout.bitsPerPixel_ = bitsPerPixel;
    layout.topDown_ = topDown;
    layout.stride_ = static_cast<std::size_t>(DibRowBytes(width, bitsPerPixel));
    if (bitsPerPixel == 16) {
        layout.masks_[0] = 0x7C00;
        layout.masks_[1] = 0x03E0;
        layout.masks_[2] = 0x001F;
    }
    return layout;
}

COLORREF PixelLayout::ReadInRow(const std::uint8_t* row, int x) const
{
    switch (bitsPerPixel_) {
    case 32:
    case 16: {
        std::uint32_t value = 0;
        // Copies only 2 or 4 bytes into a zeroed word, so pixels at any alignment are read without
        // a cast. For 16 bits the high bytes stay zero.
        std::memcpy(&value, row + x * (bitsPerPixel_ / 8), static_cast<std::size_t>(bitsPerPixel_ / 8));
        return RGB(ReadMasked(value, masks_[0]), ReadMasked(value, masks_[1]), ReadMasked(value, masks_[2]));
    }
    case 24: {
        const std::uint8_t* p = row + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    default: {
        // Packed indices keep the leftmost pixel in the high bits. At 4 bits, pixel x=3 lies in
        // byte 1 with shift 8-4*2 = 0, which is the low nibble.
        int perByte = 8 / bitsPerPixel_;
        int shift = 8 - bitsPerPixel_ * (x % perByte + 1);
        unsigned index = (row[x / perByte] >> shift) & ((1u << bitsPerPixel_) - 1);
        // An index past the copied palette (possible when biClrUsed is smaller than the depth
        // allows) reads as black.
        if (index >= palette_.size())
            return 0;
        const RGBQUAD& entry = palette_[index];
        return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
    }
    }
}

void PixelLayout::WriteInRow(std::uint8_t* row, int x, COLORREF colour) const
{
    switch (bitsPerPixel_) {
    case 32:
    case 16: {
        std::uint32_t value = WriteMasked(GetRValue(colour), masks_[0]) | WriteMasked(GetGValue(colour), masks_[1]) |
                              WriteMasked(GetBValue(colour), masks_[2]);
        std::memcpy(row + x * (bitsPerPixel_ / 8), &value, static_cast<std::size_t>(bitsPerPixel_ / 8));
        return;
    }
    case 24: {
        std::uint8_t* p = row + x * 3;
        p[0] = GetBValue(colour);
        p[1] = GetGValue(colour);
        p[2] = GetRValue(colour);
        return;
    }
    default: {
        int perByte = 8 / bitsPerPixel_;
        int shift = 8 - bitsPerPixel_ * (x % perByte + 1);
        // Only this pixel's bits are replaced; the neighbouring pixels that share the byte are
        // kept.
        unsigned mask = ((1u << bitsPerPixel_) - 1) << shift;
        unsigned index = static_cast<unsigned>(NearestPaletteIndex(colour)) << shift;
        std::uint8_t& byte = row[x / perByte];
        byte = static_cast<std::uint8_t>((byte & ~mask) | (index & mask));
        return;
    }
    }
}

int PixelLayout::NearestPaletteIndex(COLORREF colour) const
{
    int best = 0;
    // -1 means no candidate has been seen yet, so an empty palette yields index 0. On a tie the
    // earlier entry is kept, because only a strictly smaller distance replaces it.
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        long dr = palette_[i].rgbRed - GetRValue(colour);
        long dg = palette_[i].rgbGreen - GetGValue(colour);
        long db = palette_[i].rgbBlue - GetBValue(colour);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace Win32
