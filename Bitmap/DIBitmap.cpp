/*
 * Keeps a picture twice: as an optional DIB section that GDI can draw into, and as a complete
 * in-memory BMP file laid out as file header, info header, colour table, then pixels. Create
 * builds a header, has SetImage lay out a zeroed file image, and then makes the section from
 * GetInfo, which points into that image, so both share one header and colour table. After drawing,
 * UpdateImage copies the section's pixels into the file image. Clear resets everything, and
 * SetImage calls it first, so setting an image drops any earlier section.
 */
#include "Bitmap/DIBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace Win32;

namespace Bitmap {
namespace {

// Bytes of the colour table after a header: the palette of an indexed picture
// (all its entries when the header counts none) or the three colour masks.
std::size_t ColourTableBytes(const BITMAPINFOHEADER& header)
{
    // With bit-field compression the table is always the three DWORD masks, whatever the bit
    // count.
    if (header.biCompression == BI_BITFIELDS)
        return 3 * sizeof(DWORD);
    if (header.biBitCount <= 8)
        return static_cast<std::size_t>(DibPaletteEntries(header)) * sizeof(RGBQUAD);
    // A deeper picture carries only the entries it counts, so 24-bit with biClrUsed 0 gives no
    // table.
    return static_cast<std::size_t>(header.biClrUsed) * sizeof(RGBQUAD);
}

} // namespace

CDIBitmap::~CDIBitmap() { CDIBitmap::Clear(); }

void CDIBitmap::Clear()
{
    if (section_)
        DeleteObject(section_);
    section_ = nullptr;
    // Deleting the section frees the memory bits_ pointed to, so the pointer must not outlive it.
    bits_ = nullptr;
    image_.clear();
    image_.shrink_to_fit();
    paletteSize_ = 0;
    pixelOffset_ = 0;
    pixelSize_ = 0;
}

bool CDIBitmap::Create(HDC dc, int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel == -1)
        bitsPerPixel = GetDeviceCaps(dc, BITSPIXEL);
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bitsPerPixel), BI_RGB, 0, 0, 0, 0, 0};
    // An indexed section needs its table in the image; it starts all black.
    std::vector<std::uint8_t> info(sizeof header + ColourTableBytes(header));
    std::memcpy(info.data(), &header, sizeof header);
    // The image must exist before the section, since the section is made from the header and table
    // inside it.
    SetImage(reinterpret_cast<const BITMAPINFO*>(info.data()), nullptr, 0);
    // On failure the image stays in place with zero pixels, and only the section is missing.
    section_ = CreateDIBSection(dc, GetInfo(), DIB_RGB_COLORS, &bits_, nullptr, 0);
    return section_ != nullptr;
}

void CDIBitmap::SetImage(const BITMAPINFO* info, const void* pixels, std::size_t pixelSize)
{
    Clear();
    if (!info)
        return;
    BITMAPINFOHEADER header;
    std::memcpy(&header, info, sizeof header);
    // The pixel size is row bytes times the absolute height, so a top-down (negative-height)
    // picture needs as many bytes as a bottom-up one.
    if (!pixels && pixelSize == 0)
        pixelSize = static_cast<std::size_t>(DibRowBytes(header.biWidth, header.biBitCount, header.biPlanes)) *
                    static_cast<std::size_t>(std::abs(static_cast<long>(header.biHeight)));
    paletteSize_ = ColourTableBytes(header);
    // The pixels follow 14 + 40 header bytes and the table; an 8-bit picture with 256 entries
    // starts at 54 + 1024 = 1078.
    pixelOffset_ = kPaletteOffset + paletteSize_;
    pixelSize_ = pixelSize;
    image_.assign(pixelOffset_ + pixelSize_, 0);

    BITMAPFILEHEADER file{BMP_SIGNATURE, static_cast<DWORD>(image_.size()), 0, 0, static_cast<DWORD>(pixelOffset_)};
    std::memcpy(image_.data() + kFileHeaderOffset, &file, sizeof file);
    std::memcpy(image_.data() + kInfoHeaderOffset, &header, sizeof header);
    // info must carry paletteSize_ bytes of table right after its header.
    std::memcpy(image_.data() + kPaletteOffset, reinterpret_cast<const std::uint8_t*>(info) + sizeof header, paletteSize_);
    if (pixels)
        std::memcpy(image_.data() + pixelOffset_, pixels, pixelSize_);
}

std::size_t CDIBitmap::UpdateImage()
{
    // Without a section the image is left as it is.
    if (!section_ || !bits_)
        return pixelSize_;
    BITMAP description{};
    GetObjectA(section_, sizeof description, &description);
    std::size_t sectionBytes = static_cast<std::size_t>(description.bmWidthBytes) * description.bmHeight;
    // The smaller of the two sizes is copied, so neither the section nor the image is read or
    // written past its end.
    std::memcpy(image_.data() + pixelOffset_, bits_, std::min(sectionBytes, pixelSize_));
    return pixelSize_;
}

int CDIBitmap::GetWidth() const { return image_.empty() ? 0 : Header().biWidth; }

int CDIBitmap::GetHeight() const { return image_.empty() ? 0 : std::abs(static_cast<int>(Header().biHeight)); }

BITMAPINFOHEADER CDIBitmap::Header() const
{
    // The header sits at offset 14 of the file image: copied out, never read in place.
    BITMAPINFOHEADER header;
    std::memcpy(&header, image_.data() + kInfoHeaderOffset, sizeof header);
    return header;
}

const BITMAPINFO* CDIBitmap::GetInfo() const
{
    return image_.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(image_.data() + kInfoHeaderOffset);
}

} // namespace Bitmap
