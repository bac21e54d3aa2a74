#pragma once
// The smoke at a smoking driver's window: a blended square that runs through a 4 by 4 atlas
// of puffs, a new frame every 1/16 s.
#include "DX8/Vertex.h"
#include "Platform/D3DX/D3DXMath.h"

namespace DX8 {
class CDirect3DDevice;
class CTexture;
} // namespace DX8

namespace Engine {

class CCigaretteSmoke {
public:
    // Without a device there is no texture and nothing is drawn.
    CCigaretteSmoke(DX8::CDirect3DDevice* device, const D3DXVECTOR3& position);
    ~CCigaretteSmoke();
    CCigaretteSmoke(const CCigaretteSmoke&) = delete;
    CCigaretteSmoke& operator=(const CCigaretteSmoke&) = delete;

    void Advance(double step);
    // The atlas cell shown now: 0 to 15, row-major.
    int GetFrameIndex() const;
    void Render(const D3DXMATRIX& parent);

private:
    DX8::CDirect3DDevice* device_;
    DX8::CTexture* texture_ = nullptr;
    DX8::D3DLVERTEX vertices_[4];
    double clock_ = 0.0;
    D3DXVECTOR3 position_;
};

} // namespace Engine
