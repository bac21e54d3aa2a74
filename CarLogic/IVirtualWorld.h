#pragma once
// The world as the logic engine sees it.
#include "CarLogic/IRoad.h"
#include "CarLogic/ISignal.h"
#include "CarLogic/TaxiAndBus.h"

namespace CarLogic {

class IVirtualWorld {
public:
    virtual ~IVirtualWorld() = default;
    // A handle that does not own the bike; its pointer is the self of the bike's own program.
    virtual CSharedPtr<IAmbientCar> GetPlayerBike() = 0;
    // The lane at x (choice 0), its left (1) or right (2) neighbour; null when none.
    virtual CSharedPtr<ILane> GetLane(float x, int laneChoice) = 0;
    virtual CSharedPtr<ISidewalk> GetSidewalk(int side) = 0;
    virtual CSharedPtr<IAmbientObject> FindTaxiVisitor(float from, float to, bool up) = 0;
    virtual int GetSpeedLimit(float y) = 0;
    // Seconds between two decision passes of an object.
    virtual double GetLogicInterval() = 0;
    virtual CSharedPtr<IBusStop> FindBusStop(float from, float to, bool up) = 0;
    // The nearest signal or crossing gate in [lower, upper], measured from reference.
    virtual CSharedPtr<IAmbientObject> FindObjectAhead(float reference, float lower, float upper, bool up) = 0;
    virtual float GetGoalPosition() = 0;
};

} // namespace CarLogic
