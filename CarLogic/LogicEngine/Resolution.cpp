#include "CarLogic/LogicEngine/Resolution.h"

#include "CarLogic/LogicEngine/BuiltinRuleTable.h"
#include "CarLogic/LogicEngine/CompiledRules.h"

#include "LibTavirno/Logger.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <vector>

namespace CarLogic::LogicEngine {

namespace {

// The atoms that a goal's first arguments stand for when it is reached, by their texts; null
// for any other term.
struct CGoalKeys {
    static constexpr std::size_t Count = CClause::KeyedArguments;
    static_assert(static_cast<int>(Count) == KnownArguments);
    const char* atoms[Count];
    // Per argument that is a variable whose chain ends at a value when the goal is reached,
    // the record of that value (FollowRecord); NoRecord otherwise. Heads are unified with the
    // table as it was then, so every candidate's unification can take it as found.
    std::uint32_t known[Count];
    bool beyondFirst; // whether an atom stands past the first argument
};

// The goals still to prove after the current run of a clause body: goals [goal, end), then
// next. Frames never change once made, so one kept by an earlier step is still that step's.
struct CFrame {
    const CCompiledGoal* goal;
    const CCompiledGoal* end;
    const CFrame* next;
};

// Where the untraced proof stands: the goal to prove next, the rest of its run of goals, what
// follows that run, and the goals proved on the way. goal is null once nothing is left.
struct CPlace {
    const CCompiledGoal* goal;
    const CCompiledGoal* end; // of the run that goal is in
    const CFrame* frame; // what follows that run
    int depth;
};

// A goal reached by the untraced proof and the candidate clauses still to try for it.
struct CChoice {
    CPlace place;
    const CCompiledClause* const* clause; // the next candidate
    const CCompiledClause* const* clauseEnd;
    std::size_t snapshot; // the table's size when the goal was reached
    std::size_t framesBefore; // the frames' count then
    CGoalKeys keys;
};

// Nodes made by one proof, added and trimmed back like a stack. A node keeps its address
// while it is in use, and the storage stays for the next proof.
template <class Node>
class CNodeStack {
public:
    const Node* Push(const Node& node)
    {
        if (size_ == chunks_.size() * ChunkSize)
            chunks_.push_back(std::make_unique<Node[]>(ChunkSize));
        Node& slot = chunks_[size_ / ChunkSize][size_ % ChunkSize];
        slot = node;
        ++size_;
        return &slot;
    }
    std::size_t GetSize() const { return size_; }
    void Truncate(std::size_t size) { size_ = std::min(size_, size); }

private:
    static constexpr std::size_t ChunkSize = 256;

    std::vector<std::unique_ptr<Node[]>> chunks_;
    std::size_t size_ = 0;
};

// The nodes and choices of one proof. Proofs nest (negation asks a new one inside a
// built-in), so each level keeps its own, reused from query to query.
struct CProofScratch {
    CNodeStack<CGoalNode> nodes; // of the traced proof
    CNodeStack<CFrame> frames; // of the untraced proof
    std::vector<CChoice> choices; // of the goals with candidates left, latest last
};

class CScratchLease {
public:
    CScratchLease()
    {
        if (inUse_ == pool_.size())
            pool_.push_back(std::make_unique<CProofScratch>());
        scratch_ = pool_[inUse_++].get();
    }
    ~CScratchLease()
    {
        scratch_->nodes.Truncate(0);
        scratch_->frames.Truncate(0);
        scratch_->choices.clear();
        --inUse_;
    }
    CScratchLease(const CScratchLease&) = delete;
    CScratchLease& operator=(const CScratchLease&) = delete;

