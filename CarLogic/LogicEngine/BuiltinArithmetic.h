#pragma once
// Arithmetic and comparison built-ins: they touch neither the world nor the logic context.
#include "CarLogic/LogicEngine/BuiltinRule.h"

#include <cstdint>

namespace CarLogic::LogicEngine {

LOGIC_BUILTIN_RULE(AbsoluteValue, "absoluteValue", 2);
LOGIC_BUILTIN_RULE(Less, "less", 2);
LOGIC_BUILTIN_RULE(LimitedSignedValue, "limitedSignedValue", 3);
LOGIC_BUILTIN_RULE(Min, "min", 3);
LOGIC_BUILTIN_RULE(Minus, "minus", 3);
LOGIC_BUILTIN_RULE(Multiply, "multiply", 3);
LOGIC_BUILTIN_RULE(Plus, "plus", 3);
LOGIC_BUILTIN_RULE(Rand, "rand", 2);
LOGIC_BUILTIN_RULE(TickCount, "tickCount", 1);

// Restarts this thread's rand/2 generator, which starts at state 1; a run that must replay the
// same draws seeds it when it starts.
void SeedBuiltinRandom(std::uint32_t state);

} // namespace CarLogic::LogicEngine
