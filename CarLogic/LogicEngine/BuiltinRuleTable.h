#pragma once
// The process-wide registry of built-in predicates, keyed by signature number.
#include "CarLogic/LogicEngine/BuiltinRule.h"
#include "CarLogic/LogicEngine/Resolution.h"

#include <memory>
#include <vector>

namespace CarLogic::LogicEngine {

class CBuiltinRuleTable final : public IBuiltinLookup {
public:
    // An empty table; the game's is Instance().
    CBuiltinRuleTable() = default;

    // Every built-in of the rule language, made on the first call.
    static CBuiltinRuleTable& Instance();

    // Takes ownership of rule. A signature already present keeps the rule added first.
    void Add(IBuiltinRule* rule);
    // The built-in of the goal compound's signature, or null.
    const IBuiltinRule* Find(const CSharedPtr<ITerm>& goal) const
    {
        const CCompoundTerm* compound = AsCompound(goal.Get());
        if (!compound)
            return nullptr;
        auto id = static_cast<std::size_t>(compound->GetSignatureId());
        return id < byId_.size() ? byId_[id] : nullptr;
    }
    // Resolution's way in: Find, then the tracer's Enter and Execute.
    EOutcome Run(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context, CBindingTable& bindings,
                 ILogicTracer& tracer) const override
    {
        const IBuiltinRule* rule = Find(goal);
        if (!rule)
            return NoBuiltin;
        tracer.Enter(*context);
        return rule->Execute(goal, context, bindings) ? Succeeded : Failed;
    }
    // The rules kept, in the order they were added.
    const std::vector<std::unique_ptr<IBuiltinRule>>& GetRules() const { return rules_; }

private:
    std::vector<std::unique_ptr<IBuiltinRule>> rules_;
    // Signature numbers are dense and few, so the lookup of every goal is one index.
    std::vector<const IBuiltinRule*> byId_;
};

} // namespace CarLogic::LogicEngine
