/*
 * Keeps a fixed buffer of three textured quads in pre-transformed screen coordinates: a background
 * and two digit cells. Only the digit quads are rewritten, and only when the shown value changes.
 * Draw sends all 18 vertices as six triangles in one call, and does nothing without a device.
 * Texture coordinates are pixel offsets in the atlas divided by its 128-pixel size.
 */
#include "Engine/Hud/FPSMeter.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Texture.h"

#include <cstdio>

namespace Engine {

namespace {
constexpr float Atlas = 128.0f;
constexpr float CellWidth = 19.0f;
constexpr float CellHeight = 27.0f;
// Where the counter sits: the top left corner, clear of the meter frame.
constexpr float Left = 8.0f;
constexpr float Top = 440.0f;
} // namespace

CFPSMeter::CFPSMeter(DX8::CDirect3DDevice* device) : device_(device)
{
    if (device_)
        texture_.reset(device_->CreateTexture("Bitmap/Engine/FPSMeter.bmp", 1, 0));
    for (DX8::D3DTLVERTEX& vertex : vertices_) {
        vertex.rhw = 1.0f;
        vertex.diffuse = 0xFFFFFFFF;
    }
    // The background is the atlas strip below the digit rows.
    SetQuad(0, Left - 2.0f, Top - 2.0f, CellWidth * 2 + 6.0f, CellHeight + 4.0f, 0.0f, CellHeight * 2);
    // Until the first figure arrives the meter shows 80.
    ShowDigits(80);
}

CFPSMeter::~CFPSMeter() = default;

void CFPSMeter::SetQuad(int quad, float x, float y, float width, float height, float u, float v)
{
    // Quad n uses vertices 6n to 6n+5, and the corner table lays out two triangles covering the
    // rectangle. The same unit offsets scale both the screen rectangle and the atlas rectangle, so
    // each glyph is drawn at its pixel size.
    DX8::D3DTLVERTEX* q = &vertices_[static_cast<std::size_t>(quad) * 6];
    const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        q[i].x = x + corners[i][0] * width;
        q[i].y = y + corners[i][1] * height;
        q[i].z = 0.0f;
        q[i].u = (u + corners[i][0] * width) / Atlas;
        q[i].v = (v + corners[i][1] * height) / Atlas;
    }
}

void CFPSMeter::ShowDigits(int value)
{
    char text[8];
    // %02d pads single figures, so 7 becomes "07" and the tens cell shows 0.
    std::snprintf(text, sizeof text, "%02d", value);
    for (int cell = 0; cell < 2; ++cell) {
        int digit = text[cell] - '0';
        digits_[static_cast<std::size_t>(cell)] = digit;
        // 0-5 in the first row, 6-9 in the second.
        float column = static_cast<float>(digit < 6 ? digit : digit - 6);
        float row = digit < 6 ? 0.0f : 1.0f;
        // Cells sit 21 pixels apart: the 19-pixel cell plus a 2-pixel gap. For example, digit 8
        // takes column 2 of row 1, which is atlas offset (38, 27).
        SetQuad(1 + cell, Left + cell * (CellWidth + 2.0f), Top, CellWidth, CellHeight, column * CellWidth,
                row * CellHeight);
    }
}

void CFPSMeter::SetValue(double value)
{
    if (value > 99.0)
        value = 99.0;
    // An unchanged value skips the quad rewrite. The comparison uses the capped value, and the
    // digits show its truncation, so 59.9 shows 59.
    if (value == value_)
        return;
    value_ = value;
    ShowDigits(static_cast<int>(value));
}

void CFPSMeter::Draw()
{
    if (!device_)
        return;
    IDirect3DDevice8* d3d = device_->GetD3DDevice();
    d3d->SetTexture(0, texture_ ? texture_->GetTexture() : nullptr);
    d3d->SetVertexShader(DX8::D3DTLVERTEX::FVF);
    d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 6, vertices_.data(), sizeof(DX8::D3DTLVERTEX));
    d3d->SetTexture(0, nullptr);
}

} // namespace Engine
