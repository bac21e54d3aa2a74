#pragma once
// The clauses of one rule file and the files it includes, by head signature in source order,
// and the two special variables that all of its clauses share.
#include "CarLogic/LogicEngine/Term.h"

#include <array>
#include <vector>

namespace CarLogic::LogicEngine {

class CBuiltinRuleTable;
class CCompiledRules;

struct CClause {
    CSharedPtr<ITerm> head; // a compound
    std::vector<CSharedPtr<ITerm>> body; // compound goals in source order; empty for a fact
    // Per head argument of the first few, the printed text of the constant there
    // (PrintedText) or null for any other term or no argument, set when the clause joins a
    // rule set: a goal argument that stands for an atom of another text cannot unify with
    // that head.
    static constexpr std::size_t KeyedArguments = 4;
    std::array<const char*, KeyedArguments> headKeys = {};
};

using CClauseList = std::vector<CSharedPtr<CClause>>;

class CRuleSet {
public:
    enum ESpecialVariable { SpecialSelf = 0, SpecialCurrentLane = 1 };

    CRuleSet();
    ~CRuleSet();
    CRuleSet(const CRuleSet&) = delete;
    CRuleSet& operator=(const CRuleSet&) = delete;

    void AddClause(CSharedPtr<CClause> clause);
    // The clauses whose head has this signature number, in source order; null when none.
    const CClauseList* FindClauses(int signatureId) const;
    // The clauses of FindClauses less those whose head cannot unify with a goal whose first
    // argument stands for the atom of text firstAtom (null for any other term), in source
    // order.
    const CClauseList* FindCandidates(int signatureId, const char* firstAtom) const;
    const CSharedPtr<ITerm>& GetSpecialVariable(int number) const { return specialVariables_[number]; }
    // True the first time only: an endless derivation is logged once per rule set, not once
    // per decision pass.
    bool FirstDepthLimitReport() const { return !depthLimitReported_ && (depthLimitReported_ = true); }
    // The clauses compiled for the built-ins of registry (null: built-ins asked per goal),
    // made on the first call for that registry and again only after a clause was added. A
    // proof may nest one for another registry, so each stays while the clauses do, and a
    // binding table that borrows from them keeps them. Inline: every query asks it.
    const CSharedPtr<CCompiledRules>& GetCompiled(const CBuiltinRuleTable* registry) const
    {
        for (const CCompiled& compiled : compiled_) {
            if (compiled.registry == registry)
                return compiled.rules;
        }
        return Compile(registry);
    }

private:
    friend class CCompiledRules;

    // The clauses of one name and arity, with an index on the first argument of the head:
    // most predicates are tables of facts told apart there.
    struct CPredicate {
        void Add(const CSharedPtr<CClause>& clause);

        CClauseList all;
        struct CAtomEntry {
            const char* atom; // the text, kept once per process
            CClauseList clauses;
        };

        // The entry of an atom, or null.
        const CAtomEntry* FindEntry(const char* atom) const;

        // Per atom, ordered by its text's address: the clauses whose first argument is that
        // atom, a number printed as that text, or a variable. A few entries at most for most
        // predicates, so a search here beats hashing.
        std::vector<CAtomEntry> byFirstAtom;
        // The clauses whose first argument is a variable: all that an atom without an entry
        // can meet.
        CClauseList variableFirst;
        // One bit per argument of the first KeyedArguments: set when some clause has a head
        // argument there that an atom can rule out (in first place: any but a variable). A
        // goal's atom anywhere else leaves every clause a candidate.
        unsigned keyed = 0;
    };

    // Indexed by signature number: numbers are dense and few, so a lookup is one index.
    std::vector<CPredicate> predicates_;
    CSharedPtr<ITerm> specialVariables_[2];
    mutable bool depthLimitReported_ = false;
    // GetCompiled when nothing is compiled for registry yet.
    const CSharedPtr<CCompiledRules>& Compile(const CBuiltinRuleTable* registry) const;

    struct CCompiled {
        const CBuiltinRuleTable* registry;
        CSharedPtr<CCompiledRules> rules;
    };
    mutable std::vector<CCompiled> compiled_;
};

} // namespace CarLogic::LogicEngine
