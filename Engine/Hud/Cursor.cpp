/*
 * Builds the cursor gauge once as two line lists in screen space, one rising for the throttle and
 * one mirrored downwards for the brake. Each frame, MakeVertices picks the list by the sign of the
 * value, moves it to the anchor and raises the alpha of as many rows as the value's magnitude
 * fills. Draw sends that list as a blended line list.
 */
#include "Engine/Hud/Cursor.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Sprite.h"

#include <algorithm>
#include <cmath>

namespace Engine {

CCursor::CCursor()
{
    // Row k is a horizontal line at y = -k whose half width drops by one every three rows (4 down
    // to 1) and whose green falls as k rises, e.g. k = 0 gives 255 and k = 11 gives 21. Alpha
    // starts dim at 0x40.
    for (int k = 0; k < Rows; ++k) {
        float half = static_cast<float>(4 - k / 3);
        std::uint32_t green = static_cast<std::uint32_t>((3060 - 255 * k) / 12);
        std::uint32_t colour = 0x40000000u | 0x00FF0000u | (green << 8);
        float row = static_cast<float>(-k);
        up_.push_back({-half, row, 0.0f, 1.0f, colour});
        up_.push_back({half, row, 0.0f, 1.0f, colour});
    }
    // The brake list mirrors each throttle vertex through the anchor, so its rows grow downwards,
    // all in one blue.
    for (const SVertex& vertex : up_)
        down_.push_back({-vertex.x, -vertex.y, 0.0f, 1.0f, 0x400000FFu});
}

void CCursor::SetValue(double value) { value_ = std::clamp(value, -1.0, 1.0); }

std::vector<CCursor::SVertex> CCursor::MakeVertices(float x, float y) const
{
    std::vector<SVertex> vertices = value_ < 0.0 ? down_ : up_;
    for (SVertex& vertex : vertices) {
        vertex.x += x;
        vertex.y += y;
    }
    // A row is lit when its index is below |value| * 12, by setting its alpha to 240. For example,
    // value -0.5 gives 6, which lights rows 0-5 of the downward list.
    double lit = std::fabs(value_) * Rows;
    for (int row = 0; row < lit && row < Rows; ++row) {
        for (int end = 0; end < 2; ++end) {
            SVertex& vertex = vertices[static_cast<std::size_t>(row * 2 + end)];
            vertex.diffuse = (vertex.diffuse & 0x00FFFFFFu) | (240u << 24);
        }
    }
    return vertices;
}

void CCursor::Draw(float x, float y, DX8::CDirect3DDevice* device) const
{
    std::vector<SVertex> vertices = MakeVertices(x, y);
    IDirect3DDevice8* d3d = device->GetD3DDevice();
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3d->SetMaterial(&DX8::GetDefaultMaterial());
    d3d->SetTexture(0, nullptr);
    d3d->SetVertexShader(FVF);
    // Each row is one line of two vertices, so the primitive count is half the vertex count.
    d3d->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<std::uint32_t>(vertices.size() / 2), vertices.data(),
                         sizeof(SVertex));
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

} // namespace Engine
