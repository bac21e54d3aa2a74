/*
 * Builds BMP images in memory for the tests to hand to loaders. MakeBmp lays out a 54-byte header,
 * an optional grey palette and padded pixel rows filled from a colour callback, and SolidBmp is
 * its one-colour 24-bit form. MemoryLoader answers both file and image requests from one
 * name-keyed map and counts every request, misses included. PictureFixture returns a prepared file
 * from the source tree as raw bytes.
 */
#pragma once
// Small BMP files made by the tests, and a file loader that serves them by name.
#include "DX8/FileLoader.h"
#include "support/TempDirectory.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Writes v's bytes at offset at in host byte order; the caller keeps at + sizeof v within
// b.size().
template <typename T>
void PutBytes(std::vector<std::uint8_t>& b, std::size_t at, T v)
{
    std::memcpy(b.data() + at, &v, sizeof v);
}

// A BMP of 24 bits (colour(x, y) as 0xRRGGBB) or 8 bits (colour gives the index into a grey palette).
inline std::vector<std::uint8_t> MakeBmp(int width, int height, int bits, const std::function<std::uint32_t(int, int)>& colour,
                                         bool topDown = false)
{
    // An 8-bit image carries 256 four-byte palette entries right after the header; 24-bit images
    // carry none.
    std::size_t palette = bits == 8 ? 256 * 4 : 0;
    // Each row is padded to a multiple of four bytes: width 2 at 24 bits is 48 bits, and (48 + 31)
    // / 32 * 4 = 8 bytes, two of them padding.
    std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // The zero fill leaves every header field not written below, such as compression, at zero.
    std::vector<std::uint8_t> b(54 + palette + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutBytes<std::uint32_t>(b, 2, static_cast<std::uint32_t>(b.size()));
    // Pixel data starts right after the header and palette, at 54 or at 54 + 1024.
    PutBytes<std::uint32_t>(b, 10, static_cast<std::uint32_t>(54 + palette));
    PutBytes<std::uint32_t>(b, 14, 40);
    PutBytes<std::int32_t>(b, 18, width);
    // A negative height marks rows stored top row first; the row placement below follows the same
    // choice.
    PutBytes<std::int32_t>(b, 22, topDown ? -height : height);
    PutBytes<std::uint16_t>(b, 26, 1);
    PutBytes<std::uint16_t>(b, 28, static_cast<std::uint16_t>(bits));
    // Entry i holds i in its blue, green and red bytes with the fourth byte zero, so index i is
    // grey of level i.
    for (std::size_t i = 0; i < palette / 4; ++i)
        PutBytes<std::uint32_t>(b, 54 + 4 * i, static_cast<std::uint32_t>(i * 0x010101));
    for (int y = 0; y < height; ++y) {
        // Bottom-up images store row y at file row height - 1 - y, so the callback's y counts from
        // the top in both layouts.
        std::uint8_t* row = b.data() + 54 + palette + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = colour(x, y);
            if (bits == 8) {
                row[x] = static_cast<std::uint8_t>(c);
            } else {
                // Bytes go blue, green, red: 0xRRGGBB is written low byte first.
                row[3 * x] = static_cast<std::uint8_t>(c);
                row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
            }
        }
    }
    return b;
}

inline std::vector<std::uint8_t> SolidBmp(int width, int height, std::uint32_t rgb)
{
    return MakeBmp(width, height, 24, [rgb](int, int) { return rgb; });
}

struct MemoryLoader : DX8::CFileLoader {
    DX8::CFileData LoadFile(const char* name) override { return LoadImage(name); }
    DX8::CFileData LoadImage(const char* name) override
    {
        ++loads;
        auto found = files.find(name);
        // A missing name gives a default CFileData; names match exactly, letter case included.
        return found == files.end() ? DX8::CFileData() : DX8::CFileData(found->second.data(), found->second.size());
    }
    std::map<std::string, std::vector<std::uint8_t>> files;
    int loads = 0;
};

// A crafted picture kept under tests/DX8/fixtures.
inline std::vector<std::uint8_t> PictureFixture(const std::string& name)
{
    // A file that cannot be opened leaves the stream failed and the returned vector empty.
    std::ifstream in(SourceDirectory() + "/tests/DX8/fixtures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
