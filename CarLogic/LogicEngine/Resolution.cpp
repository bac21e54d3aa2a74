#include "CarLogic/LogicEngine/Resolution.h"

#include "CarLogic/LogicEngine/BuiltinRuleTable.h"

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
    const char* atoms[Count];
    bool beyondFirst; // whether an atom stands past the first argument
};

// A goal reached by a proof, and the candidate clauses still to try for it.
struct CChoice {
    const CGoalNode* stack; // the goal on top
    int depth; // goals proved on the way
    const CSharedPtr<CClause>* clause; // the next candidate
    const CSharedPtr<CClause>* end;
    std::size_t snapshot; // the table's size when the goal was reached
    std::size_t nodesBefore; // the goal nodes' count then
    CGoalKeys keys;
};

// The goal nodes and choices of one proof. Proofs nest (negation asks a new one inside a
// built-in), so each level keeps its own, reused from query to query.
// Goal nodes made by one proof, added and trimmed back like a stack. A node keeps its address
// while it is in use, and the storage stays for the next proof.
class CGoalNodeStack {
public:
    const CGoalNode* Push(const CGoalNode& node)
    {
        if (size_ == chunks_.size() * ChunkSize)
            chunks_.push_back(std::make_unique<CGoalNode[]>(ChunkSize));
        CGoalNode& slot = chunks_[size_ / ChunkSize][size_ % ChunkSize];
        slot = node;
        ++size_;
        return &slot;
    }
    std::size_t GetSize() const { return size_; }
    void Truncate(std::size_t size) { size_ = std::min(size_, size); }

private:
    static constexpr std::size_t ChunkSize = 256;

    std::vector<std::unique_ptr<CGoalNode[]>> chunks_;
    std::size_t size_ = 0;
};

struct CProofScratch {
    CGoalNodeStack nodes;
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

} // namespace

CResolver::CResolver(const IBuiltinLookup& builtins, ILogicTracer& tracer, int maxDepth)
    : builtins_(builtins), registry_(dynamic_cast<const CBuiltinRuleTable*>(&builtins)), tracer_(tracer),
      maxDepth_(maxDepth)
{
}

class CResolver::CProof {
public:
    CProof(const CResolver& resolver, const CRuleSet& ruleSet, const CSharedPtr<CLogicContext>& context,
           CBindingTable& bindings, CProofScratch& scratch)
        : resolver_(resolver), ruleSet_(ruleSet), context_(context), bindings_(bindings), nodes_(scratch.nodes),
          choices_(scratch.choices)
    {
    }

