/*
 * Draws one textured quad as a two-triangle fan under the given world matrix, with source-alpha
 * blending switched on only around the draw. The texture may be null, and a device whose Direct3D
 * interface is null draws nothing.
 */
#include "Engine/Hud/BlendedFan.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Texture.h"

namespace Engine {

void DrawBlendedFan(DX8::CDirect3DDevice& device, DX8::CTexture* texture, const DX8::D3DLVERTEX (&vertices)[4],
                    const D3DXMATRIX& world)
{
    IDirect3DDevice8* d3d = device.GetD3DDevice();
    if (!d3d) {
        return;
    }
    device.SetTransform(D3DTS_WORLD, world);
    d3d->SetTexture(0, texture ? texture->GetTexture() : nullptr);
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3d->SetVertexShader(DX8::D3DLVERTEX::FVF);
    d3d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(DX8::D3DLVERTEX));
    // Blending and the texture are reset after the draw, so later draws start unblended and
    // untextured.
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3d->SetTexture(0, nullptr);
}

} // namespace Engine
