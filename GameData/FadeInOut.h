#pragma once
// Darkens the whole screen to black and back: one alpha-blended black quad in
// screen space, advanced by the world's step and drawn after its frame.
#include "DX8/Direct3DDevice.h"
#include "DX8/VertexBuffer.h"

#include <memory>

namespace Tavirno {

class CFadeInOut {
public:
    // The quad covers the back buffer as it is now.
    explicit CFadeInOut(DX8::CDirect3DDevice* device);
    virtual ~CFadeInOut();
    CFadeInOut(const CFadeInOut&) = delete;
    CFadeInOut& operator=(const CFadeInOut&) = delete;

    // To black over duration seconds.
    void StartFadeOut(double duration);
    // From black over duration seconds.
    void StartFadeIn(double duration);
    void Update(double stepTime);
    bool IsFinished() const { return m_elapsed >= m_duration; }
    // Nothing while the screen is clear.
    void Draw();

    double GetAlpha() const { return m_alpha; }

private:
    enum Direction { FadingOut = 0, FadingIn = 1 };

    void Start(Direction direction, double duration);
    void UpdateAlpha();

    DX8::CDirect3DDevice* m_device;
    std::unique_ptr<DX8::CVertexBufferUP<DX8::D3DTLVERTEX>> m_quad;
    Direction m_direction = FadingOut;
    double m_duration = 0.0;
    double m_elapsed = 0.0;
    double m_alpha = 0.0;
};

} // namespace Tavirno
