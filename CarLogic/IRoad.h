#pragma once
// Lengthwise strips of the road: lanes and sidewalks.
#include "CarLogic/IAmbientObject.h"

namespace CarLogic {

class IRoad : public virtual LogicEngine::IBindable {
public:
    IRoad* AsRoad() final { return this; }
    // The strip's lateral coordinate.
    virtual double GetOffset() = 0;
};

class ILane : public virtual IRoad {
public:
    ILane* AsLane() final { return this; }
    // An object in this lane within [lower, upper] along the road, null when none. The asking
    // object comes as a handle that does not own it.
    virtual CSharedPtr<IAmbientObject> FindAmbientObject(CSharedPtr<IDrivableObject> asker, float lower,
                                                         float upper) = 0;
    virtual bool IsUpLane() = 0;
};

class ISidewalk : public virtual IRoad {};

} // namespace CarLogic
