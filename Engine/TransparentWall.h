#pragma once
// An invisible obstacle without a model: the walls across side streets and under a lowered
// crossing gate.
#include "Engine/AmbientObject.h"

namespace Engine {

class CTransparentWall : public CAmbientObject {
public:
    CTransparentWall(double x, double y, double width, double length, double height) : CAmbientObject(nullptr)
    {
        SetPosition({x, y});
        SetSize(width, length, height);
    }

    void SetSolid(bool solid) { SetPassThrough(!solid); }
    bool IsSolid() const { return !IsPassThrough(); }
};

} // namespace Engine
