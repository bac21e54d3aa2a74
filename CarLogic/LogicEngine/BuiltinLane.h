#pragma once
// Lane, sidewalk and neighbour built-ins: where an object stands on the cross-section of the
// road and what lies beside and ahead of it, with left and right as its driver sees them.
#include "CarLogic/LogicEngine/BuiltinRule.h"

namespace CarLogic::LogicEngine {

LOGIC_BUILTIN_RULE(AmbientObject, "ambientObject", 4);
LOGIC_BUILTIN_RULE(Distance, "distance", 2);
LOGIC_BUILTIN_RULE(Lane, "lane", 3);
LOGIC_BUILTIN_RULE(LocateOn, "locateOn", 2);
LOGIC_BUILTIN_RULE(LocateOnY, "locateOnY", 3);
LOGIC_BUILTIN_RULE(NearestSidewalk, "nearestSidewalk", 2);
LOGIC_BUILTIN_RULE(Obstacle, "obstacle", 5);
LOGIC_BUILTIN_RULE(SameDirection, "sameDirection", 2);
LOGIC_BUILTIN_RULE(Sidewalk, "sidewalk", 3);

} // namespace CarLogic::LogicEngine
