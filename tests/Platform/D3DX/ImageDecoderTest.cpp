/*
 * Tests image decoding and fitting in D3DX. DecodeImage turns BMP, PNG and JPEG bytes into 32-bit
 * ARGB texels, and ReadImageSize reads dimensions from headers alone. FitImage places a decoded
 * picture into a target size, using a filter and a colour key. MakeBmp writes BMP headers and
 * pixels by hand for each depth, row order and mask choice, while libpng and libjpeg encode the
 * PNG and JPEG inputs. The refusal tests cut or damage good files and expect no picture back, and
 * the smooth-fitting test ties FitImage's output to stored digests of fixed noise.
 */
#include "Platform/D3DX/ImageDecoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Texels are 0xAARRGGBB words.
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t BLUE = 0xFF0000FF;

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

struct BmpCase {
    int bits;
    bool topDown;
    bool bitfields;
};

// A 3x2 BMP whose top-left pixel is red and every other blue.
std::vector<std::uint8_t> MakeBmp(const BmpCase& c)
{
    const int width = 3;
    const int height = 2;
    // Up to 8 bits a pixel, the palette has 2^bits entries of 4 bytes, so 4 bits gives 64 bytes.
    // With bitfields, three 4-byte masks follow the header instead.
    std::size_t table = c.bits <= 8 ? (std::size_t{1} << c.bits) * 4 : (c.bitfields ? 12 : 0);
    // Row bits are rounded up to whole 32-bit words. At 24 bits, 3 pixels take 72 bits, which
    // becomes 3 words or 12 bytes. At 1 bit the row takes 4 bytes.
    std::size_t stride = (static_cast<std::size_t>(width) * c.bits + 31) / 32 * 4;
    std::size_t offset = 54 + table;
    std::vector<std::uint8_t> b(offset + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offset));
    Put32(b, 14, 40);
    Put32(b, 18, width);
    // A negative height marks the rows as stored top-down.
    Put32(b, 22, static_cast<std::uint32_t>(c.topDown ? -height : height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint16_t>(c.bits));
    // Compression 3 means bitfield masks follow the header, and 0 means plain RGB.
    Put32(b, 30, c.bitfields ? 3 : 0);
    // At 16 bits the masks are the 5-6-5 layout. At 32 bits they put red in the lowest byte, the
    // reverse of the unmasked layout, so the decoder must follow the masks.
    std::uint32_t masks[3] = {c.bits == 16 ? 0xF800u : 0xFFu, c.bits == 16 ? 0x07E0u : 0xFF00u,
                              c.bits == 16 ? 0x001Fu : 0xFF0000u};
    if (c.bitfields)
        for (int i = 0; i < 3; ++i)
            Put32(b, 54 + 4 * static_cast<std::size_t>(i), masks[i]);
    if (c.bits <= 8) {
        // Palette entries are stored as B, G, R and a spare byte, so these words give blue at
        // index 0 and red at index 1.
        Put32(b, 54, 0x000000FF); // index 0: blue
        Put32(b, 58, 0x00FF0000); // index 1: red
    }
    for (int y = 0; y < height; ++y) {
        // Image row y is stored at position y when top-down, and in reverse order otherwise.
        std::size_t row = offset + stride * static_cast<std::size_t>(c.topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            bool red = x == 0 && y == 0;
            switch (c.bits) {
            case 1:
            case 4:
            case 8:
                // Only the red pixel needs a set index, and it is the row's first pixel, so its
                // index sits in the high bits of the first byte. At 4 bits that is 0x10.
                // Zero-filled pixels use index 0, blue.
                if (red)
                    b[row] |= static_cast<std::uint8_t>(1 << (8 - c.bits));
                break;
            case 16:
                // Without masks, 16 bits means 5-5-5 with red at 0x7C00. The 5-6-5 masks put red
                // at 0xF800. Blue is 0x001F in both.
                Put16(b, row + 2 * x, c.bitfields ? (red ? 0xF800 : 0x001F) : (red ? 0x7C00 : 0x001F));
                break;
            case 24:
                b[row + 3 * x + (red ? 2 : 0)] = 0xFF;
                break;
            case 32:
                Put32(b, row + 4 * x, c.bitfields ? (red ? 0xFFu : 0xFF0000u) : (red ? 0xFF0000u : 0xFFu));
                break;
            }
        }
    }
    return b;
}

