/*
 * Calls D3DXCreateTextureFromFileInMemoryEx with an in-memory BMP on a device from the null
 * Direct3D and reads level 0 back. The tests check the chosen format, where the image lands,
 * colour keying, filtering, how default sizes are handled, and refusal of bad data. Quad builds
 * the 2x2 file by hand, and Texels locks the texture and flattens it row by row into 32-bit words.
 */
#include "Platform/D3DX/D3DXTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 2x2 24-bit bottom-up BMP: red, green / blue, black.
std::vector<std::uint8_t> Quad()
{
    // 54 bytes of headers (14 for the file, 40 for the info) plus two pixel rows. Each row of 2 *
    // 3 bytes is padded to 8.
    std::vector<std::uint8_t> b(54 + 16, 0);
    auto put = [&b](std::size_t at, std::uint32_t v, std::size_t n) { std::memcpy(b.data() + at, &v, n); };
    b[0] = 'B';
    b[1] = 'M';
    // Header fields: file size at 2, pixel offset at 10, info size at 14, width at 18 and height
    // at 22. A positive height means the rows are bottom-up. Plane count is at 26 and bit depth at
    // 28.
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, 2, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // Bottom row first: blue, black; then red, green.
    b[54 + 0] = 0xFF;
    // The top row starts at 62, after the padded 8-byte bottom row. Byte 64 is the first pixel's
    // red and byte 66 the second pixel's green.
    b[62 + 2] = 0xFF;
    b[62 + 4] = 0xFF;
    return b;
}

class D3DXTextureTest : public ::testing::Test {
protected:
    D3DXTextureTest()
    {
        direct3d = D3D8::CreateNullDirect3D();
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 64;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = 1;
        direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device);
    }
    ~D3DXTextureTest() override
    {
        device->Release();
        direct3d->Release();
    }

    // Texels of level 0 as 32-bit words (or 16-bit ones widened).
    std::vector<std::uint32_t> Texels(IDirect3DTexture8* texture)
    {
        D3DSURFACE_DESC description{};
        texture->GetLevelDesc(0, &description);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        std::vector<std::uint32_t> texels;
        // The 32-bit formats take 4 bytes per texel. Any other format is read as 2 bytes into the
        // low half of the word.
        bool wide = description.Format == D3DFMT_A8R8G8B8 || description.Format == D3DFMT_X8R8G8B8;
        for (std::uint32_t y = 0; y < description.Height; ++y)
            for (std::uint32_t x = 0; x < description.Width; ++x) {
                // Rows advance by Pitch, not by width times texel size, because a locked row may
                // be padded.
                const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
                std::uint32_t texel = 0;
                std::memcpy(&texel, row + x * (wide ? 4 : 2), wide ? 4 : 2);
                texels.push_back(texel);
            }
        texture->UnlockRect(0);
        return texels;
    }

    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

TEST_F(D3DXTextureTest, UnfilteredKeyedImageSitsInTheCornerWithAlpha)
{
    std::vector<std::uint8_t> file = Quad();
    IDirect3DTexture8* texture = nullptr;
    // A 4x4 texture with no filtering: the 2x2 image is copied into the top-left corner, and red
    // (0xFFFF0000) is the colour key.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<std::uint32_t>(file.size()), 4, 4, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                  0xFFFF0000, nullptr, nullptr, &texture),
              D3D_OK);
    D3DSURFACE_DESC description{};
    texture->GetLevelDesc(0, &description);
    // With a colour key the format carries alpha. The unkeyed load in the next test gets X8R8G8B8.
    EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8);
    std::vector<std::uint32_t> texels = Texels(texture);
    EXPECT_EQ(texels[0], 0u); // red was the key
    // Rows are 4 texels wide, so index 1 is the top row's green, and indices 4 and 5 are the
    // second row's blue and black.
    EXPECT_EQ(texels[1], 0xFF00FF00u);
    EXPECT_EQ(texels[4], 0xFF0000FFu);
    EXPECT_EQ(texels[5], 0xFF000000u);
    // Texels outside the copied image stay zero, which means transparent black.
    EXPECT_EQ(texels[2], 0u);
    EXPECT_EQ(texels[15], 0u);
    texture->Release();
}

TEST_F(D3DXTextureTest, DefaultFilterStretchesAndDefaultSizeRoundsUp)
{
    std::vector<std::uint8_t> file = Quad();
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // The default filter stretches the 2x2 picture over the whole 8x8 texture. info still reports
    // the source's width and format.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<std::uint32_t>(file.size()), 8, 8, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                                  nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    D3DSURFACE_DESC description{};
    texture->GetLevelDesc(0, &description);
    EXPECT_EQ(description.Format, D3DFMT_X8R8G8B8);
    std::vector<std::uint32_t> texels = Texels(texture);
    // The mask drops the unused X byte. Index 0 is the top-left corner (red) and index 63 the
    // bottom-right (black).
    EXPECT_EQ(texels[0] & 0xFFFFFF, 0xFF0000u); // corners keep their colour
    EXPECT_EQ(texels[63] & 0xFFFFFF, 0x000000u);
    texture->Release();

    // Width and height of 0 let the texture take the image's own 2x2 size.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<std::uint32_t>(file.size()), 0, 0, 1, 0,
                                                  D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0,
                                                  nullptr, nullptr, &texture),
              D3D_OK);
    texture->GetLevelDesc(0, &description);
    EXPECT_EQ(description.Width, 2u);
    texels = Texels(texture);
    // In A4R4G4B4, opaque red is 0xFF00. Index 2 is the second row's first texel, blue, which is
    // 0xF00F.
    EXPECT_EQ(texels[0], 0xFF00u);
    EXPECT_EQ(texels[2], 0xF00Fu);
    texture->Release();
}

TEST_F(D3DXTextureTest, BadDataIsRefused)
{
    std::vector<std::uint8_t> file = Quad();
    // The output is set to a non-null value beforehand, so the test can see the call clear it.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(&file);
    // Only 40 bytes are given, fewer than the 54-byte headers.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), 40, 4, 4, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
}

} // namespace
