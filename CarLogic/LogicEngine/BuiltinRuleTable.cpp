#include "CarLogic/LogicEngine/BuiltinRuleTable.h"

#include "CarLogic/LogicEngine/BuiltinArithmetic.h"
#include "CarLogic/LogicEngine/SignatureTable.h"

namespace CarLogic::LogicEngine {

CBuiltinRuleTable& CBuiltinRuleTable::Instance()
{
    static CBuiltinRuleTable table = [] {
        CBuiltinRuleTable made;
        // Alphabetical by class name, but for LimitedWheelByPerformance before
        // LimitedSignedValue and DebugLog last: the order the rule language has always had.
        made.Add(new CBuiltinRuleAbsoluteValue);
        made.Add(new CBuiltinRuleLess);
        made.Add(new CBuiltinRuleLimitedSignedValue);
        made.Add(new CBuiltinRuleMin);
        made.Add(new CBuiltinRuleMinus);
        made.Add(new CBuiltinRuleMultiply);
        made.Add(new CBuiltinRulePlus);
        made.Add(new CBuiltinRuleRand);
        made.Add(new CBuiltinRuleTickCount);
        return made;
    }();
    return table;
}

void CBuiltinRuleTable::Add(IBuiltinRule* rule)
{
    std::unique_ptr<IBuiltinRule> owned(rule);
    CBuiltinSignature signature = owned->GetSignature();
    auto id = static_cast<std::size_t>(CSignatureTable::Instance().GetId(signature.name, signature.arity));
    if (id < byId_.size() && byId_[id])
        return;
    if (id >= byId_.size())
        byId_.resize(id + 1, nullptr);
    byId_[id] = owned.get();
    rules_.push_back(std::move(owned));
}

} // namespace CarLogic::LogicEngine
