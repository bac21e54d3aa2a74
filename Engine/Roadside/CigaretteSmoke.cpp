/*
 * A square of four corners at plus or minus 0.5, tinted with the smoke colour and textured from
 * one bitmap loaded through the device. Advance only adds to the clock. Render picks the atlas
 * cell from the clock, rewrites the corners' texture coordinates and draws the square as a blended
 * fan moved to its position under the parent matrix.
 */
#include "Engine/Roadside/CigaretteSmoke.h"

#include "DX8/Direct3DDevice.h"
#include "DX8/Texture.h"
#include "Engine/Hud/BlendedFan.h"
#include "Platform/D3DX/D3DXTexture.h"

#include <cmath>

namespace Engine {

namespace {
// An ARGB colour: white at alpha 0x80, about half opaque.
constexpr D3DCOLOR SmokeColour = 0x80FFFFFF;
constexpr D3DCOLOR OpaqueBlack = 0xFF000000;
} // namespace

CCigaretteSmoke::CCigaretteSmoke(DX8::CDirect3DDevice* device, const D3DXVECTOR3& position)
    : device_(device), position_(position)
{
    static const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    for (int i = 0; i < 4; ++i) {
        vertices_[i] = {corners[i][0], corners[i][1], 0.0f, SmokeColour, 0.0f, 0.0f};
    }
    if (device_) {
        texture_ = device_->CreateTexture("Bitmap/Engine/CigaretteSmoke.bmp", D3DX_DEFAULT, OpaqueBlack);
    }
}

CCigaretteSmoke::~CCigaretteSmoke() { delete texture_; }

void CCigaretteSmoke::Advance(double step) { clock_ += step; }

// The clock is taken modulo 3 s and times 16, giving 0 to 47, then modulo 16; a clock of 1.2 gives
// 19.2, then 19, then cell 3.
int CCigaretteSmoke::GetFrameIndex() const { return static_cast<int>(std::fmod(clock_, 3.0) * 16.0) % 16; }

void CCigaretteSmoke::Render(const D3DXMATRIX& parent)
{
    if (!device_) {
        return;
    }
    // The atlas window; coordinates beyond 1 wrap in the sampler.
    const int n = static_cast<int>(std::fmod(clock_, 3.0) * 16.0);
    const float u = static_cast<float>(n % 4) * 0.25f;
    const float v = static_cast<float>(n / 4) * 0.25f;
    static const float cornerUV[4][2] = {{0, 0}, {0.25f, 0}, {0.25f, 0.25f}, {0, 0.25f}};
    for (int i = 0; i < 4; ++i) {
        vertices_[i].u = u + cornerUV[i][0];
        vertices_[i].v = v + cornerUV[i][1];
    }
    D3DXMATRIX at;
    D3DXMatrixTranslation(&at, position_.x, position_.y, position_.z);
    // The square is moved to its position first, then the parent matrix is applied.
    DrawBlendedFan(*device_, texture_, vertices_, at * parent);
}

} // namespace Engine
