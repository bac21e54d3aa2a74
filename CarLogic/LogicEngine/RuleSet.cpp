/*
 * Builds a per-signature index of clauses as they are added, and answers clause lookups from that
 * index. AddClause records each head's constant keys, grows the predicate vector to the clause's
 * signature number, and hands the clause to CPredicate::Add. Add files the clause in the full
 * list, in the entry of its first atom, or in every entry when its first argument is a variable.
 * FindCandidates returns one of those lists. Compiled forms are cached per built-in registry and
 * are discarded whenever a clause is added.
 */
#include "CarLogic/LogicEngine/RuleSet.h"

#include "CarLogic/LogicEngine/CompiledRules.h"

#include <algorithm>
#include <functional>

namespace CarLogic::LogicEngine {

namespace {

// The first of entries, ordered by their atoms' addresses, that is not ordered before atom.
template <class Entries>
auto EntryAtOrAfter(Entries& entries, const char* atom)
{
    // std::less gives a total order over unrelated pointers, which a plain < does not guarantee.
    // Because texts are interned, equal addresses mean equal texts.
    return std::lower_bound(entries.begin(), entries.end(), atom, [](const auto& entry, const char* text) {
        return std::less<const char*>()(entry.atom, text);
    });
}

} // namespace

CRuleSet::CRuleSet()
    : specialVariables_{CSharedPtr<ITerm>(new CVariable), CSharedPtr<ITerm>(new CVariable)}
{
}

CRuleSet::~CRuleSet() = default;

const CSharedPtr<CCompiledRules>& CRuleSet::Compile(const CBuiltinRuleTable* registry) const
{
    compiled_.push_back({registry, CSharedPtr<CCompiledRules>(new CCompiledRules(*this, registry))});
    return compiled_.back().rules;
}

void CRuleSet::CPredicate::Add(const CSharedPtr<CClause>& clause)
{
    all.push_back(clause);
    // Starts at 1 because bit 0 is decided below by whether the first argument is a variable, not
    // by whether it has a key.
    for (std::size_t i = 1; i < CClause::KeyedArguments; ++i)
        keyed |= clause->headKeys[i] ? 1u << i : 0u;
    const auto& head = static_cast<const CCompoundTerm&>(*clause->head);
    if (head.GetArgCount() == 0)
        return;
    // A compound or object first argument also sets bit 0, even though its headKeys[0] is null.
    keyed |= IsVariable(head.GetArg(0).Get()) ? 0u : 1u;
    if (IsVariable(head.GetArg(0).Get())) {
        // A variable meets every atom, so it joins every entry, keeping source order there.
        variableFirst.push_back(clause);
        for (CAtomEntry& entry : byFirstAtom)
            entry.clauses.push_back(clause);
    } else if (const char* key = clause->headKeys[0]) {
        auto entry = EntryAtOrAfter(byFirstAtom, key);
        if (entry == byFirstAtom.end() || entry->atom != key)
            entry = byFirstAtom.insert(entry, CAtomEntry{key, variableFirst}); // the earlier clauses meet it too
        entry->clauses.push_back(clause);
    }
    // A compound or an object in first place meets no atom.
}

void CRuleSet::AddClause(CSharedPtr<CClause> clause)
{
    // Every compiled form was built from the old clause list, so adding a clause drops them all.
    compiled_.clear();
    const auto& head = static_cast<const CCompoundTerm&>(*clause->head);
    for (int i = 0; i < static_cast<int>(CClause::KeyedArguments); ++i) {
        const CConstant* constant = i < head.GetArgCount() ? AsConstant(head.GetArg(i).Get()) : nullptr;
        clause->headKeys[static_cast<std::size_t>(i)] = constant ? PrintedText(*constant) : nullptr;
    }
    auto id = static_cast<std::size_t>(head.GetSignatureId());
    // For example, signature 7 with only three predicates so far grows the vector to 8; the slots
    // in between stay empty.
    if (predicates_.size() <= id)
        predicates_.resize(id + 1);
    predicates_[id].Add(clause);
}

const CClauseList* CRuleSet::FindClauses(int signatureId) const
{
    auto id = static_cast<std::size_t>(signatureId);
    if (id >= predicates_.size() || predicates_[id].all.empty())
        return nullptr;
    return &predicates_[id].all;
}

const CClauseList* CRuleSet::FindCandidates(int signatureId, const char* firstAtom) const
{
    const CClauseList* all = FindClauses(signatureId);
    // A goal whose first argument is not an atom gets every clause of the signature.
    if (!all || !firstAtom)
        return all;
    const CPredicate& predicate = predicates_[static_cast<std::size_t>(signatureId)];
    const CPredicate::CAtomEntry* entry = predicate.FindEntry(firstAtom);
    // An atom with no entry can only meet the clauses whose first argument is a variable.
    return entry ? &entry->clauses : &predicate.variableFirst;
}

const CRuleSet::CPredicate::CAtomEntry* CRuleSet::CPredicate::FindEntry(const char* atom) const
{
    auto entry = EntryAtOrAfter(byFirstAtom, atom);
    return entry != byFirstAtom.end() && entry->atom == atom ? &*entry : nullptr;
}

} // namespace CarLogic::LogicEngine
