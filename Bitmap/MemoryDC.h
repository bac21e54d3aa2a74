#pragma once
// An off-screen device context with its own bitmap, which can be filled from a
// BMP image and hands its picture out as a 24-bit BMP image.
#include "Platform/GDI/DC.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CMemoryDC : public CDC {
public:
    // reference: the context to be compatible with; the screen's when none.
    CMemoryDC(int width, int height, CDC* reference = nullptr);
    ~CMemoryDC() override;

    // image: a BMP image of size bytes, starting with its 14-byte file header when
    // hasFileHeader is set. False, leaving the picture as it was, when the image is
    // short, damaged or of a format the device interface cannot read.
    bool ConstructFromImage(const void* image, std::size_t size, bool hasFileHeader);
    // The picture as a bottom-up 24-bit image (with a file header when asked); null on failure.
    std::unique_ptr<std::uint8_t[]> GetDIBImage(std::size_t& size, bool withFileHeader);

private:
    Win32::HBITMAP bitmap_ = nullptr;
    Win32::HGDIOBJ previousBitmap_ = nullptr;
};
