#pragma once
// The clauses of a rule set laid out for the untraced proof: each clause's body goals in one
// contiguous run, each goal pointing straight at its built-in or its predicate's clauses, so
// that proving a goal asks no table. Made once per rule set and shared by every object that
// uses it; the parsed terms stay the clauses' own, so bindings and printed forms are theirs.
#include "CarLogic/LogicEngine/BindingTable.h"
#include "CarLogic/LogicEngine/BuiltinRuleTable.h"
#include "CarLogic/LogicEngine/RuleSet.h"

#include <array>
#include <vector>

namespace CarLogic::LogicEngine {

struct CCompiledClause;
struct CCompiledPredicate;

struct CCompiledGoal {
    const CSharedPtr<ITerm>* term; // the parsed goal, a compound
    // Its arguments: copies kept in the compiled rules, which the proof reads without going
    // through the goal; the query's own for a query.
    const CSharedPtr<ITerm>* args;
    const IBuiltinRule* builtin; // of the registry compiled for; null when none
    const CCompiledPredicate* predicate; // null when no clause has the goal's name and arity
    // The predicate's only clause when no built-in may take the goal first (the rules were
    // compiled for a registry, and it has none of this name): the proof asks this first.
    const CCompiledClause* only;
};

// What a proof reads of a clause at every goal comes first, on one cache line.
struct alignas(64) CCompiledClause {
    // The head's arguments are copies kept in the compiled rules, beside those of the body.
    CCompiledHead head;
    const CCompiledGoal* body; // the body goals in source order
    const CCompiledGoal* bodyEnd;
    std::array<const char*, CClause::KeyedArguments> headKeys;
};

using CCompiledClauseList = std::vector<const CCompiledClause*>;

struct CCompiledPredicate {
    // The clauses of FindCandidates for a goal whose first argument stands for the atom of
    // text firstAtom, or for no atom (null).
    const CCompiledClauseList& Candidates(const char* firstAtom) const
    {
        if (!firstAtom)
            return all;
        // A few entries at most for most predicates: a scan beats a search.
        for (const CAtomEntry& entry : byFirstAtom) {
            if (entry.atom == firstAtom)
                return entry.clauses;
        }
        return variableFirst;
    }

    CCompiledClauseList all;
    struct CAtomEntry {
        const char* atom;
        CCompiledClauseList clauses;
    };
    // The rule set's first-argument index.
    std::vector<CAtomEntry> byFirstAtom;
    CCompiledClauseList variableFirst;
    unsigned keyed = 0; // the rule set's bits of keyed arguments, for this arity
    // The one clause of a predicate that has one and no keyed argument: every goal's only
    // candidate, and no choice is ever left for it.
    const CCompiledClause* only = nullptr;
};

class CCompiledRules {
public:
    // The built-ins are those of registry; with none, every goal's built-in is asked for
    // anew.
    CCompiledRules(const CRuleSet& ruleSet, const CBuiltinRuleTable* registry);
    ~CCompiledRules();
    CCompiledRules(const CCompiledRules&) = delete;
    CCompiledRules& operator=(const CCompiledRules&) = delete;

    const CBuiltinRuleTable* GetRegistry() const { return registry_; }
    // A goal that is no clause's, such as a query: term must outlive the result. Inline:
    // every query asks it.
    CCompiledGoal CompileGoal(const CSharedPtr<ITerm>& term) const
    {
        const auto& compound = static_cast<const CCompoundTerm&>(*term);
        const CCompiledPredicate* predicate = FindPredicate(compound.GetSignatureId());
        const IBuiltinRule* builtin = registry_ ? registry_->Find(term) : nullptr;
        const CCompiledClause* only = registry_ && !builtin && predicate ? predicate->only : nullptr;
        return CCompiledGoal{&term, compound.GetArgs().data(), builtin, predicate, only};
    }

private:
    const CCompiledPredicate* FindPredicate(int signatureId) const
    {
        auto id = static_cast<std::size_t>(signatureId);
        return id < predicates_.size() && !predicates_[id].all.empty() ? &predicates_[id] : nullptr;
    }

    const CBuiltinRuleTable* registry_;
    std::vector<CCompiledPredicate> predicates_; // by signature number
    std::vector<CCompiledClause> clauses_;
    std::vector<CCompiledGoal> goals_; // every clause's body, one run after another
    // Per clause, its head's arguments and then those of its body goals.
    std::vector<CSharedPtr<ITerm>> arguments_;
};

} // namespace CarLogic::LogicEngine
