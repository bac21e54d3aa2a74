#pragma once
// Rule sets from text, a driven fake car in a fake world, and a few built-ins of the game's
// argument conventions, for the resolution and logic-program tests.
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/Resolution.h"
#include "CarLogic/LogicEngine/TextParser.h"
#include "TermTestHelpers.h"

#include <string>
#include <vector>

namespace LogicTest {

using namespace CarLogic::LogicEngine;

CSharedPtr<CRuleSet> ParseRules(const std::string& text);

// less/2, plus/3, lane/1 (succeeds for a lane binder) and higher/1 (unifies with the higher
// judgement of the pass) with the argument conventions of the game's built-ins.
class CTestBuiltins : public IBuiltinLookup {
public:
    EOutcome Run(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context, CBindingTable& bindings,
                 ILogicTracer& tracer) const override;
};

// Records every tracer call as a line; Enter and Leave as "enter" and "leave".
class CRecordingTracer : public ILogicTracer {
public:
    std::vector<std::string> lines;
    void Begin(const CLogicContext&) override { lines.push_back("begin"); }
    void DerivedClause(const CLogicContext&, const CGoalNode* goalStack, const CBindingTable& bindings) override
    {
        lines.push_back("derived " + LogicTracer::GoalStackText(goalStack, bindings));
    }
    void RuleResult(const CLogicContext&, const CClause& clause, bool unified, const CBindingTable& bindings) override
    {
        lines.push_back(std::string(unified ? "rule+ " : "rule- ") + LogicTracer::ClauseText(clause, bindings));
    }
    void BuiltinResult(const CLogicContext&, const CString& name, int arity, bool succeeded) override
    {
        lines.push_back(std::string(succeeded ? "builtin+ " : "builtin- ") + name.Std() + "/" +
                        std::to_string(arity));
    }
    void Enter(const CLogicContext&) override { lines.push_back("enter"); }
    void Leave(const CLogicContext&) override { lines.push_back("leave"); }
};

} // namespace LogicTest
