#pragma once
// A textured square drawn blended (source alpha, inverse source alpha) as a fan of four
// vertices: cigarette smoke and billboards.
#include "DX8/Vertex.h"
#include "Platform/D3DX/D3DXMath.h"

namespace DX8 {
class CDirect3DDevice;
class CTexture;
} // namespace DX8

namespace Engine {

void DrawBlendedFan(DX8::CDirect3DDevice& device, DX8::CTexture* texture, const DX8::D3DLVERTEX (&vertices)[4],
                    const D3DXMATRIX& world);

} // namespace Engine
