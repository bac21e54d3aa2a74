#include "CarLogic/LogicEngine/CompiledRules.h"

#include <unordered_map>

namespace CarLogic::LogicEngine {

namespace {

EHeadArgument HeadArgumentOf(const ITerm* argument)
{
    if (IsVariable(argument))
        return EHeadArgument::Variable;
    return AsConstant(argument) ? EHeadArgument::Constant : EHeadArgument::Other;
}

} // namespace

CCompiledRules::CCompiledRules(const CRuleSet& ruleSet, const CBuiltinRuleTable* registry) : registry_(registry)
{
    // Sized first: clauses and goals point at each other, so neither may move.
    std::size_t clauseCount = 0, goalCount = 0;
    for (const CRuleSet::CPredicate& predicate : ruleSet.predicates_) {
        clauseCount += predicate.all.size();
        for (const CSharedPtr<CClause>& clause : predicate.all)
            goalCount += clause->body.size();
    }
    clauses_.reserve(clauseCount);
    goals_.reserve(goalCount);
    predicates_.resize(ruleSet.predicates_.size());

    std::unordered_map<const CClause*, const CCompiledClause*> compiledOf;
    for (const CRuleSet::CPredicate& predicate : ruleSet.predicates_) {
        for (const CSharedPtr<CClause>& clause : predicate.all) {
            const auto& head = static_cast<const CCompoundTerm&>(*clause->head);
            CCompiledClause& compiled = clauses_.emplace_back();
            compiled.head = &head;
            compiled.headKeys = clause->headKeys;
            for (const CSharedPtr<ITerm>& argument : head.GetArgs())
                compiled.arguments.push_back(HeadArgumentOf(argument.Get()));
            const std::size_t first = goals_.size();
            for (const CSharedPtr<ITerm>& goal : clause->body)
                goals_.push_back(CCompiledGoal{&goal, nullptr, nullptr});
            compiled.body = goals_.data() + first;
            compiled.bodyEnd = goals_.data() + goals_.size();
            compiledOf[clause.Get()] = &compiled;
        }
    }

    auto convert = [&](const CClauseList& clauses) {
        CCompiledClauseList list;
        list.reserve(clauses.size());
        for (const CSharedPtr<CClause>& clause : clauses)
            list.push_back(compiledOf.at(clause.Get()));
        return list;
    };
    for (std::size_t id = 0; id < predicates_.size(); ++id) {
        const CRuleSet::CPredicate& source = ruleSet.predicates_[id];
        CCompiledPredicate& predicate = predicates_[id];
        predicate.all = convert(source.all);
        predicate.variableFirst = convert(source.variableFirst);
        for (const CRuleSet::CPredicate::CAtomEntry& entry : source.byFirstAtom)
            predicate.byFirstAtom.push_back({entry.atom, convert(entry.clauses)});
        // Only the arguments that the predicate's goals have.
        const int arity = predicate.all.empty() ? 0 : predicate.all.front()->head->GetArgCount();
        predicate.keyed = arity < static_cast<int>(CClause::KeyedArguments) ? source.keyed & ((1u << arity) - 1)
                                                                           : source.keyed;
        predicate.only = predicate.all.size() == 1 && predicate.keyed == 0 ? predicate.all.front() : nullptr;
    }

    // Now every predicate has its place: the goals can point at theirs.
    for (CCompiledGoal& goal : goals_)
        goal = CompileGoal(*goal.term);
}

CCompiledRules::~CCompiledRules() = default;

} // namespace CarLogic::LogicEngine