    // Every step told to the tracer, every clause of the goal's predicate tried so that the
    // trace lists the heads that fail; one nested call per proved goal.
    bool ProveTraced(const CGoalNode* stack, int depth)
    {
        if (!stack)
            return true;
        if (DepthLimitReached(*stack, depth))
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

    // The same proof without the tracer, in a loop: a goal whose clauses are not all tried
    // leaves a choice to come back to, and a failure resumes the latest choice with the
    // table and the goal nodes as they were when that goal was reached. That is the nested
    // proof's order of clauses and its restores; a goal with one candidate costs no choice.
    // Only the clauses that the atoms of the goal's first arguments leave are tried: the
    // others would fail their heads unseen.
    bool ProveSilently(const CGoalNode* stack)
    {
        // Where the nested proof's outermost clause loop would leave the table on failure.
        std::size_t failedSize = CBindingTable::AllRecords;
        CChoice next{stack, 0, nullptr, nullptr, 0, 0, {}};
        bool resumed = false;
        for (;;) {
            if (!next.stack) {
                choices_.clear();
                return true;
            }
            if (resumed ? TryClauses(next) : Enter(next, failedSize)) {
                resumed = false;
                continue;
            }
            if (choices_.empty()) {
                if (failedSize != CBindingTable::AllRecords)
                    bindings_.Truncate(failedSize);
                return false;
            }
            next = choices_.back();
            choices_.pop_back();
            bindings_.Truncate(next.snapshot);
            nodes_.Truncate(next.nodesBefore);
            resumed = true;
        }
    }

private:
    bool DepthLimitReached(const CGoalNode& stack, int depth) const
    {
        if (depth < resolver_.maxDepth_)
            return false;
        if (ruleSet_.FirstDepthLimitReport()) {
            Logger::GetInstance().Debug("導出の深さが上限%dに達したため失敗しました：%s", resolver_.maxDepth_,
                                        (*stack.goal)->ToString(bindings_).GetString());
        }
        return true;
    }

    IBuiltinLookup::EOutcome RunBuiltin(const CSharedPtr<ITerm>& goal) const
    {
        if (!resolver_.registry_)
            return resolver_.builtins_.Run(goal, context_, bindings_, silentTracer_);
        const IBuiltinRule* rule = resolver_.registry_->Find(goal);
        if (!rule)
            return IBuiltinLookup::NoBuiltin;
        return rule->Execute(goal, context_, bindings_) ? IBuiltinLookup::Succeeded : IBuiltinLookup::Failed;
    }

    const CGoalNode* PushBody(const CClause& clause, const CGoalNode* rest)
    {
        for (auto body = clause.body.rbegin(); body != clause.body.rend(); ++body)
            rest = nodes_.Push(CGoalNode{&*body, rest});
        return rest;
    }

    // Reaching the goal on top of next: a built-in runs at once (true when it succeeded,
    // next then being the rest of the stack); otherwise next gets the goal's candidates. Only
    // its goal and depth are read: the rest is set here.
    bool Enter(CChoice& next, std::size_t& failedSize)
    {
        if (DepthLimitReached(*next.stack, next.depth))
            return false;
        const CSharedPtr<ITerm>& goal = *next.stack->goal;
        switch (RunBuiltin(goal)) {
        case IBuiltinLookup::Succeeded:
            next.stack = next.stack->next;
            ++next.depth;
            return true;
        case IBuiltinLookup::Failed:
            return false;
        case IBuiltinLookup::NoBuiltin:
            break;
        }
        const auto& compound = static_cast<const CCompoundTerm&>(*goal);
        FindKeys(compound, ruleSet_.GetKeyedArguments(compound.GetSignatureId()), next.keys);
        const CClauseList* clauses = ruleSet_.FindCandidates(compound.GetSignatureId(), next.keys.atoms[0]);
        if (!clauses)
            return false;
        next.clause = clauses->data();
        next.end = clauses->data() + clauses->size();
        next.snapshot = bindings_.GetSize();
        next.nodesBefore = nodes_.GetSize();
        if (failedSize == CBindingTable::AllRecords)
            failedSize = next.snapshot;
        return TryClauses(next);
    }

    // The first candidate of next whose head unifies, leaving a choice when candidates remain;
    // next then becomes the clause body over the rest of the stack. Inlined at both callers:
    // a call of its own costs a tenth of a proved goal.
    [[gnu::always_inline]] bool TryClauses(CChoice& next)
    {
        const CSharedPtr<CClause>* candidate = NextCandidate(next.clause, next);
        while (candidate != next.end) {
            const CSharedPtr<CClause>* following = NextCandidate(candidate + 1, next);
            if (UnifyHeadAsIfApart(static_cast<const CCompoundTerm&>(*(*candidate)->head),
                                   static_cast<const CCompoundTerm&>(**next.stack->goal), bindings_)) {
                if (following != next.end) {
                    choices_.push_back(next);
                    choices_.back().clause = following;
                }
                next.stack = PushBody(**candidate, next.stack->next);
                ++next.depth;
                return true;
            }
            bindings_.Truncate(next.snapshot);
            candidate = following;
        }
        return false;
    }

    // The first clause from clause on whose head the atoms of the goal of choice do not rule
    // out. Head unification looks bindings up only in the table as it was when the goal was
    // reached, so a head whose constant prints otherwise than the atom in its place fails
    // there, whatever its other arguments do. The first argument was looked up in the index.
    static const CSharedPtr<CClause>* NextCandidate(const CSharedPtr<CClause>* clause, const CChoice& choice)
    {
        if (!choice.keys.beyondFirst)
            return clause;
        for (; clause != choice.end; ++clause) {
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

    // The atoms of the goal's arguments where a head may have a constant; null elsewhere.
    void FindKeys(const CCompoundTerm& goal, unsigned keyed, CGoalKeys& keys) const
    {
        std::fill(std::begin(keys.atoms), std::end(keys.atoms), nullptr);
        keys.beyondFirst = false;
        if (goal.GetArgCount() < static_cast<int>(CGoalKeys::Count))
            keyed &= (1u << goal.GetArgCount()) - 1;
        for (; keyed; keyed &= keyed - 1) {
            const int i = std::countr_zero(keyed);
            // A number would have to be printed to be compared; it is left to unification.
            const CConstant* constant = AsConstant(DereferenceRaw(goal.GetArg(i).Get(), bindings_));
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
    CGoalNodeStack& nodes_;
    std::vector<CChoice>& choices_;
};

bool CResolver::Solve(const CSharedPtr<ITerm>& query, const CRuleSet& ruleSet,
                      const CSharedPtr<CLogicContext>& context, CBindingTable& bindings) const
{
    const CSharedPtr<ITerm>& self = ruleSet.GetSpecialVariable(CRuleSet::SpecialSelf);
    if (!bindings.FindRecord(self.Get()))
        bindings.Bind(self, context->SelfBinder());
    const CSharedPtr<ITerm>& currentLane = ruleSet.GetSpecialVariable(CRuleSet::SpecialCurrentLane);
    if (!bindings.FindRecord(currentLane.Get())) {
        float x = 0, y = 0;
        context->self->GetPosition(x, y);
        CSharedPtr<ILane> lane = context->world->GetLane(x, 0);
        if (lane)
            bindings.Bind(currentLane, context->LaneBinder(lane));
    }
    CGoalNode top{&query, nullptr};
    CScratchLease scratch;
    CProof proof(*this, ruleSet, context, bindings, *scratch);
    return tracer_.Traces(*context) ? proof.ProveTraced(&top, 0) : proof.ProveSilently(&top);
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
