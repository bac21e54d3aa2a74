#include "CarLogic/LogicEngine/RuleSet.h"

namespace CarLogic::LogicEngine {

CRuleSet::CRuleSet()
    : specialVariables_{CSharedPtr<ITerm>(new CVariable), CSharedPtr<ITerm>(new CVariable)}
{
}

void CRuleSet::AddClause(CSharedPtr<CClause> clause)
{
    auto id = static_cast<std::size_t>(static_cast<const CCompoundTerm&>(*clause->head).GetSignatureId());
    if (clauses_.size() <= id)
        clauses_.resize(id + 1);
    clauses_[id].push_back(std::move(clause));
}

const CClauseList* CRuleSet::FindClauses(int signatureId) const
{
    auto id = static_cast<std::size_t>(signatureId);
    if (id >= clauses_.size() || clauses_[id].empty())
        return nullptr;
    return &clauses_[id];
}

} // namespace CarLogic::LogicEngine
