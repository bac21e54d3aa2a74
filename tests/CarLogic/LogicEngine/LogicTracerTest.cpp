/*
 * Tests LogicTracer, which hands each line it writes to the callback it is built with. The tests
 * cover those lines, the tracer's depth counter, the LogicTraceOnlyBike setting that confines
 * tracing to the world's player bike, the printed clause and goal-stack texts, and the default
 * tracer choice. The fixture owns a fake world whose player bike is the bike car, plus one context
 * for the bike and one for another car. Each test sets the ini switch before tracing, and the
 * destructor resets the ini singleton.
 */
#include "CarLogic/LogicEngine/BuiltinRuleTable.h"
#include "LibTavirno/IniFile.h"
#include "LogicTestKit.h"

#include <gtest/gtest.h>

using namespace LogicTest;
using namespace TermTest;

namespace {

class LogicTracerTest : public ::testing::Test {
protected:
    // The lambda captures this, so every written line lands in lines. lines is declared before
    // tracer, and world and both cars before the contexts, so each member exists when the next one
    // is built from it.
    LogicTracerTest()
        : tracer([this](const std::string& line) { lines.push_back(line); }),
          bikeContext(&world, &bike, CSharedPtr<CRuleSet>(new CRuleSet)),
          carContext(&world, &car, CSharedPtr<CRuleSet>(new CRuleSet))
    {
        bike.specialState = 2;
        // With the bike registered as the player bike, bikeContext stays traced and carContext
        // goes silent when LogicTraceOnlyBike is 1.
        world.playerBike = Fakes::Borrow<CarLogic::IAmbientCar>(bike);
    }
    // Each test writes LogicTraceOnlyBike into the process-wide ini instance; resetting it keeps
    // that value from reaching later tests.
    ~LogicTracerTest() override { Tavirno::CIniFile::GetInstance().Reset(); }

    // One traced step of each kind for the context.
    void TraceSteps(const CLogicContext& context)
    {
        CBindingTable bindings;
        Term goal = Compound("go", {Atom("a")});
        CGoalNode top{&goal, nullptr};
        CClause fact{Compound("go", {Atom("a")}), {}};
        // Of these six calls only Begin, DerivedClause, RuleResult and BuiltinResult write lines.
        // Enter and Leave only move the depth, so the depth ends where it started.
        tracer.Begin(context);
        tracer.Enter(context);
        tracer.DerivedClause(context, &top, bindings);
        tracer.RuleResult(context, fact, true, bindings);
        tracer.BuiltinResult(context, "less", 2, false);
        tracer.Leave(context);
    }

    std::vector<std::string> lines;
    LogicTracer tracer;
    Fakes::FakeWorld world;
    Fakes::FakeCar bike;
    Fakes::FakeCar car;
    CLogicContext bikeContext;
    CLogicContext carContext;
};

} // namespace

TEST_F(LogicTracerTest, WritesTheDerivationLines)
{
    Tavirno::CIniFile::GetInstance().LogicTraceOnlyBike = 0;
    TraceSteps(carContext);
    // The banner from Begin carries no bar. The three later lines follow one Enter, so each
    // carries one bar.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "＝＝＝＝＝＝ begin logic caluculation ＝＝＝＝＝＝",
                         "｜導出節：{go(a)}",
                         "｜規則(単一化成功):go(a).",
                         "｜組込規則(失敗):less/2",
                     }));
    EXPECT_EQ(tracer.GetDepth(), 0);
}