    CProofScratch& operator*() const { return *scratch_; }

private:
    CProofScratch* scratch_;
    static thread_local std::vector<std::unique_ptr<CProofScratch>> pool_;
    static thread_local std::size_t inUse_;
};

thread_local std::vector<std::unique_ptr<CProofScratch>> CScratchLease::pool_;
thread_local std::size_t CScratchLease::inUse_ = 0;

const CBuiltinRuleTable* ProcessRegistryOrNull(const CBuiltinRuleTable* registry)
{
    return registry && registry == &CBuiltinRuleTable::Instance() ? registry : nullptr;
}

// Self and CurrentLane, each unless bindings has it already.
void BindPassObjects(const CRuleSet& ruleSet, CLogicContext& context, CBindingTable& bindings)
{
    const CSharedPtr<ITerm>& self = ruleSet.GetSpecialVariable(CRuleSet::SpecialSelf);
    if (!bindings.FindRecord(self.Get()))
        bindings.Bind(self, context.SelfBinder());
    const CSharedPtr<ITerm>& currentLane = ruleSet.GetSpecialVariable(CRuleSet::SpecialCurrentLane);
    if (!bindings.FindRecord(currentLane.Get())) {
        if (const CSharedPtr<ITerm>* lane = context.CurrentLaneBinder())
            bindings.Bind(currentLane, *lane);
    }
}

} // namespace

CResolver::CResolver(const IBuiltinLookup& builtins, ILogicTracer& tracer, int maxDepth)
    : builtins_(builtins),
      registry_(ProcessRegistryOrNull(dynamic_cast<const CBuiltinRuleTable*>(&builtins))),
      tracer_(tracer),
      maxDepth_(maxDepth)
{
}

class CResolver::CProof {
public:
    CProof(const CResolver& resolver, const CRuleSet& ruleSet, const CSharedPtr<CLogicContext>& context,
           CBindingTable& bindings, CProofScratch& scratch)
        : resolver_(resolver), ruleSet_(ruleSet), context_(context), bindings_(bindings), nodes_(scratch.nodes),
          frames_(scratch.frames), choices_(scratch.choices), maxDepth_(resolver.maxDepth_)
    {
    }

    // Every step told to the tracer, every clause of the goal's predicate tried so that the
    // trace lists the heads that fail; one nested call per proved goal.
    bool ProveTraced(const CGoalNode* stack, int depth)
    {
        if (!stack)
            return true;
        if (DepthLimitReached(*stack->goal, depth))
            return false;
        ILogicTracer& tracer = resolver_.tracer_;
        tracer.DerivedClause(*context_, stack, bindings_);
        const CSharedPtr<ITerm>& goal = *stack->goal;
        const auto& compound = static_cast<const CCompoundTerm&>(*goal);

        switch (resolver_.builtins_.Run(goal, context_, bindings_, tracer)) {
        case IBuiltinLookup::Succeeded: {
            tracer.BuiltinResult(*context_, compound.GetName(), compound.GetArgCount(), true);
            bool proved = ProveTraced(stack->next, depth + 1);
            tracer.Leave(*context_);
            return proved;
        }
        case IBuiltinLookup::Failed:
            // What the built-in bound stays until the enclosing clause restores its snapshot.
            tracer.BuiltinResult(*context_, compound.GetName(), compound.GetArgCount(), false);
            tracer.Leave(*context_);
            return false;
        case IBuiltinLookup::NoBuiltin:
            break;
        }

        const CClauseList* clauses = ruleSet_.FindClauses(compound.GetSignatureId());
        if (!clauses)
            return false;
        for (const CSharedPtr<CClause>& clause : *clauses) {
            // The table only grows, so its size is the snapshot; the stack below is shared.
            // The head's lookups see the table as it was, as if its bindings were pending.
            const std::size_t snapshot = bindings_.GetSize();
            if (!UnifyAsIfApart(clause->head, goal, bindings_)) {
                bindings_.Truncate(snapshot);
                tracer.RuleResult(*context_, *clause, false, bindings_);
                continue;
            }
            const std::size_t nodesBefore = nodes_.GetSize();
            const CGoalNode* rest = PushBody(*clause, stack->next);
            tracer.RuleResult(*context_, *clause, true, bindings_);
            tracer.Enter(*context_);
            if (ProveTraced(rest, depth + 1)) {
                tracer.Leave(*context_);
                return true;
            }
            bindings_.Truncate(snapshot);
            nodes_.Truncate(nodesBefore);
            tracer.Leave(*context_);
        }
        return false;
    }

