/*
 * Lays a rule set's clauses out in flat arrays of compiled clauses, body goals and argument
 * copies, then gives each predicate lists of pointers into them. The constructor works in set
 * steps: it counts and reserves, then emits each clause with its head and its goals, then converts
 * every clause list through a map from source clause to compiled clause, and last it fills in each
 * goal's built-in, predicate and only clause. The order matters because goals can point at
 * predicates only once all of them exist.
 */
#include "CarLogic/LogicEngine/CompiledRules.h"

#include <algorithm>
#include <unordered_map>

namespace CarLogic::LogicEngine {

namespace {

// Variables are tested first. A term that is neither a variable nor a constant, such as a
// compound, is Other.
EHeadArgument HeadArgumentOf(const ITerm* argument)
{
    if (IsVariable(argument))
        return EHeadArgument::Variable;
    return AsConstant(argument) ? EHeadArgument::Constant : EHeadArgument::Other;
}

} // namespace

CCompiledRules::CCompiledRules(const CRuleSet& ruleSet, const CBuiltinRuleTable* registry) : registry_(registry)
{
    // Sized first: clauses, goals and arguments point at each other, so none may move.
    std::size_t clauseCount = 0, goalCount = 0, argumentCount = 0;
    // These totals must match, one for one, what keepArguments and goals_ later append. Any
    // shortfall lets a push reallocate and leaves dangling the pointers that earlier clauses
    // already hold.
    for (const CRuleSet::CPredicate& predicate : ruleSet.predicates_) {
        clauseCount += predicate.all.size();
        for (const CSharedPtr<CClause>& clause : predicate.all) {
            goalCount += clause->body.size();
            argumentCount += static_cast<const CCompoundTerm&>(*clause->head).GetArgs().size();
            for (const CSharedPtr<ITerm>& goal : clause->body)
                argumentCount += static_cast<const CCompoundTerm&>(*goal).GetArgs().size();
        }
    }
    clauses_.reserve(clauseCount);
    goals_.reserve(goalCount);
    arguments_.reserve(argumentCount);
    // Slots keep the rule set's order, so index id here is the signature number that FindPredicate
    // later looks up.
    predicates_.resize(ruleSet.predicates_.size());

    // Copies of a compound's arguments at the end of arguments_, where the proof reads them.
    auto keepArguments = [&](const CSharedPtr<ITerm>& compound) {
        const std::vector<CSharedPtr<ITerm>>& args = static_cast<const CCompoundTerm&>(*compound).GetArgs();
        const std::size_t first = arguments_.size();
        arguments_.insert(arguments_.end(), args.begin(), args.end());
        // This pointer stays valid only because every insert fits within the reserved capacity.
        return arguments_.data() + first;
    };
    std::unordered_map<const CClause*, const CCompiledClause*> compiledOf;
    for (const CRuleSet::CPredicate& predicate : ruleSet.predicates_) {
        for (const CSharedPtr<CClause>& clause : predicate.all) {
            const auto& head = static_cast<const CCompoundTerm&>(*clause->head);
            CCompiledClause& compiled = clauses_.emplace_back();
            compiled.head.args = keepArguments(clause->head);
            compiled.head.count = head.GetArgCount();
            // Positions past the head's count, or past KindedArguments, stay Other.
            compiled.head.kinds.fill(EHeadArgument::Other);
            for (int i = 0; i < head.GetArgCount() && i < KindedArguments; ++i)
                compiled.head.kinds[static_cast<std::size_t>(i)] = HeadArgumentOf(head.GetArg(i).Get());
            // The lean head path counts no work, so a head too wide for the budget goes the long
            // way; and it takes at least one argument, so a head without any does too.
            const bool variables = head.GetArgCount() > 0 && head.GetArgCount() < MaxTermWork &&
                                   std::all_of(head.GetArgs().begin(), head.GetArgs().end(),
                                               [](const CSharedPtr<ITerm>& argument) { return IsVariable(argument.Get()); });
            // For example, f(X) gives One, f(X,Y) gives Several, and both f(a,X) and f() give No.
            compiled.head.variables = !variables             ? EVariableHead::No
                                      : head.GetArgCount() == 1 ? EVariableHead::One
                                                                : EVariableHead::Several;
            compiled.headKeys = clause->headKeys;
            const std::size_t first = goals_.size();
            for (const CSharedPtr<ITerm>& goal : clause->body)
                goals_.push_back(CCompiledGoal{&goal, keepArguments(goal), nullptr, nullptr, nullptr});
            // A clause with an empty body gets body equal to bodyEnd.
            compiled.body = goals_.data() + first;
            compiled.bodyEnd = goals_.data() + goals_.size();
            // Keyed by source clause, so convert can map each list entry; at() throws
            // std::out_of_range for a clause that no predicate's all list holds.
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
        const int arity = predicate.all.empty() ? 0 : predicate.all.front()->head.count;
        // The mask keeps only bits below the arity. For arity 2, (1u << 2) - 1 is 0b11, so only
        // bits 0 and 1 survive. A predicate with no clauses has arity 0 and gets keyed 0.
        predicate.keyed = arity < static_cast<int>(CClause::KeyedArguments) ? source.keyed & ((1u << arity) - 1)
                                                                           : source.keyed;
        // Set only when there is exactly one clause and no keyed argument; otherwise it is null.
        predicate.only = predicate.all.size() == 1 && predicate.keyed == 0 ? predicate.all.front() : nullptr;
    }

    // Now every predicate has its place: the goals can point at theirs.
    for (CCompiledGoal& goal : goals_) {
        // CompileGoal points args at the parsed compound's own arguments, so the copy in
        // arguments_ is restored after the call.
        const CSharedPtr<ITerm>* kept = goal.args;
        goal = CompileGoal(*goal.term);
        goal.args = kept;
    }
}

CCompiledRules::~CCompiledRules() = default;

} // namespace CarLogic::LogicEngine
