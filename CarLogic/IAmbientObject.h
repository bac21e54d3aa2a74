#pragma once
// What the logic engine sees of an object on the road and of the object a program drives.
// Positions are (x, y): x across the road, y along it. Sides: 0 left, 1 right. Lane
// choices: 0 the current lane, 1 the lane to the left, 2 the lane to the right.
//
// Pairs are returned through references so that a world class whose footprint already has
// a GetPosition of another type can implement these without a clash.
#include "CarLogic/LogicEngine/Bindable.h"
#include "LibTavirno/SharedPtr.h"

namespace CarLogic {

class IAmbientObject : public virtual LogicEngine::IBindable {
public:
    IAmbientObject* AsAmbientObject() final { return this; }
    virtual void GetPosition(float& x, float& y) = 0;
    // (0, 0) for objects that do not move.
    virtual void GetVelocity(float& x, float& y) = 0;
    virtual void GetSize(float& width, float& length) = 0;
};

class IDrivableObject : public virtual IAmbientObject {
public:
    IDrivableObject* AsDrivableObject() final { return this; }
    // 1 for a walker, 2 for the player's bike, 0 for every other object.
    virtual int GetSpecialState() = 0;
    virtual float GetMaxMovePerformance() = 0;
    virtual float GetMaxAccelerationPerformance() = 0;
    virtual bool IsRunningInUpLane() = 0;
    // The object in the chosen lane within [lower, upper] along the road, null when none.
    virtual CSharedPtr<IAmbientObject> FindAmbientObject(int laneChoice, float lower, float upper) = 0;
    virtual void Steer(int side, float amount) = 0;
    virtual void Accelerate(float amount) = 0;
};

class IAmbientCar : public virtual IDrivableObject {
public:
    IAmbientCar* AsAmbientCar() final { return this; }
    // Milliseconds since that indicator was switched on; 0 while it is off.
    virtual int GetWinkerTime(int side) = 0;
    virtual bool NeedToTapAsh() = 0;
    virtual void TapAsh() = 0;
    virtual void SetWinker(int side, bool on) = 0;
};

class IAmbientCarWithDoor : public virtual IAmbientCar {
public:
    IAmbientCarWithDoor* AsAmbientCarWithDoor() final { return this; }
    // 0 opened, 1 closed, 2 opening or closing.
    virtual int GetDoorState() = 0;
    virtual void OpenDoor() = 0;
    virtual void CloseDoor() = 0;
};

} // namespace CarLogic
