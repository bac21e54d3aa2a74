#pragma once
// The extension library's texture loading: a texture made from an image file
// (BMP, PNG or JPEG) held in memory.
#include "Platform/D3D8/D3D8.h"

constexpr std::uint32_t D3DX_DEFAULT = 0xFFFFFFFF;
enum : std::uint32_t {
    D3DX_FILTER_NONE = 1,
    D3DX_FILTER_POINT = 2,
    D3DX_FILTER_LINEAR = 3,
    D3DX_FILTER_TRIANGLE = 4,
    D3DX_FILTER_BOX = 5,
};
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

enum D3DXIMAGE_FILEFORMAT : std::uint32_t { D3DXIFF_BMP = 0, D3DXIFF_JPG = 1, D3DXIFF_PNG = 3 };

struct D3DXIMAGE_INFO {
    std::uint32_t Width;
    std::uint32_t Height;
    std::uint32_t Depth;
    std::uint32_t MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
    std::uint8_t peRed;
    std::uint8_t peGreen;
    std::uint8_t peBlue;
    std::uint8_t peFlags;
};

// width and height 0 or D3DX_DEFAULT take the image's size raised to powers of two;
// format D3DFMT_UNKNOWN picks A8R8G8B8 when the image or the colour key brings
// transparency, X8R8G8B8 otherwise. Every level of the texture is filled. A
// colour key of 0 keys nothing. palette is not used (no palette formats).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, std::uint32_t size,
                                            std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                                            std::uint32_t usage, D3DFORMAT format, D3DPOOL pool, std::uint32_t filter,
                                            std::uint32_t mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo,
                                            PALETTEENTRY* palette, IDirect3DTexture8** texture);