    // The same proof without the tracer, in a loop, on the compiled clauses: a goal whose
    // clauses are not all tried leaves a choice to come back to, and a failure resumes the
    // latest choice with the table and the frames as they were when that goal was reached.
    // That is the nested proof's order of clauses and its restores; a goal with one candidate
    // costs no choice. Only the clauses that the atoms of the goal's first arguments leave are
    // tried: the others would fail their heads unseen.
    bool ProveSilently(const CCompiledGoal* query)
    {
        // Where the nested proof's outermost clause loop would leave the table on failure: as
        // it was, unless the query is a built-in, which leaves what it bound.
        std::size_t failedSize = bindings_.GetSize();
        // Kept in locals, not in a choice: the proof reads and moves it at every goal.
        CPlace at{query, query + 1, nullptr, 0};
        for (;;) {
            if (!at.goal) {
                choices_.clear();
                return true;
            }
            if (Enter(at, failedSize))
                continue;
            // Back to the latest choice, in place, until one of its candidates unifies.
            for (;;) {
                if (choices_.empty()) {
                    if (failedSize != CBindingTable::AllRecords)
                        bindings_.Truncate(failedSize);
                    return false;
                }
                CChoice& choice = choices_.back();
                bindings_.Truncate(choice.snapshot);
                frames_.Truncate(choice.framesBefore);
                if (TryClauses(choice, at, true))
                    break;
            }
        }
    }

private:
    bool DepthLimitReached(const CSharedPtr<ITerm>& goal, int depth) const
    {
        if (depth < maxDepth_)
            return false;
        ReportDepthLimit(goal);
        return true;
    }
    // Told once per rule set.
    void ReportDepthLimit(const CSharedPtr<ITerm>& goal) const
    {
        if (ruleSet_.FirstDepthLimitReport()) {
            Logger::GetInstance().Debug("導出の深さが上限%dに達したため失敗しました：%s", maxDepth_,
                                        goal->ToString(bindings_).GetString());
        }
    }

    const CGoalNode* PushBody(const CClause& clause, const CGoalNode* rest)
    {
        for (auto body = clause.body.rbegin(); body != clause.body.rend(); ++body)
            rest = nodes_.Push(CGoalNode{&*body, rest});
        return rest;
    }

    // Past the goal at stands at, which a built-in proved.
    static void PassProved(CPlace& at)
    {
        Advance(at);
        ++at.depth;
    }

    // Past the goal at stands at.
    static void Advance(CPlace& at)
    {
        if (++at.goal != at.end)
            return;
        if (const CFrame* frame = at.frame) {
            at.goal = frame->goal;
            at.end = frame->end;
            at.frame = frame->next;
        } else {
            at.goal = nullptr;
        }
    }

    // The goal at stands at, which clause's head unified with, replaced by clause's body. A
    // body in last place needs no frame: what follows it is what followed the goal.
    void EnterBody(const CCompiledClause& clause, CPlace& at)
    {
        ++at.depth;
        if (clause.body == clause.bodyEnd) {
            Advance(at);
            return;
        }
        if (at.goal + 1 != at.end)
            at.frame = frames_.Push(CFrame{at.goal + 1, at.end, at.frame});
        at.goal = clause.body;
        at.end = clause.bodyEnd;
    }

