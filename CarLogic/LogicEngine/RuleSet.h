#pragma once
// The clauses of one rule file and the files it includes, by head signature in source order,
// and the two special variables that all of its clauses share.
#include "CarLogic/LogicEngine/Term.h"

#include <vector>

namespace CarLogic::LogicEngine {

struct CClause {
    CSharedPtr<ITerm> head; // a compound
    std::vector<CSharedPtr<ITerm>> body; // compound goals in source order; empty for a fact
};

using CClauseList = std::vector<CSharedPtr<CClause>>;

class CRuleSet {
public:
    enum ESpecialVariable { SpecialSelf = 0, SpecialCurrentLane = 1 };

    CRuleSet();

    void AddClause(CSharedPtr<CClause> clause);
    // The clauses whose head has this signature number, in source order; null when none.
    const CClauseList* FindClauses(int signatureId) const;
    const CSharedPtr<ITerm>& GetSpecialVariable(int number) const { return specialVariables_[number]; }
    // True the first time only: an endless derivation is logged once per rule set, not once
    // per decision pass.
    bool FirstDepthLimitReport() const { return !depthLimitReported_ && (depthLimitReported_ = true); }

private:
    // Indexed by signature number: numbers are dense and few, so a lookup is one index.
    std::vector<CClauseList> clauses_;
    CSharedPtr<ITerm> specialVariables_[2];
    mutable bool depthLimitReported_ = false;
};

} // namespace CarLogic::LogicEngine
