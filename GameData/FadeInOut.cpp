/*
 * Fades the screen with a black quad over the back buffer. Start resets the elapsed time and sets
 * the alpha at once, Update advances and clamps it, and Draw blends the quad with that alpha.
 */
#include "GameData/FadeInOut.h"

#include "DX8/Sprite.h"

#include <algorithm>

namespace Tavirno {

CFadeInOut::CFadeInOut(DX8::CDirect3DDevice* device)
    : m_device(device), m_quad(device->CreateVertexBufferUP(D3DPT_TRIANGLEFAN, 4))
{
    float width = static_cast<float>(device->GetBackBufferWidth());
    float height = static_cast<float>(device->GetBackBufferHeight());
    const float corners[4][2] = {{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}};
    DX8::D3DTLVERTEX* vertices = m_quad->GetVertices();
    for (int i = 0; i < 4; ++i)
        vertices[i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, 0, 0.0f, 0.0f};
}

CFadeInOut::~CFadeInOut() = default;

void CFadeInOut::StartFadeOut(double duration) { Start(FadingOut, duration); }

void CFadeInOut::StartFadeIn(double duration) { Start(FadingIn, duration); }

void CFadeInOut::Start(Direction direction, double duration)
{
    m_direction = direction;
    m_duration = duration;
    m_elapsed = 0.0;
    UpdateAlpha();
}

void CFadeInOut::Update(double stepTime)
{
    // Clamped so the alpha stops at its end value and IsFinished holds; with duration 1, elapsed
    // 0.9 and a step of 0.2 it stays at 1.0.
    m_elapsed = std::min(m_elapsed + stepTime, m_duration);
    UpdateAlpha();
}

void CFadeInOut::UpdateAlpha()
{
    // A fade of no length is over at once; dividing by its duration would give no alpha at all.
    double progress = m_duration > 0.0 ? m_elapsed / m_duration : 1.0;
    // Fading in at elapsed 0.25 of 1.0 gives 0.75; fading out gives 0.25.
    m_alpha = m_direction == FadingIn ? 1.0 - progress : progress;
}

void CFadeInOut::Draw()
{
    if (m_alpha == 0.0)
        return;
    IDirect3DDevice8* device = m_device->GetD3DDevice();
    device->SetMaterial(&DX8::GetDefaultMaterial());
    device->SetTexture(0, nullptr);
    // The alpha goes into the top byte over black: 0.5 gives 127, so the colour is 0x7F000000.
    D3DCOLOR black = static_cast<D3DCOLOR>(m_alpha * 255.0) << 24;
    DX8::D3DTLVERTEX* vertices = m_quad->GetVertices();
    for (std::uint32_t i = 0; i < m_quad->GetVertexCount(); ++i)
        vertices[i].diffuse = black;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_quad->Draw();
    // Blending is switched off once the quad is drawn, so it is not left on for whatever draws
    // next.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

} // namespace Tavirno
