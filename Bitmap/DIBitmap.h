#pragma once
// A device-independent section kept together with an in-memory BMP file of the
// same picture, so that what GDI draws can be handed on as an image file.
#include "Platform/GDI/Gdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Bitmap {

class CDIBitmap {
public:
    CDIBitmap() = default;
    virtual ~CDIBitmap();
    CDIBitmap(const CDIBitmap&) = delete;
    CDIBitmap& operator=(const CDIBitmap&) = delete;

    // Frees the section and the image.
    virtual void Clear();

    // A section of width x height (bottom-up for a positive height) in bitsPerPixel,
    // -1 taking the context's depth. True when the section was made.
    bool Create(Win32::HDC dc, int width, int height, int bitsPerPixel = -1);
    // Replaces the image: header and colour table from info, then the pixels (zero
    // when none are given; pixelSize 0 without pixels means the picture's size).
    void SetImage(const Win32::BITMAPINFO* info, const void* pixels, std::size_t pixelSize);
    // Copies the section's pixels into the image; the image's pixel size.
    std::size_t UpdateImage();

    int GetWidth() const;
    int GetHeight() const; // rows, whatever their order
    const Win32::BITMAPINFO* GetInfo() const;
    std::size_t GetImageSize() const { return pixelSize_; }

    Win32::HBITMAP GetHandle() const { return section_; }
    void* GetBits() const { return bits_; }
    // The whole BMP file.
    const std::uint8_t* GetFileImage() const { return image_.empty() ? nullptr : image_.data(); }
    std::size_t GetFileSize() const { return image_.size(); }

private:
    static constexpr std::size_t kFileHeaderOffset = 0;
    static constexpr std::size_t kInfoHeaderOffset = sizeof(Win32::BITMAPFILEHEADER);
    static constexpr std::size_t kPaletteOffset = kInfoHeaderOffset + sizeof(Win32::BITMAPINFOHEADER);

    Win32::BITMAPINFOHEADER Header() const;

    std::vector<std::uint8_t> image_;
    Win32::HBITMAP section_ = nullptr;
    void* bits_ = nullptr;
    std::size_t paletteSize_ = 0;
    std::size_t pixelOffset_ = 0;
    std::size_t pixelSize_ = 0;
};

} // namespace Bitmap
