/*
 * Hands a lane's object search to the world, passing the lane's direction, centre and width with
 * the asked band.
 */
#include "Engine/Road/Lane.h"

#include "Engine/VirtualWorld.h"

namespace Engine {

CSharedPtr<CarLogic::IAmbientObject> CLane::FindAmbientObject(CSharedPtr<CarLogic::IDrivableObject> asker,
                                                              float lower, float upper)
{
    return world_->FindAmbientObject(asker.Get(), up_, center_, width_, lower, upper);
}

} // namespace Engine
