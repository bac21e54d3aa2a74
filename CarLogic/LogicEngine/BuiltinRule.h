#pragma once
// The built-in predicates: small stateless classes that resolution asks before it looks for
// clauses, so a built-in always hides a rule-file clause of the same name and arity.
#include "CarLogic/LogicEngine/BindingTable.h"
#include "CarLogic/LogicEngine/LogicContext.h"

namespace CarLogic::LogicEngine {

struct CBuiltinSignature {
    CString name;
    int arity;
};

class IBuiltinRule {
public:
    virtual ~IBuiltinRule() = default;
    virtual CBuiltinSignature GetSignature() const = 0;
    // Proves goal (a compound with this rule's name and arity) once. Outputs are recorded in
    // bindings; what was recorded before a failure stays there for the caller to restore.
    virtual bool Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                         CBindingTable& bindings) const = 0;
};

// Declares CBuiltinRule<Name>, the built-in predicate/arity.
#define LOGIC_BUILTIN_RULE(Name, predicate, arity)                                                          \
    class CBuiltinRule##Name final : public IBuiltinRule {                                                  \
    public:                                                                                                 \
        CBuiltinSignature GetSignature() const override { return {predicate, arity}; }                      \
        bool Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,               \
                     CBindingTable& bindings) const override;                                               \
    }

} // namespace CarLogic::LogicEngine