TEST_F(LogicTracerTest, OnlyBikeSwitchLimitsTracingToTheBike)
{
    // With the switch at 1 only the bike is traced; at 0 both are.
    struct Case {
        int onlyBike;
        bool bikeTraced;
        bool carTraced;
    } cases[] = {{1, true, false}, {0, true, true}};
    for (const Case& c : cases) {
        Tavirno::CIniFile::GetInstance().LogicTraceOnlyBike = c.onlyBike;
        lines.clear();
        TraceSteps(bikeContext);
        // Four lines, because Enter and Leave write none.
        EXPECT_EQ(lines.size(), c.bikeTraced ? 4u : 0u) << c.onlyBike;
        lines.clear();
        tracer.Enter(bikeContext);
        tracer.Enter(carContext); // depth moves only for traced objects
        // With the switch at 1, Enter on the untraced car leaves the depth at the bike's 1.
        EXPECT_EQ(tracer.GetDepth(), c.carTraced ? 2 : 1);
        TraceSteps(carContext);
        EXPECT_EQ(lines.size(), c.carTraced ? 4u : 0u) << c.onlyBike;
        tracer.Leave(carContext);
        tracer.Leave(bikeContext);
        // The Leaves mirror the Enters so the next case starts from depth 0.
        EXPECT_EQ(tracer.GetDepth(), 0);
    }
}

TEST_F(LogicTracerTest, LeaveAtDepthZeroStaysAtZero)
{
    Tavirno::CIniFile::GetInstance().LogicTraceOnlyBike = 0;
    // A Leave at depth 0 keeps the depth at 0, so the two Enters after it give depth 2, which
    // shows as two bars on the line below.
    tracer.Leave(carContext);
    EXPECT_EQ(tracer.GetDepth(), 0);
    tracer.Enter(carContext);
    tracer.Enter(carContext);
    CBindingTable bindings;
    tracer.BuiltinResult(carContext, "plus", 3, true);
    EXPECT_EQ(lines.back(), "｜｜組込規則(成功):plus/3");
}

TEST_F(LogicTracerTest, ClauseAndGoalStackTexts)
{
    CBindingTable bindings;
    Term x = Var();
    // With x bound to 2, every use of x prints as 2.0. A rule joins its body after " :- " with ",
    // ", and a fact is its head and a period.
    bindings.Bind(x, Num(2));
    CClause rule{Compound("p", {x}), {Compound("q", {x}), Compound("r", {Atom("a")})}};
    EXPECT_EQ(LogicTracer::ClauseText(rule, bindings), "p(2.0) :- q(2.0), r(a).");
    CClause fact{Compound("p", {Atom("b")}), {}};
    EXPECT_EQ(LogicTracer::ClauseText(fact, bindings), "p(b).");

    Term top = Compound("t", {Atom("top")});
    Term bottom = Compound("b", {x});
    CGoalNode last{&bottom, nullptr};
    CGoalNode first{&top, &last};
    // The stack prints from the first node along the next links, inside braces.
    EXPECT_EQ(LogicTracer::GoalStackText(&first, bindings), "{t(top), b(2.0)}");
}

TEST_F(LogicTracerTest, TracedStepsPrintATermHoldingItselfTwice)
{
    Tavirno::CIniFile::GetInstance().LogicTraceOnlyBike = 0;
    CSharedPtr<CRuleSet> rules = ParseRules("eq(A, A).\n"
                                            "q(X) :- eq(X, g(X, X)), r(X).\n"
                                            "r(h).\n");
    CSharedPtr<CLogicContext> context(new CLogicContext(&world, &car, rules));
    CResolver resolver(CBuiltinRuleTable::Instance(), tracer);
    CBindingTable bindings;
    // eq binds X to g(X, X), which holds X itself. r(X) then cannot meet r(h), so the query fails
    // after the traced steps have printed that term.
    EXPECT_FALSE(resolver.Solve(Compound("q", {Var()}), *rules, context, bindings));
    ASSERT_FALSE(lines.empty());
    bool printed = false;
    for (const std::string& line : lines) {
        // Every line must stay under 1 << 20 bytes, while at least one shows the term nested
        // twice.
        EXPECT_LT(line.size(), std::size_t{1} << 20);
        printed = printed || line.find("r(g(g(") != std::string::npos;
    }
    EXPECT_TRUE(printed);
}

TEST(LogicTracerChoice, TracingIsOffByDefault)
{
    // With nothing configured, the tracer in use is the null one.
    EXPECT_NE(dynamic_cast<NullLogicTracer*>(&GetLogicTracer()), nullptr);
}
