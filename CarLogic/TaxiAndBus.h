#pragma once
// Taxis and buses, and the bus stops that buses serve.
#include "CarLogic/IAmbientObject.h"

namespace CarLogic {

class IBusStop : public virtual IAmbientObject {
public:
    IBusStop* AsBusStop() final { return this; }
    virtual bool PassengerWhoGetOnExists() = 0;
};

class ITaxi : public virtual IAmbientCarWithDoor {
public:
    ITaxi* AsTaxi() final { return this; }
    virtual bool IsEmpty() = 0;
    // Whether the door has stood open long enough (more than 2 s); the taxi's own door step
    // asks it, rules never do.
    virtual bool CheckVisitorDistance(double secondsOpen) = 0;
};

class IBus : public virtual IAmbientCarWithDoor {
public:
    IBus* AsBus() final { return this; }
    virtual bool IsBusStopLampOn() = 0;
    virtual bool PassengerWhoGetOffExists(CSharedPtr<IBusStop> busStop) = 0;
    virtual void TurnOffBusStopLamp() = 0;
    // Above 5 s open the alighting flag is cleared and the answer is true; the bus's own door
    // step asks it, rules never do.
    virtual bool CheckPassengerDistance(double secondsOpen) = 0;
};

} // namespace CarLogic
