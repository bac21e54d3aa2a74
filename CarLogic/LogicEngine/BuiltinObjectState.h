#pragma once
// Object state built-ins: one checked cast and one question to a single object.
#include "CarLogic/LogicEngine/BuiltinRule.h"

namespace CarLogic::LogicEngine {

LOGIC_BUILTIN_RULE(BusStopLampOn, "busStopLampOn", 1);
LOGIC_BUILTIN_RULE(DoorState, "doorState", 2);
LOGIC_BUILTIN_RULE(EmptyTaxi, "emptyTaxi", 1);
LOGIC_BUILTIN_RULE(IsAmbientCar, "isAmbientCar", 1);
LOGIC_BUILTIN_RULE(NeedToTapAsh, "needToTapAsh", 1);
LOGIC_BUILTIN_RULE(PassengerWhoGetOffExist, "passengerWhoGetOffExist", 2);
LOGIC_BUILTIN_RULE(PassengerWhoGetOnExist, "passengerWhoGetOnExist", 1);
LOGIC_BUILTIN_RULE(PlayerBike, "playerBike", 1);
LOGIC_BUILTIN_RULE(RunningInUpLane, "runningInUpLane", 1);
LOGIC_BUILTIN_RULE(Winker, "winker", 3);

} // namespace CarLogic::LogicEngine