    // Reaching the goal at stands at: a built-in runs at once, and a predicate's first
    // candidate whose head unifies is entered, a choice left when others remain; true when at
    // then stands past the goal or in the clause's body.
    bool Enter(CPlace& at, std::size_t& failedSize)
    {
        const CCompiledGoal& compiled = *at.goal;
        // The goal's term is read only past the commonest case, a goal with a single clause.
        if (at.depth >= maxDepth_) {
            ReportDepthLimit(*compiled.term);
            return false;
        }
        if (const CCompiledClause* only = compiled.only)
            return TryOnly(*only, at);
        const CSharedPtr<ITerm>& goal = *compiled.term;
        if (const IBuiltinRule* rule = compiled.builtin) {
            if (!rule->Execute(goal, context_, bindings_))
                return BuiltinFailed(at, failedSize);
            PassProved(at);
            return true;
        }
        if (!resolver_.registry_) {
            switch (resolver_.builtins_.Run(goal, context_, bindings_, silentTracer_)) {
            case IBuiltinLookup::Succeeded:
                PassProved(at);
                return true;
            case IBuiltinLookup::Failed:
                return BuiltinFailed(at, failedSize);
            case IBuiltinLookup::NoBuiltin:
                break;
            }
        }
        const CCompiledPredicate* predicate = compiled.predicate;
        if (!predicate)
            return false;
        if (const CCompiledClause* only = predicate->only)
            return TryOnly(*only, at);
        // Its place is taken only when it is left as a choice.
        CChoice reached;
        FindKeys(compiled.args, predicate->keyed, reached.keys);
        const CCompiledClauseList& clauses = predicate->Candidates(reached.keys.atoms[0]);
        reached.clause = clauses.data();
        reached.clauseEnd = clauses.data() + clauses.size();
        reached.snapshot = bindings_.GetSize();
        reached.framesBefore = frames_.GetSize();
        return TryClauses(reached, at, false);
    }

    // A built-in that failed where at stands. What it bound stays until the enclosing clause
    // restores its snapshot; a query that is a built-in has none.
    static bool BuiltinFailed(const CPlace& at, std::size_t& failedSize)
    {
        if (at.depth == 0)
            failedSize = CBindingTable::AllRecords;
        return false;
    }

    // A goal below the query is a clause's, so its arguments are the compiled rules' as the
    // head's are: records of the two may borrow them.
    bool UnifyHead(const CCompiledClause& clause, const CSharedPtr<ITerm>* goalArgs, const std::uint32_t* known,
                   int depth)
    {
        const bool lent = depth != 0;
        switch (clause.head.variables) {
        case EVariableHead::One:
            return UnifyOneVariableHeadAsIfApart(clause.head, goalArgs, bindings_, lent);
        case EVariableHead::Several:
            return UnifyVariableHeadAsIfApart(clause.head, goalArgs, bindings_, lent);
        case EVariableHead::No:
            break;
        }
        return UnifyHeadAsIfApart(clause.head, goalArgs, bindings_, known);
    }

    // TryClauses for a goal whose one candidate is clause: no choice is left, so no keys are
    // needed.
    bool TryOnly(const CCompiledClause& clause, CPlace& at)
    {
        const std::size_t snapshot = bindings_.GetSize();
        if (!UnifyHead(clause, at.goal->args, nullptr, at.depth)) {
            bindings_.Truncate(snapshot);
            return false;
        }
        EnterBody(clause, at);
        return true;
    }

    // The first candidate of from whose head unifies; at then stands in the clause body. A
    // goal just reached (not resumed) stands at at, and leaves a choice when candidates
    // remain; a resumed choice moves on to the remaining candidates, or goes when none remain.
    // Inlined at both callers: a call of its own costs a tenth of a proved goal.
    [[gnu::always_inline]] bool TryClauses(CChoice& from, CPlace& at, bool resumed)
    {
        const CSharedPtr<ITerm>* goalArgs = resumed ? from.place.goal->args : at.goal->args;
        const CCompiledClause* const* candidate = NextCandidate(from.clause, from);
        while (candidate != from.clauseEnd) {
            const CCompiledClause* const* following = NextCandidate(candidate + 1, from);
            const CCompiledClause& clause = **candidate;
            if (UnifyHead(clause, goalArgs, from.keys.known, resumed ? from.place.depth : at.depth)) {
                if (resumed) {
                    at = from.place;
                    if (following != from.clauseEnd)
                        from.clause = following;
                    else
                        choices_.pop_back();
                } else if (following != from.clauseEnd) {
                    from.place = at;
                    choices_.push_back(from);
                    choices_.back().clause = following;
                }
                EnterBody(clause, at);
                return true;
            }
            bindings_.Truncate(from.snapshot);
            candidate = following;
        }
        if (resumed)
            choices_.pop_back();
        return false;
    }

