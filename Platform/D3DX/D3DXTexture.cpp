/*
 * Makes a texture from an image file in memory. The file is decoded once into ARGB texels, then
 * sizes and format are defaulted, and the device creates the texture. Each mip level is then
 * fitted from the full decoded image by FitImage (level 0 with filter, the rest with mipFilter)
 * and written texel by texel in that level's format. Any failure after creation releases the
 * texture, so the caller gets either a filled texture or null.
 */
#include "Platform/D3DX/D3DXTexture.h"

#include "Platform/D3DX/ImageDecoder.h"

#include <cstring>

namespace {

// Smallest power of two not below value: 0 and 1 give 1, and 300 gives 512.
std::uint32_t PowerOfTwo(std::uint32_t value)
{
    std::uint32_t side = 1;
    while (side < value)
        side *= 2;
    return side;
}

// Takes the 8-bit channel at shift and keeps its top bits: red 0xC8 at shift 16 with 5 bits gives
// 0xC8 >> 3 = 25.
std::uint32_t Bits(std::uint32_t argb, int shift, int bits)
{
    return ((argb >> shift) & 0xFF) >> (8 - bits);
}

// One texel written in the texture's format; false for a format we do not write.
bool WriteTexel(D3DFORMAT format, std::uint8_t* at, std::uint32_t argb)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // The word is stored as it is; these layouts match the texels' 0xAARRGGBB.
        std::memcpy(at, &argb, 4);
        return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        // Each channel keeps its top nibble: 0x80FF4020 becomes 0x8F42.
        auto v = static_cast<std::uint16_t>(Bits(argb, 24, 4) << 12 | Bits(argb, 16, 4) << 8 | Bits(argb, 8, 4) << 4 |
                                            Bits(argb, 0, 4));
        std::memcpy(at, &v, 2);
        return true;
    }
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5: {
        // Alpha keeps only its top bit, so any alpha of 0x80 or more turns out opaque.
        auto v = static_cast<std::uint16_t>(Bits(argb, 24, 1) << 15 | Bits(argb, 16, 5) << 10 | Bits(argb, 8, 5) << 5 |
                                            Bits(argb, 0, 5));
        std::memcpy(at, &v, 2);
        return true;
    }
    case D3DFMT_R5G6B5: {
        auto v = static_cast<std::uint16_t>(Bits(argb, 16, 5) << 11 | Bits(argb, 8, 6) << 5 | Bits(argb, 0, 5));
        std::memcpy(at, &v, 2);
        return true;
    }
    default:
        return false;
    }
}

int TexelBytes(D3DFORMAT format)
{
    // Every other format counts as 2 bytes; a format that WriteTexel does not know fails on its
    // first texel.
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 4 : 2;
}

D3DXIMAGE_FILEFORMAT FileFormat(const void* data)
{
    // Only the first byte is checked: this runs after DecodeImage has accepted the full signature.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes[0] == 0x89)
        return D3DXIFF_PNG;
    if (bytes[0] == 0xFF)
        return D3DXIFF_JPG;
    return D3DXIFF_BMP;
}

} // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, std::uint32_t size,
                                            std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                                            std::uint32_t usage, D3DFORMAT format, D3DPOOL pool, std::uint32_t filter,
                                            std::uint32_t mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo,
                                            PALETTEENTRY*, IDirect3DTexture8** texture)
{
    // Cleared before the arguments are checked, so every error return leaves it null.
    if (texture)
        *texture = nullptr;
    if (!device || !data || !texture)
        return Com::E_INVALIDARG;
    std::optional<D3DX::DecodedImage> image = D3DX::DecodeImage(data, size);
    if (!image)
        return D3DXERR_INVALIDDATA;
    // 0 or D3DX_DEFAULT rounds the image's side up: a 300 x 100 image gives 512 x 128.
    if (width == 0 || width == D3DX_DEFAULT)
        width = PowerOfTwo(static_cast<std::uint32_t>(image->width));
    if (height == 0 || height == D3DX_DEFAULT)
        height = PowerOfTwo(static_cast<std::uint32_t>(image->height));
    if (mipLevels == D3DX_DEFAULT)
        mipLevels = 0;
    // A non-zero colour key turns texels transparent, so it needs an alpha channel just as the
    // image's own transparency does.
    if (format == D3DFMT_UNKNOWN)
        format = image->hasAlpha || colorKey != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    // Describes the decoded file, not the texture made from it.
    if (sourceInfo)
        *sourceInfo = {static_cast<std::uint32_t>(image->width), static_cast<std::uint32_t>(image->height), 1, 1,
                       image->hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE, FileFormat(data)};

    IDirect3DTexture8* made = nullptr;
    HRESULT result = device->CreateTexture(width, height, mipLevels, usage, format, pool, &made);
    if (Com::Failed(result))
        return result;
    // The count the texture reports decides how many levels get filled.
    for (std::uint32_t level = 0; level < made->GetLevelCount(); ++level) {
        D3DSURFACE_DESC description{};
        made->GetLevelDesc(level, &description);
        // Every level is fitted from the full image, and the colour key is applied again each
        // time.
        std::vector<std::uint32_t> texels =
            D3DX::FitImage(*image, static_cast<int>(description.Width), static_cast<int>(description.Height),
                           level == 0 ? filter : mipFilter, colorKey);
        D3DLOCKED_RECT locked{};
        result = made->LockRect(level, &locked, nullptr, 0);
        if (Com::Failed(result)) {
            made->Release();
            return result;
        }
        // The first texel that cannot be written stops both loops.
        bool written = true;
        for (std::uint32_t y = 0; y < description.Height && written; ++y) {
            // Rows advance by the locked pitch, which can be wider than Width times the texel
            // size.
            auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
            for (std::uint32_t x = 0; x < description.Width && written; ++x)
                written = WriteTexel(description.Format, row + x * TexelBytes(description.Format),
                                     texels[static_cast<std::size_t>(y) * description.Width + x]);
        }
        // Unlocked before any release, whether the writes worked or not.
        made->UnlockRect(level);
        if (!written) {
            made->Release();
            // The level's format is not one WriteTexel handles, so the texture is released.
            return Com::E_NOTIMPL;
        }
    }
    *texture = made;
    return Com::S_OK;
}
