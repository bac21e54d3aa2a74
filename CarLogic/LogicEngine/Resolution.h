#pragma once
// Depth-first resolution: clauses in source order, built-ins first, the first proof wins.
// Clause variables are the parsed objects themselves, not renamed per use: a clause used twice
// in one derivation sees the values its variables got the first time.
#include "CarLogic/LogicEngine/BindingTable.h"
#include "CarLogic/LogicEngine/LogicContext.h"
#include "CarLogic/LogicEngine/LogicTracer.h"

namespace CarLogic::LogicEngine {

// How resolution reaches the built-in predicates; the game's are the process-wide registry.
class IBuiltinLookup {
public:
    enum EOutcome { NoBuiltin, Failed, Succeeded };

    virtual ~IBuiltinLookup() = default;
    // Runs goal's built-in once, telling the tracer Enter just before; NoBuiltin when goal
    // names none.
    virtual EOutcome Run(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                         CBindingTable& bindings, ILogicTracer& tracer) const = 0;
};

class CBuiltinRuleTable;

class CResolver {
public:
    // Nested goals proved before a derivation is given up as endless.
    static constexpr int DefaultMaxDepth = 1000;

    CResolver(const IBuiltinLookup& builtins, ILogicTracer& tracer, int maxDepth = DefaultMaxDepth);

    // Whether Solve looks for the records of Self and CurrentLane, or the caller bound them
    // already (a decision pass binds them once for all its queries).
    enum class EPassObjects { Look, Bound };

    // Proves query against ruleSet for the context's object; the answer is left in bindings.
    // Self and CurrentLane are bound first unless bindings already has them.
    bool Solve(const CSharedPtr<ITerm>& query, const CRuleSet& ruleSet, const CSharedPtr<CLogicContext>& context,
               CBindingTable& bindings, EPassObjects passObjects = EPassObjects::Look) const;

    ILogicTracer& GetTracer() const { return tracer_; }

private:
    class CProof;

    const IBuiltinLookup& builtins_;
    // builtins_ when it is the process-wide registry, which lasts as long as the rule sets:
    // the silent proof then runs the built-ins that the compiled clauses point at. Any other
    // lookup is asked per goal, so no rule set keeps a pointer into it.
    const CBuiltinRuleTable* registry_;
    ILogicTracer& tracer_;
    int maxDepth_;
};

// The resolver of the game: the process-wide built-ins and tracer.
const CResolver& GetResolver();

// Solve with the game's resolver.
bool Solve(const CSharedPtr<ITerm>& query, const CRuleSet& ruleSet, const CSharedPtr<CLogicContext>& context,
           CBindingTable& bindings);

} // namespace CarLogic::LogicEngine