// Every depth, row order and mask choice must decode to the same 3x2 opaque picture with only the
// top-left texel red.
TEST(DecodeBmp, EveryDepthAndRowOrder)
{
    const BmpCase cases[] = {
        {1, false, false},  {1, true, false},  {4, false, false},  {4, true, false},  {8, false, false},
        {8, true, false},   {16, false, false}, {16, true, true},  {24, false, false}, {24, true, false},
        {32, false, false}, {32, true, false},  {32, false, true},
    };
    for (const BmpCase& c : cases) {
        std::vector<std::uint8_t> file = MakeBmp(c);
        auto image = D3DX::DecodeImage(file.data(), file.size());
        ASSERT_TRUE(image) << c.bits << " bits, top-down " << c.topDown;
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        EXPECT_FALSE(image->hasAlpha);
        std::vector<std::uint32_t> expected(6, BLUE);
        expected[0] = RED;
        EXPECT_EQ(image->texels, expected) << c.bits << " bits, top-down " << c.topDown << ", masks " << c.bitfields;
    }
}

TEST(DecodeBmp, ShortOrDamagedFilesAreRefused)
{
    std::vector<std::uint8_t> good = MakeBmp({24, false, false});
    // The cuts fall at empty input, inside the signature, inside the file header, inside the info
    // header, one byte short of the headers, with headers but no pixels, and one byte short of the
    // whole file.
    for (std::size_t cut : {std::size_t{0}, std::size_t{2}, std::size_t{13}, std::size_t{30}, std::size_t{53},
                            std::size_t{54}, good.size() - 1})
        EXPECT_FALSE(D3DX::DecodeImage(good.data(), cut)) << "cut at " << cut;

    struct Damage {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Each damage overwrites one header field: pixel offset, info size, width, height or
    // compression.
    const Damage damages[] = {
        {"pixels past the end", 10, 1000},
        {"header longer than the file", 14, 100000},
        {"no width", 18, 0},
        {"negative width", 18, 0xFFFFFFFF},
        {"huge height", 22, 0x7FFFFFFF},
        {"run-length coding", 30, 1},
    };
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> file = good;
        Put32(file, d.at, d.value);
        EXPECT_FALSE(D3DX::DecodeImage(file.data(), file.size())) << d.what;
    }
    std::vector<std::uint8_t> palette = MakeBmp({8, false, false});
    // The 8-bit palette needs 1024 bytes after the headers, and the file stops 200 bytes in.
    EXPECT_FALSE(D3DX::DecodeImage(palette.data(), 54 + 200)) << "palette past the end";
    // A GIF signature is not a supported format.
    EXPECT_FALSE(D3DX::DecodeImage("GIF89a", 6));
}

TEST(DecodePng, KeepsAlpha)
{
    // On a little-endian host these words lie in memory as B, G, R, A, matching PNG_FORMAT_BGRA.
    // They should come back unchanged, including the half alpha of the first texel.
    const std::uint32_t texels[2] = {0x80FF0000, 0xFF00FF00};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the size needed. The second call writes the
    // file.
    ASSERT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, texels, 0, nullptr));
    std::vector<std::uint8_t> file(size);
    ASSERT_TRUE(png_image_write_to_memory(&png, file.data(), &size, 0, texels, 0, nullptr));

    auto image = D3DX::DecodeImage(file.data(), file.size());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(image->texels, std::vector<std::uint32_t>(texels, texels + 2));
    EXPECT_FALSE(D3DX::DecodeImage(file.data(), file.size() - 20));
}

