#pragma once
// Motion, position and performance built-ins: measures of objects along the road and the
// amounts of steering and acceleration that an object's performance allows.
#include "CarLogic/LogicEngine/BuiltinRule.h"

namespace CarLogic::LogicEngine {

LOGIC_BUILTIN_RULE(AbsoluteSpeedY, "absoluteSpeedY", 2);
LOGIC_BUILTIN_RULE(AccelerationToStop, "accelerationToStop", 3);
LOGIC_BUILTIN_RULE(DistanceY, "distanceY", 3);
LOGIC_BUILTIN_RULE(Forward, "forward", 4);
LOGIC_BUILTIN_RULE(GoalPosition, "goalPosition", 1);
LOGIC_BUILTIN_RULE(LimitedAccelByPerformance, "limitedAccelByPerformance", 3);
LOGIC_BUILTIN_RULE(LimitedWheelByPerformance, "limitedWheelByPerformance", 3);
LOGIC_BUILTIN_RULE(MaxAccelerationPerformance, "maxAccelerationPerformance", 1);
LOGIC_BUILTIN_RULE(MaxMovePerformance, "maxMovePerformance", 1);
LOGIC_BUILTIN_RULE(ObjectSize, "objectSize", 3);
LOGIC_BUILTIN_RULE(Position, "position", 3);
LOGIC_BUILTIN_RULE(RelativeSpeedY, "relativeSpeedY", 3);
LOGIC_BUILTIN_RULE(SpeedLimit, "speedLimit", 1);

} // namespace CarLogic::LogicEngine
