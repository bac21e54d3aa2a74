#pragma once
// Built-ins that work on the logic engine itself: negation as failure, the per-object memory
// that outlives a decision pass, the judgements of the current pass and the debug log.
#include "CarLogic/LogicEngine/BuiltinRule.h"

namespace CarLogic::LogicEngine {

LOGIC_BUILTIN_RULE(DebugLog, "debugLog", 1);
LOGIC_BUILTIN_RULE(Memorize, "memorize", 2);
LOGIC_BUILTIN_RULE(MemorizedTerm, "memorizedTerm", 2);
LOGIC_BUILTIN_RULE(MyHigherJudgement, "myHigherJudgement", 1);
LOGIC_BUILTIN_RULE(MyMoveJudgement, "myMoveJudgement", 1);
LOGIC_BUILTIN_RULE(MySpeedJudgement, "mySpeedJudgement", 1);
LOGIC_BUILTIN_RULE(Not, "not", 1);
LOGIC_BUILTIN_RULE(Unmemorize, "unmemorize", 1);

} // namespace CarLogic::LogicEngine
