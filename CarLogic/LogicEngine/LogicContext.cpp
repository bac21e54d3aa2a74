#include "CarLogic/LogicEngine/LogicContext.h"

namespace CarLogic::LogicEngine {

CSharedPtr<ITerm> CLogicContext::FindMemorized(const CString& key) const
{
    auto entry = memorized.find(key.Std());
    return entry == memorized.end() ? CSharedPtr<ITerm>() : entry->second;
}

void CLogicContext::ClearJudgements()
{
    higherJudgement = CSharedPtr<ITerm>();
    moveJudgement = CSharedPtr<ITerm>();
    speedJudgement = CSharedPtr<ITerm>();
}

} // namespace CarLogic::LogicEngine