// A JPEG whose pixel (x, y) has the colour rgb(x, y, channel).
template <class Colour>
std::vector<std::uint8_t> EncodeJpeg(int width, int height, Colour rgb, bool progressive = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets its size. The bytes are copied into the vector
    // and the buffer is released with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    // next_scanline is the row being written, which gives the pattern its y.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * static_cast<std::size_t>(x) + static_cast<std::size_t>(c)] =
                    rgb(x, static_cast<int>(info.next_scanline), c);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

std::vector<std::uint8_t> SolidJpeg(int width, int height, const std::uint8_t rgb[3])
{
    // Every pixel takes the same colour, ignoring x and y.
    return EncodeJpeg(width, height, [rgb](int, int, int c) { return rgb[c]; });
}

TEST(DecodeJpeg, DecodesColoursAndRefusesATruncatedFile)
{
    const std::uint8_t colour[3] = {200, 40, 90};
    std::vector<std::uint8_t> file = SolidJpeg(16, 8, colour);
    auto image = D3DX::DecodeImage(file.data(), file.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 8);
    for (std::uint32_t texel : image->texels) {
        // Alpha is always opaque. Each colour channel may drift up to 4 through the lossy coding.
        EXPECT_EQ(texel >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>((texel >> 16) & 0xFF), 200, 4);
        EXPECT_NEAR(static_cast<int>((texel >> 8) & 0xFF), 40, 4);
        EXPECT_NEAR(static_cast<int>(texel & 0xFF), 90, 4);
    }
    EXPECT_FALSE(D3DX::DecodeImage(file.data(), file.size() / 2));
    // A start-of-image marker followed by junk.
    const std::uint8_t garbage[] = {0xFF, 0xD8, 0x00, 0x01, 0x02, 0x03};
    EXPECT_FALSE(D3DX::DecodeImage(garbage, sizeof garbage));
}

// Whatever the decoder meets, a file that ends early or holds damaged data is refused rather
// than decoded with grey or garbled pixels.
TEST(DecodeJpeg, TruncatedOrCorruptDataIsRefused)
{
    // The value mixes x, y and channel, so neighbouring blocks differ and every scan carries real
    // data.
    auto pattern = [](int x, int y, int c) { return static_cast<std::uint8_t>((x * 7 + y * 13) * (c + 1) ^ (x * y)); };
    for (bool progressive : {false, true}) {
        std::vector<std::uint8_t> file = EncodeJpeg(48, 40, pattern, progressive);
        ASSERT_TRUE(D3DX::DecodeImage(file.data(), file.size())) << progressive;
        // Every cut, through the headers and every scan.
        for (std::size_t size = 2; size < file.size(); ++size)
            EXPECT_FALSE(D3DX::DecodeImage(file.data(), size)) << progressive << " cut at " << size;

        // Finds the first start-of-scan marker. Its big-endian length counts its own two bytes and
        // is added from i + 2, so scan lands on the first coded byte.
        std::size_t scan = 0;
        for (std::size_t i = 0; i + 1 < file.size() && !scan; ++i)
            if (file[i] == 0xFF && file[i + 1] == 0xDA)
                scan = i + 2 + (file[i + 2] << 8 | file[i + 3]);
        ASSERT_GT(scan, 0u);
        // Room is needed to write at scan + 4 and scan + 5.
        ASSERT_LT(scan + 8, file.size());
        struct Case {
            const char* what;
            std::vector<std::uint8_t> bytes;
        };
        std::vector<std::uint8_t> endInScan = file;
        endInScan[scan + 4] = 0xFF;
        endInScan[scan + 5] = 0xD9;
        std::vector<std::uint8_t> junkBeforeMarker = file;
        // Three stray bytes go straight after the start-of-image marker.
        junkBeforeMarker.insert(junkBeforeMarker.begin() + 2, {0x12, 0x34, 0x56});
        std::vector<std::uint8_t> unknownMarkerInScan = file;
        unknownMarkerInScan[scan + 4] = 0xFF;
        unknownMarkerInScan[scan + 5] = 0xD3; // a restart marker where none are used
        const Case cases[] = {
            {"an end marker inside the first scan", endInScan},
            {"junk between markers", junkBeforeMarker},
            {"a restart marker out of place", unknownMarkerInScan},
        };
        for (const Case& c : cases)
            EXPECT_FALSE(D3DX::DecodeImage(c.bytes.data(), c.bytes.size())) << progressive << " " << c.what;
    }
}

std::vector<std::uint8_t> BlackPng(std::uint32_t width, std::uint32_t height)
{
    // Opaque black at any requested size, using the same two-pass write as above.
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height, 0xFF000000);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, texels.data(), 0, nullptr);
    std::vector<std::uint8_t> file(size);
    png_image_write_to_memory(&png, file.data(), &size, 0, texels.data(), 0, nullptr);
    return file;
}

