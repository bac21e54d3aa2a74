#pragma once
// The material the object pool and the screen fade set before drawing.
#include "Platform/D3D8/D3D8Types.h"

namespace GameData {

// Mid grey diffuse with alpha 0 over a dim ambient: anything drawn with it while
// blending is on is invisible, which the game relies on never doing.
inline const D3DMATERIAL8& DefaultMaterial()
{
    static const D3DMATERIAL8 material = {{0.5f, 0.5f, 0.5f, 0.0f}, {0.3f, 0.3f, 0.3f, 0.0f}, {}, {}, 0.0f};
    return material;
}

} // namespace GameData
