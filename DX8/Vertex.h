#pragma once
// The vertex layouts the game draws, with their flexible vertex format codes.
#include "Platform/D3D8/D3D8Types.h"

#include <cstdint>

namespace DX8 {

// Screen-space: position with reciprocal w, colour, texture coordinates.
struct D3DTLVERTEX {
    static constexpr std::uint32_t FVF = 0x144;
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

// World-space, coloured, not lit.
struct D3DLVERTEX {
    static constexpr std::uint32_t FVF = 0x142;
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};

// World-space with a normal, lit by the device.
struct D3DVERTEX {
    static constexpr std::uint32_t FVF = 0x112;
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

static_assert(sizeof(D3DTLVERTEX) == 28 && sizeof(D3DLVERTEX) == 24 && sizeof(D3DVERTEX) == 32);

// Bytes per vertex of a format code.
std::uint32_t GetVertexSize(std::uint32_t fvf);
// Primitives that count vertices (or indices) make; 0 for an unknown type.
std::uint32_t GetPrimitiveCount(D3DPRIMITIVETYPE type, std::uint32_t count);

} // namespace DX8
