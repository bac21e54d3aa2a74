/*
 * Holds the latest speed, bar value, distance and time pushed by the setters, and draws them in
 * two passes. Draw paints screen-space sprites glyph by glyph, picking for each character a
 * rectangle of a small atlas. DrawDial builds the dial's ticks and needle as rotated triangles in
 * the frame's own plane. Both passes do nothing without a device. Ticks and needle share one
 * linear scale through GetAngle.
 */
#include "Engine/Hud/SpeedMeter.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Vertex.h"

#include <cmath>
#include <cstdio>

namespace Engine {

namespace {

constexpr float DigitAtlas = 64.0f;
// Texel centres of the dial's solid blocks in its atlas: white ticks, a red needle.
constexpr float TickU = 4.0f / DigitAtlas;
constexpr float NeedleU = 12.0f / DigitAtlas;
constexpr float BlockV = 4.0f / DigitAtlas;

// All four integers go to snprintf whatever the format uses; extra arguments are ignored, and the
// result is cut to 63 characters.
std::string Format(const char* format, int a, int b, int c = 0, int d = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// Gives the first decimal digit by truncation, e.g. 12.37 gives 3.
int Tenths(double value) { return static_cast<int>(value * 10.0) % 10; }

// A triangle of the dial in the meter frame's x-y plane, turned by angle (radians,
// counter-clockwise as the rider sees it), coloured by one texel of the atlas.
void AddTriangle(std::vector<DX8::D3DLVERTEX>& out, const float (*points)[2], double angle, float u)
{
    // Rotates each point about the frame origin. Every vertex takes the same texel, so the
    // triangle is one flat colour of the atlas.
    float c = static_cast<float>(std::cos(angle));
    float s = static_cast<float>(std::sin(angle));
    for (int i = 0; i < 3; ++i) {
        float x = points[i][0] * c - points[i][1] * s;
        float y = points[i][0] * s + points[i][1] * c;
        out.push_back({x, y, 0.0f, 0xFFFFFFFF, u, BlockV});
    }
}

} // namespace

CSpeedMeter::CSpeedMeter(DX8::CDirect3DDevice* device, double fullScale, double barScale)
    : device_(device), fullScale_(fullScale > 0.0 ? fullScale : 1.0), barScale_(barScale > 0.0 ? barScale : 1.0)
{
    // Without a device no sprite is made. Draw and DrawDial both check device_ first, so the empty
    // sprite pointers are not reached.
    if (!device_)
        return;
    font_.reset(device_->CreateSpriteFromFile("Bitmap/Engine/SpeedMeterDigit_2.bmp", 0xFF000000));
    digits_.reset(device_->CreateSpriteFromFile("Bitmap/Engine/SpeedMeterDigit_3.bmp", 0xFF004040));
    dial_.reset(device_->CreateSpriteFromFile("Bitmap/Engine/SpeedMeterDidit.bmp", 0xFF000000));
    for (DX8::CSprite* sprite : {font_.get(), digits_.get(), dial_.get()})
        sprite->SetAlpha(0.99f);
    // The dial bitmap is loaded a second time as a plain texture for the 3D dial, with its own
    // colour key.
    dialTexture_.reset(device_->CreateTexture("Bitmap/Engine/SpeedMeterDidit.bmp", 1, 0xFF808000));
}

CSpeedMeter::~CSpeedMeter() = default;

std::string CSpeedMeter::GetSpeedText() const
{
    char text[16];
    // Shows the speed in tenths, zero-padded to four digits: 63.4 gives "0634", which DrawSpeed
    // lays out as 063.4.
    std::snprintf(text, sizeof text, "%04d", static_cast<int>(speed_ * 10.0));
    return text;
}

std::string CSpeedMeter::GetDistanceText() const
{
    // For example, position 123.9 of goal 2000 gives " 123/2000m"; each field is at least four
    // characters wide.
    return Format("%4d/%4dm", static_cast<int>(position_), static_cast<int>(goal_));
}

std::string CSpeedMeter::GetTimeText() const
{
    // For example, 45.67 left of a 60 limit gives " 45.6/ 60.0s".
    return Format("%3d.%1d/%3d.%1ds", static_cast<int>(remaining_), Tenths(remaining_), static_cast<int>(limit_),
                  Tenths(limit_));
}

void CSpeedMeter::Draw()
{
    if (!device_)
        return;
    DrawSpeed();
    DrawBar();
    DrawReadout(GetDistanceText(), 548.0f, 25.0f);
    DrawReadout(GetTimeText(), 540.0f, 39.0f);
}

void CSpeedMeter::DrawDial(const D3DXMATRIX& world)
{
    if (!device_)
        return;
    std::vector<DX8::D3DLVERTEX> vertices;
    constexpr double DegreesToRadians = 3.14159265358979 / 180.0;
    const float tick[3][2] = {{0.05f, 0.001f}, {0.06f, 0.0f}, {0.05f, -0.001f}};
    // Places a tick every 10 units from 0 up to and including full scale. Full scale 120 gives 13
    // ticks, spanning 220 to -10 degrees.
    for (double value = 0.0; value <= fullScale_; value += 10.0)
        AddTriangle(vertices, tick, GetAngle(value) * DegreesToRadians, TickU);
    // The needle is a thin triangle from the centre out to 0.05, stopping where the ticks begin
    // (they run from 0.05 to 0.06).
    const float needle[3][2] = {{0.0f, 0.002f}, {0.05f, 0.0f}, {0.0f, -0.002f}};
    AddTriangle(vertices, needle, GetAngle(speed_) * DegreesToRadians, NeedleU);

    IDirect3DDevice8* d3d = device_->GetD3DDevice();
    device_->SetTransform(D3DTS_WORLD, world);
    // Depth, lighting and culling are turned off so the flat dial draws over the scene from either
    // side. Afterwards they are set back to enabled, lit and counter-clockwise culling, whatever
    // they were before.
    d3d->SetRenderState(D3DRS_ZENABLE, 0);
    d3d->SetRenderState(D3DRS_LIGHTING, 0);
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3d->SetTexture(0, dialTexture_ ? dialTexture_->GetTexture() : nullptr);
    d3d->SetVertexShader(DX8::D3DLVERTEX::FVF);
    d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<std::uint32_t>(vertices.size() / 3), vertices.data(),
                         sizeof(DX8::D3DLVERTEX));
    d3d->SetTexture(0, nullptr);
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d3d->SetRenderState(D3DRS_LIGHTING, 1);
    d3d->SetRenderState(D3DRS_ZENABLE, 1);
}

void CSpeedMeter::DrawSpeed()
{
    std::string text = GetSpeedText();
    float x = 544.0f;
    // Six cells left to right: three digits, the point, the tenths digit and the unit label. Cell
    // 4 reads text index 3, the tenths digit.
    for (int cell = 0; cell < 6; ++cell) {
        float u = 0.0f;
        float v = 0.0f;
        float w = 10.0f;
        float h = 18.0f;
        if (cell == 3) { // the decimal point
            u = 40.0f;
            v = 18.0f;
            w = 5.0f;
        } else if (cell == 5) { // the unit label
            v = 36.0f;
            w = 24.0f;
            h = 8.0f;
        } else {
            int digit = text[static_cast<std::size_t>(cell < 3 ? cell : 3)] - '0';
            // Digits 0-5 sit on the first 18-pixel row and 6-9 on the second, each 10 pixels wide.
            // For example, digit 7 reads from (10, 18).
            u = static_cast<float>(digit < 6 ? digit : digit - 6) * 10.0f;
            v = digit < 6 ? 0.0f : 18.0f;
        }
        digits_->SetTextureRect(u / DigitAtlas, v / DigitAtlas, (u + w) / DigitAtlas, (v + h) / DigitAtlas);
        digits_->SetSize(w, h);
        digits_->Draw(x, 58.0f);
        // Cells are one pixel apart, except that the point follows the third digit directly.
        x += w + (cell == 2 ? 0.0f : 1.0f);
    }
}

void CSpeedMeter::DrawBar()
{
    // The bar is 1 pixel wide at zero and 29 at barScale, e.g. half scale gives 15. It is cut from
    // the atlas strip at rows 54-60, so the texture widens with the value. Negative values are
    // held at zero; larger ones are not capped.
    double share = bar_ / barScale_;
    if (share < 0.0)
        share = 0.0;
    float width = static_cast<float>(share * 28.0 + 1.0);
    dial_->SetTextureRect(0.0f, 54.0f / DigitAtlas, width / DigitAtlas, 60.0f / DigitAtlas);
    dial_->SetSize(width, 6.0f);
    dial_->Draw(554.0f, 78.0f);
}

void CSpeedMeter::DrawReadout(const std::string& text, float x, float y)
{
    for (char c : text) {
        float u = 0.0f;
        float v = 0.0f;
        float w = 7.0f;
        if (c >= '0' && c <= '9') {
            int digit = c - '0';
            // Digits 0-4 sit on the first 13-pixel row and 5-9 on the second, each 7 pixels wide.
            // For example, 8 reads from (21, 13).
            u = static_cast<float>(digit % 5) * 7.0f;
            v = digit < 5 ? 0.0f : 13.0f;
        } else if (c == '.') {
            u = 7.0f;
            v = 26.0f;
            w = 4.0f;
        } else if (c == '/') {
            u = 14.0f;
            v = 26.0f;
        } else if (c == 'm') {
            u = 21.0f;
            v = 26.0f;
        } else if (c == 's') {
            u = 28.0f;
            v = 26.0f;
        } else {
            v = 39.0f;
        }
        font_->SetTextureRect(u / DigitAtlas, v / DigitAtlas, (u + w) / DigitAtlas, (v + 13.0f) / DigitAtlas);
        font_->SetSize(w, 13.0f);
        font_->Draw(x, y);
        // Advancing by each glyph's own width keeps the 4-pixel point tight between the digits.
        x += w;
    }
}

} // namespace Engine
