#pragma once
// Search-ahead and signal built-ins: what lies along the road in front of an object, and the
// state of traffic lights and crossing gates.
#include "CarLogic/LogicEngine/BuiltinRule.h"

namespace CarLogic::LogicEngine {

LOGIC_BUILTIN_RULE(BusStop, "busStop", 3);
LOGIC_BUILTIN_RULE(NearestSignal, "nearestSignal", 3);
LOGIC_BUILTIN_RULE(Signal, "signal", 3);
LOGIC_BUILTIN_RULE(SignalCrosswalkPosition, "signalCrosswalkPosition", 2);
LOGIC_BUILTIN_RULE(SignalState, "signalState", 2);
LOGIC_BUILTIN_RULE(SignalState3, "signalState", 3);
LOGIC_BUILTIN_RULE(SignalStateH, "signalStateH", 2);
LOGIC_BUILTIN_RULE(SignalStopLinePosition, "signalStopLinePosition", 2);
LOGIC_BUILTIN_RULE(TaxiVisitor, "taxiVisitor", 3);

} // namespace CarLogic::LogicEngine
