/*
 * Decodes JPEG data held in memory with libjpeg, either reading only the header's size or decoding
 * a whole image into 32-bit texels. Both entry points attach the same error manager, whose hooks
 * longjmp back to a setjmp in the calling function on fatal errors and on listed damage warnings.
 * That function then destroys the decompressor and returns failure. DecodeJpeg calls DecodeRgb for
 * a packed RGB buffer and widens each triplet to an opaque ARGB word.
 */
#include "Platform/D3DX/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace D3DX {
namespace {

// base must remain the first member: the hooks cast info->err, which points at base, back to the
// whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

void EscapeOnError(j_common_ptr info)
{
    // error_exit must not return to the library, so it jumps out to the escape point.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}
// A file that ends early or holds damaged data is refused: the library would otherwise go on,
// padding with grey or decoding garbage.
void EscapeOnDamage(j_common_ptr info, int level)
{
    // Negative levels are warnings; trace messages at level zero and above are ignored.
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
    // Other warnings return, and decoding goes on.
    default:
        break;
    }
}
// Replaces the library's message output, so nothing is printed.
void Silence(j_common_ptr) {}

// Errors and damage jump back to the caller's setjmp on errors.escape.
void AttachErrors(jpeg_decompress_struct& info, ErrorManager& errors)
{
    // jpeg_std_error installs the default hooks; three of them are then replaced. This must happen
    // before jpeg_create_decompress.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = EscapeOnError;
    errors.base.output_message = Silence;
    errors.base.emit_message = EscapeOnDamage;
}

void ReadHeader(jpeg_decompress_struct& info, const std::uint8_t* data, std::size_t size)
{
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // TRUE requires an image, so a stream holding only tables raises an error and takes the jump.
    jpeg_read_header(&info, TRUE);
}

// Decodes into rgb (3 bytes a texel); only plain data lives across the jump.
bool DecodeRgb(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& rgb, int& width, int& height)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    AttachErrors(info, errors);
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    ReadHeader(info, data, size);
    // Requests three-component output, so each scanline is width × 3 bytes. A colour space the
    // library cannot convert ends in an error and the jump.
    info.out_color_space = JCS_RGB;
    const auto largest = static_cast<JDIMENSION>(LargestImageSide);
    // Refused before jpeg_start_decompress makes its per-image allocations.
    if (info.image_width > largest || info.image_height > largest) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    // Checked again because output sizes come from the start call. A zero size is refused so the
    // buffer below is never empty.
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > largest || info.output_height > largest) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    // For 640 × 480 this is 921,600 bytes.
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so each pass writes the next row.
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Finishing reads up to the end marker, so damage found there still fails the decode.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool ReadJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    AttachErrors(info, errors);
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    ReadHeader(info, data, size);
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    // The header is read but no pixels are decoded. A 70000 × 10 image reports its size and
    // returns false.
    return width > 0 && height > 0 && width <= LargestImageSide && height <= LargestImageSide;
}

std::optional<DecodedImage> DecodeJpeg(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> rgb;
    DecodedImage image;
    if (!DecodeRgb(data, size, rgb, image.width, image.height))
        return std::nullopt;
    image.texels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    // The bytes 0x12, 0x34, 0x56 become 0xFF123456, always opaque.
    for (std::size_t i = 0; i < image.texels.size(); ++i)
        image.texels[i] = 0xFF000000 | static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                          static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return image;
}

} // namespace D3DX