TEST(ImageSize, ReadFromTheHeaderAndRefusedBeyondTheLargestSide)
{
    const std::uint8_t colour[3] = {1, 2, 3};
    std::vector<std::uint8_t> mostNegative = MakeBmp({24, false, false});
    // The most negative height cannot be negated into a positive row count.
    Put32(mostNegative, 22, 0x80000000u);
    std::vector<std::uint8_t> tooWide = MakeBmp({24, false, false});
    Put32(tooWide, 18, D3DX::LargestImageSide + 1);
    // A PNG header declaring 4096 x 4096 pixels whose file could not hold them.
    std::vector<std::uint8_t> shortPng = BlackPng(D3DX::LargestImageSide, 1);
    shortPng[22] = 0x10;
    shortPng[23] = 0x00;
    // Recomputes the header chunk's CRC over its type and 13 data bytes and stores it big-endian
    // after them. The file then fails only for lack of pixel data, not on a bad checksum.
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, shortPng.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        shortPng[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool read;
        int width, height;
    };
    const Case cases[] = {
        {"bottom-up BMP", MakeBmp({24, false, false}), true, 3, 2},
        {"top-down BMP", MakeBmp({8, true, false}), true, 3, 2},
        {"PNG", BlackPng(5, 7), true, 5, 7},
        {"JPEG", SolidJpeg(16, 8, colour), true, 16, 8},
        {"PNG at the largest side", BlackPng(D3DX::LargestImageSide, 1), true, D3DX::LargestImageSide, 1},
        {"PNG beyond the largest side", BlackPng(D3DX::LargestImageSide + 1, 1), false, 0, 0},
        {"BMP beyond the largest side", tooWide, false, 0, 0},
        {"BMP of the most negative height", mostNegative, false, 0, 0},
        {"PNG too short for its pixels", shortPng, false, 0, 0},
        {"not a picture", std::vector<std::uint8_t>(64, 'x'), false, 0, 0},
    };
    // Reading the size and decoding must agree on every case: both succeed, or both refuse.
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        EXPECT_EQ(D3DX::ReadImageSize(c.bytes.data(), c.bytes.size(), width, height), c.read) << c.what;
        if (c.read) {
            EXPECT_EQ(width, c.width) << c.what;
            EXPECT_EQ(height, c.height) << c.what;
            EXPECT_TRUE(D3DX::DecodeImage(c.bytes.data(), c.bytes.size())) << c.what;
        } else {
            EXPECT_FALSE(D3DX::DecodeImage(c.bytes.data(), c.bytes.size())) << c.what;
        }
    }
}

D3DX::DecodedImage Picture(int width, int height, std::vector<std::uint32_t> texels)
{
    // An opaque picture with the hasAlpha flag off.
    return {width, height, false, std::move(texels)};
}

TEST(FitImage, NoFilterCopiesIntoTheCornerAndLeavesTheRestTransparent)
{
    // A 3x1 picture goes into a 4x4 target. Index 3 ends the first row and index 4 starts the
    // second, and both lie outside the copy.
    auto texels = D3DX::FitImage(Picture(3, 1, {RED, BLUE, RED}), 4, 4, D3DX::FILTER_NONE, 0);
    ASSERT_EQ(texels.size(), 16u);
    EXPECT_EQ(texels[0], RED);
    EXPECT_EQ(texels[1], BLUE);
    EXPECT_EQ(texels[2], RED);
    EXPECT_EQ(texels[3], 0u);
    EXPECT_EQ(texels[4], 0u);
}

