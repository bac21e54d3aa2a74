#pragma once
// The goals that remain to be proved, top first. Nodes never change once made, so a node kept
// by an earlier proof step is still that step's stack: backtracking needs no copy.
#include "CarLogic/LogicEngine/Term.h"

namespace CarLogic::LogicEngine {

struct CGoalNode {
    const CSharedPtr<ITerm>* goal; // a compound held by a clause or the query
    const CGoalNode* next; // the goal below, null at the bottom
};

} // namespace CarLogic::LogicEngine
