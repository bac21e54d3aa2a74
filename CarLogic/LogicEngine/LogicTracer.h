#pragma once
// Writes every step of resolution to the log as an indented derivation, for debugging rule
// files. The switch "EnableLogicTrace" chooses it; "LogicTraceOnlyBike" limits it to the
// program that drives the player's bike.
#include "CarLogic/LogicEngine/BindingTable.h"
#include "CarLogic/LogicEngine/GoalStack.h"
#include "CarLogic/LogicEngine/LogicContext.h"

#include <functional>
#include <string>

namespace CarLogic::LogicEngine {

class ILogicTracer {
public:
    virtual ~ILogicTracer() = default;
    // Whether the calls below write anything for this object: resolution makes none of them
    // for a proof that is not traced.
    virtual bool Traces(const CLogicContext&) const { return true; }
    virtual void Begin(const CLogicContext& context) = 0;
    virtual void DerivedClause(const CLogicContext& context, const CGoalNode* goalStack,
                               const CBindingTable& bindings) = 0;
    virtual void RuleResult(const CLogicContext& context, const CClause& clause, bool unified,
                            const CBindingTable& bindings) = 0;
    virtual void BuiltinResult(const CLogicContext& context, const CString& name, int arity, bool succeeded) = 0;
    virtual void Enter(const CLogicContext& context) = 0;
    virtual void Leave(const CLogicContext& context) = 0;
};

class NullLogicTracer : public ILogicTracer {
public:
    bool Traces(const CLogicContext&) const override { return false; }
    void Begin(const CLogicContext&) override {}
    void DerivedClause(const CLogicContext&, const CGoalNode*, const CBindingTable&) override {}
    void RuleResult(const CLogicContext&, const CClause&, bool, const CBindingTable&) override {}
    void BuiltinResult(const CLogicContext&, const CString&, int, bool) override {}
    void Enter(const CLogicContext&) override {}
    void Leave(const CLogicContext&) override {}
};

class LogicTracer : public ILogicTracer {
public:
    using LineWriter = std::function<void(const std::string& line)>;

    // Lines go to writeLine; the game's writes them to the log at the debug level.
    explicit LogicTracer(LineWriter writeLine);

    bool Traces(const CLogicContext& context) const override;
    void Begin(const CLogicContext& context) override;
    void DerivedClause(const CLogicContext& context, const CGoalNode* goalStack,
                       const CBindingTable& bindings) override;
    void RuleResult(const CLogicContext& context, const CClause& clause, bool unified,
                    const CBindingTable& bindings) override;
    void BuiltinResult(const CLogicContext& context, const CString& name, int arity, bool succeeded) override;
    void Enter(const CLogicContext& context) override;
    void Leave(const CLogicContext& context) override;

    int GetDepth() const { return depth_; }

    // "{top, ..., bottom}"
    static std::string GoalStackText(const CGoalNode* goalStack, const CBindingTable& bindings);
    // "head." or "head :- goal, goal."
    static std::string ClauseText(const CClause& clause, const CBindingTable& bindings);

private:
    std::string Indent() const;

    LineWriter writeLine_;
    int depth_ = 0; // shared by every traced object
};

// The process-wide tracer, chosen once by "EnableLogicTrace".
ILogicTracer& GetLogicTracer();

} // namespace CarLogic::LogicEngine