TEST(FitImage, ColourKeyClearsMatchingTexelsOnly)
{
    auto texels = D3DX::FitImage(Picture(2, 1, {RED, BLUE}), 2, 1, D3DX::FILTER_NONE, RED);
    EXPECT_EQ(texels, (std::vector<std::uint32_t>{0, BLUE}));
    // The key compares alpha too: a transparent red key matches nothing opaque.
    texels = D3DX::FitImage(Picture(2, 1, {RED, BLUE}), 2, 1, D3DX::FILTER_NONE, 0x00FF0000);
    EXPECT_EQ(texels, (std::vector<std::uint32_t>{RED, BLUE}));
}

TEST(FitImage, FiltersResampleTheWholePicture)
{
    // Enlarging one texel gives the same colour everywhere.
    auto texels = D3DX::FitImage(Picture(1, 1, {RED}), 2, 2, D3DX::FILTER_DEFAULT, 0);
    EXPECT_EQ(texels, std::vector<std::uint32_t>(4, RED));
    // Shrinking averages: black and white become grey.
    texels = D3DX::FitImage(Picture(2, 1, {0xFF000000, 0xFFFFFFFF}), 1, 1, 0x000F0004, 0);
    EXPECT_EQ(texels, std::vector<std::uint32_t>{0xFF808080});
    // Point sampling picks texels.
    texels = D3DX::FitImage(Picture(4, 1, {RED, BLUE, BLUE, RED}), 2, 1, D3DX::FILTER_POINT, 0);
    EXPECT_EQ(texels, (std::vector<std::uint32_t>{RED, BLUE}));
    // A keyed texel turns transparent before filtering, so its neighbours fade with it.
    texels = D3DX::FitImage(Picture(2, 1, {RED, BLUE}), 1, 1, D3DX::FILTER_BOX, BLUE);
    EXPECT_EQ(texels[0] >> 24, 0x80u);
}

// A picture of varied texels, alpha included, the same on every run.
D3DX::DecodedImage Noise(int width, int height)
{
    // A linear congruential step from a fixed seed gives every run the same texels. The full
    // 32-bit state is used, so alpha varies too.
    D3DX::DecodedImage image{width, height, true, {}};
    std::uint32_t state = 12345;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1664525u + 1013904223u;
        image.texels.push_back(state);
    }
    return image;
}

// Folds each texel into a 64-bit hash with an xor and a multiply, so any changed bit or order
// changes the digest.
std::uint64_t Digest(const std::vector<std::uint32_t>& texels)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint32_t texel : texels) hash = (hash ^ texel) * 1099511628211ull;
    return hash;
}

// Smooth fitting gives texel for texel the same pictures however it is computed: enlarging,
// shrinking, both at once, and thin pictures made square.
TEST(FitImage, SmoothFittingKeepsItsResults)
{
    struct Case {
        int width, height, targetWidth, targetHeight;
        std::uint32_t filter;
        std::uint64_t digest;
    };
    // The cases cover enlarging, shrinking, mixed directions and thin sources, up to a full 4096 x
    // 4096 target.
    const Case cases[] = {
        {5, 3, 8, 8, D3DX::FILTER_DEFAULT, 13609131790926715554ull},
        {7, 5, 4, 2, D3DX::FILTER_BOX, 8839283532332807348ull},
        {37, 11, 16, 32, D3DX::FILTER_TRIANGLE, 15908164356532053084ull},
        {3, 9, 16, 4, D3DX::FILTER_LINEAR, 14601789262579592080ull},
        {33, 1, 64, 64, D3DX::FILTER_TRIANGLE, 800754807282349605ull},
        {2304, 5, 4096, 4096, D3DX::FILTER_DEFAULT, 9206239838949179429ull},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> texels = D3DX::FitImage(Noise(c.width, c.height), c.targetWidth, c.targetHeight, c.filter, 0);
        // The size is checked first, so a wrong target size shows as its own failure instead of as
        // a digest mismatch.
        ASSERT_EQ(texels.size(), static_cast<std::size_t>(c.targetWidth) * c.targetHeight);
        EXPECT_EQ(Digest(texels), c.digest) << c.width << "x" << c.height << " to " << c.targetWidth << "x" << c.targetHeight;
    }
}

} // namespace
