#include "CarLogic/LogicEngine/Resolution.h"

#include "CarLogic/LogicEngine/BuiltinRuleTable.h"

#include "LibTavirno/Logger.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace CarLogic::LogicEngine {

namespace {

// The goal nodes of one proof. Proofs nest (negation asks a new one inside a built-in), so
// each level keeps its own, reused from query to query.
struct CProofScratch {
    std::deque<CGoalNode> nodes; // stable addresses; trimmed back on backtracking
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
        scratch_->nodes.clear();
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

class CResolver::CProof {
public:
    CProof(const CResolver& resolver, const CRuleSet& ruleSet, const CSharedPtr<CLogicContext>& context,
           CBindingTable& bindings, CProofScratch& scratch)
        : resolver_(resolver), ruleSet_(ruleSet), context_(context), bindings_(bindings),
          nodes_(scratch.nodes)
    {
    }

    // Traced, every step is told to the tracer and every clause of the goal's predicate is
    // tried, so that the trace lists the heads that fail; untraced, only the clauses that the
    // first argument leaves are tried, which fail in the same way unseen.
    template <bool Traced>
    bool Prove(const CGoalNode* stack, int depth)
    {
        if (!stack)
            return true;
        if (depth >= resolver_.maxDepth_) {
            if (ruleSet_.FirstDepthLimitReport()) {
                Logger::GetInstance().Debug("導出の深さが上限%dに達したため失敗しました：%s", resolver_.maxDepth_,
                                            (*stack->goal)->ToString(bindings_).GetString());
            }
            return false;
        }
        ILogicTracer& tracer = Traced ? resolver_.tracer_ : silentTracer_;
        if constexpr (Traced)
            tracer.DerivedClause(*context_, stack, bindings_);
        const CSharedPtr<ITerm>& goal = *stack->goal;
        const auto& compound = static_cast<const CCompoundTerm&>(*goal);

        switch (resolver_.builtins_.Run(goal, context_, bindings_, tracer)) {
        case IBuiltinLookup::Succeeded: {
            if constexpr (Traced)
                tracer.BuiltinResult(*context_, compound.GetName(), compound.GetArgCount(), true);
            bool proved = Prove<Traced>(stack->next, depth + 1);
            if constexpr (Traced)
                tracer.Leave(*context_);
            return proved;
        }
        case IBuiltinLookup::Failed:
            // What the built-in bound stays until the enclosing clause restores its snapshot.
            if constexpr (Traced) {
                tracer.BuiltinResult(*context_, compound.GetName(), compound.GetArgCount(), false);
                tracer.Leave(*context_);
            }
            return false;
        case IBuiltinLookup::NoBuiltin:
            break;
        }

        CGoalKeys goalKeys;
        if constexpr (!Traced)
            goalKeys = KeysOf(compound);
        const CClauseList* clauses = Traced ? ruleSet_.FindClauses(compound.GetSignatureId())
                                            : ruleSet_.FindCandidates(compound.GetSignatureId(), goalKeys.keys[0]);
        if (!clauses)
            return false;
        for (const CSharedPtr<CClause>& clause : *clauses) {
            if (!Traced && goalKeys.Exclude(*clause))
                continue;
            // The table only grows, so its size is the snapshot; the stack below is shared.
            // The head's lookups see the table as it was, as if its bindings were pending.
            const std::size_t snapshot = bindings_.GetSize();
            if (!UnifyAsIfApart(clause->head, goal, bindings_)) {
                bindings_.Truncate(snapshot);
                if constexpr (Traced)
                    tracer.RuleResult(*context_, *clause, false, bindings_);
                continue;
            }
            const std::size_t nodesBefore = nodes_.size();
            const CGoalNode* rest = stack->next;
            for (auto body = clause->body.rbegin(); body != clause->body.rend(); ++body)
                rest = &nodes_.emplace_back(CGoalNode{&*body, rest});
            if constexpr (Traced) {
                tracer.RuleResult(*context_, *clause, true, bindings_);
                tracer.Enter(*context_);
            }
            bool proved = Prove<Traced>(rest, depth + 1);
            if (!proved) {
                bindings_.Truncate(snapshot);
                nodes_.resize(nodesBefore);
            }
            if constexpr (Traced)
                tracer.Leave(*context_);
            if (proved)
                return true;
        }
        return false;
    }

private:
    // The atoms that the goal's first arguments stand for before its head unification. Head
    // unification looks bindings up only in the table as it was, so a head whose constant in
    // one of these places prints otherwise fails there, whatever the other arguments do.
    struct CGoalKeys {
        static constexpr int Count = 4;

        bool Exclude(const CClause& clause) const
        {
            for (int i = 0; i < count; ++i) {
                if (keys[i] && clause.headKeys[static_cast<std::size_t>(i)] &&
                    keys[i] != clause.headKeys[static_cast<std::size_t>(i)])
                    return true;
            }
            return false;
        }

        const char* keys[Count] = {}; // an atom's text, or null
        int count = 0;
    };

    CGoalKeys KeysOf(const CCompoundTerm& goal) const
    {
        CGoalKeys goalKeys;
        goalKeys.count = std::min(goal.GetArgCount(), CGoalKeys::Count);
        for (int i = 0; i < goalKeys.count; ++i) {
            // A number would have to be printed to compare; it is left to unification.
            const CConstant* constant = AsConstant(DereferenceRaw(goal.GetArg(i).Get(), bindings_));
            goalKeys.keys[i] = constant && !constant->IsNumber() ? constant->GetText() : nullptr;
        }
        return goalKeys;
    }

    static inline NullLogicTracer silentTracer_;

    const CResolver& resolver_;
    const CRuleSet& ruleSet_;
    const CSharedPtr<CLogicContext>& context_;
    CBindingTable& bindings_;
    std::deque<CGoalNode>& nodes_;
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
    return tracer_.Traces(*context) ? proof.Prove<true>(&top, 0) : proof.Prove<false>(&top, 0);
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
