/*
 * Default 3D object: identity model matrix, empty drawing, clock-then-update step.
 */
#include "Engine/WorldObject/3DObject.h"

namespace Engine {

C3DObject::C3DObject() { D3DXMatrixIdentity(&modelMatrix_); }

void C3DObject::Render(const D3DXMATRIX&, bool) {}

void C3DObject::AdvanceTime()
{
    AdvanceClock();
    Update();
}

} // namespace Engine