    // The first clause from clause on whose head the atoms of the goal of choice do not rule
    // out. Head unification looks bindings up only in the table as it was when the goal was
    // reached, so a head whose constant prints otherwise than the atom in its place fails
    // there, whatever its other arguments do. The first argument was looked up in the index.
    static const CCompiledClause* const* NextCandidate(const CCompiledClause* const* clause,
                                                       const CChoice& choice)
    {
        if (!choice.keys.beyondFirst)
            return clause;
        for (; clause != choice.clauseEnd; ++clause) {
            const auto& headKeys = (*clause)->headKeys;
            std::size_t i = 1;
            while (i < CGoalKeys::Count &&
                   !(headKeys[i] && choice.keys.atoms[i] && headKeys[i] != choice.keys.atoms[i]))
                ++i;
            if (i == CGoalKeys::Count)
                return clause;
        }
        return clause;
    }

    // The atoms of the goal's arguments where a head may have a constant, null elsewhere, and
    // the values known there.
    void FindKeys(const CSharedPtr<ITerm>* goalArgs, unsigned keyed, CGoalKeys& keys) const
    {
        keys.atoms[0] = nullptr;
        keys.beyondFirst = false;
        // Without a keyed argument no head has a constant among them, and only the first
        // atom is read.
        if (!keyed)
            return;
        std::fill(std::begin(keys.atoms), std::end(keys.atoms), nullptr);
        std::fill(std::begin(keys.known), std::end(keys.known), static_cast<std::uint32_t>(CBindingTable::NoRecord));
        for (; keyed; keyed &= keyed - 1) {
            const int i = std::countr_zero(keyed);
            const ITerm* argument = goalArgs[i].Get();
            const ITerm* value = argument;
            if (IsVariable(argument)) {
                const std::size_t at = bindings_.FollowRecord(argument);
                value = at == CBindingTable::NoRecord ? nullptr : bindings_.GetRecords()[at].value.Get();
                if (at < static_cast<std::uint32_t>(CBindingTable::NoRecord))
                    keys.known[i] = static_cast<std::uint32_t>(at);
            }
            // A number would have to be printed to be compared; it is left to unification.
            const CConstant* constant = AsConstant(value);
            if (constant && !constant->IsNumber()) {
                keys.atoms[i] = constant->GetText();
                keys.beyondFirst = keys.beyondFirst || i > 0;
            }
        }
    }

    static inline NullLogicTracer silentTracer_;

    const CResolver& resolver_;
    const CRuleSet& ruleSet_;
    const CSharedPtr<CLogicContext>& context_;
    CBindingTable& bindings_;
    CNodeStack<CGoalNode>& nodes_;
    CNodeStack<CFrame>& frames_;
    std::vector<CChoice>& choices_;
    const int maxDepth_; // the resolver's, asked at every goal
};

bool CResolver::Solve(const CSharedPtr<ITerm>& query, const CRuleSet& ruleSet,
                      const CSharedPtr<CLogicContext>& context, CBindingTable& bindings,
                      EPassObjects passObjects) const
{
    if (passObjects == EPassObjects::Look)
        BindPassObjects(ruleSet, *context, bindings);
    CScratchLease scratch;
    CProof proof(*this, ruleSet, context, bindings, *scratch);
    if (tracer_.Traces(*context)) {
        CGoalNode top{&query, nullptr};
        return proof.ProveTraced(&top, 0);
    }
    const CSharedPtr<CCompiledRules>& compiled = ruleSet.GetCompiled(registry_);
    bindings.KeepLender(compiled);
    const CCompiledGoal top = compiled->CompileGoal(query);
    return proof.ProveSilently(&top);
}

} // namespace CarLogic::LogicEngine

namespace CarLogic::LogicEngine {

const CResolver& GetResolver()
{
    static const CResolver resolver(CBuiltinRuleTable::Instance(), GetLogicTracer());
    return resolver;
}

bool Solve(const CSharedPtr<ITerm>& query, const CRuleSet& ruleSet, const CSharedPtr<CLogicContext>& context,
           CBindingTable& bindings)
{
    return GetResolver().Solve(query, ruleSet, context, bindings);
}

} // namespace CarLogic::LogicEngine
