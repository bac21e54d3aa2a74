#pragma once
// Traffic lights and crossing gates.
#include "CarLogic/IAmbientObject.h"

namespace CarLogic {

class ISignal : public virtual IAmbientObject {
public:
    ISignal* AsSignal() final { return this; }
    // 0 blue, 1 yellow, 2 red; 3 and 4 the blue and yellow of the crossing direction.
    virtual int GetState() = 0;
    // Time in the current state: milliseconds for traffic lights, whole seconds for gates.
    virtual int GetStateTime() = 0;
    virtual float GetStopLinePosition() = 0;
    virtual float GetCrosswalkPosition() = 0;
};

} // namespace CarLogic
