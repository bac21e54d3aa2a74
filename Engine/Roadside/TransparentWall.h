#pragma once
// An invisible obstacle without a model: the walls across side streets and under a lowered
// crossing gate.
#include "Engine/Roadside/AmbientObject.h"

namespace Engine {

class CTransparentWall : public CAmbientObject {
public:
    CTransparentWall(double x, double y, double width, double length, double height) : CAmbientObject(nullptr)
    {
        SetPosition({x, y});
        SetSize(width, length, height);
    }

    // A wall that lets traffic by is no obstacle either to a driver looking down its lane.
    void SetSolid(bool solid)
    {
        SetPassThrough(!solid);
        SetSearchable(solid);
    }
    bool IsSolid() const { return !IsPassThrough(); }
};

} // namespace Engine
