#include "CarLogic/LogicEngine/BuiltinRuleTable.h"
#include "LogicTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace LogicTest;
using namespace TermTest;

namespace {

class ResolutionTest : public ::testing::Test {
protected:
    ResolutionTest()
    {
        world.BuildTwoLaneRoad();
        car.x = -2;
        car.y = 100;
    }

    bool Ask(const std::string& rules, const Term& query, ILogicTracer& tracer,
             int maxDepth = CResolver::DefaultMaxDepth)
    {
        ruleSet = ParseRules(rules);
        context = CSharedPtr<CLogicContext>(new CLogicContext(&world, &car, ruleSet));
        return CResolver(builtins, tracer, maxDepth).Solve(query, *ruleSet, context, bindings);
    }

    bool Ask(const std::string& rules, const Term& query)
    {
        NullLogicTracer tracer;
        return Ask(rules, query, tracer);
    }

    std::string Answer(const Term& variable) { return Text(variable, bindings); }

    Fakes::FakeWorld world;
    Fakes::FakeCar car;
    CTestBuiltins builtins;
    CSharedPtr<CRuleSet> ruleSet;
    CSharedPtr<CLogicContext> context;
    CBindingTable bindings;
};

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

} // namespace

TEST_F(ResolutionTest, BacktracksIntoTheNextClause)
{
    Term x = Var();
    EXPECT_TRUE(Ask("a(1). a(2). q(X) :- a(X), less(1.5, X).", Compound("q", {x})));
    EXPECT_EQ(Answer(x), "2.0");
}

TEST_F(ResolutionTest, BacktracksChronologicallyAcrossGoals)
{
    Term x = Var(), y = Var();
    EXPECT_TRUE(Ask("a(1). a(2). b(5). b(7). q(X, Y) :- a(X), b(Y), plus(X, Y, S), less(8, S).",
                    Compound("q", {x, y})));
    EXPECT_EQ(Answer(x), "2.0");
    EXPECT_EQ(Answer(y), "7.0");
}

TEST_F(ResolutionTest, FirstProofWins)
{
    Term x = Var();
    EXPECT_TRUE(Ask("a(1). a(2). a(3).", Compound("a", {x})));
    EXPECT_EQ(Answer(x), "1.0");
}

TEST_F(ResolutionTest, BuiltinsHideClausesOfTheirName)
{
    CRecordingTracer tracer;
    EXPECT_FALSE(Ask("less(A, B).", Compound("less", {Num(2), Num(1)}), tracer));
    EXPECT_EQ(CountStartingWith(tracer.lines, "rule"), 0);
    EXPECT_EQ(CountStartingWith(tracer.lines, "builtin- less/2"), 1);
}

TEST_F(ResolutionTest, UnknownPredicateFailsLeavingOnlySelfAndCurrentLane)
{
    CRecordingTracer tracer;
    EXPECT_FALSE(Ask("p(x).", Compound("unknown", {Atom("a")}), tracer));
    ASSERT_EQ(bindings.GetSize(), 2u);
    EXPECT_EQ(bindings.GetRecords()[0].variable.Get(), ruleSet->GetSpecialVariable(CRuleSet::SpecialSelf).Get());
    EXPECT_EQ(bindings.GetRecords()[1].variable.Get(),
              ruleSet->GetSpecialVariable(CRuleSet::SpecialCurrentLane).Get());
    EXPECT_EQ(tracer.lines, (std::vector<std::string>{"derived {unknown(a)}"}));
}

TEST_F(ResolutionTest, SelfAndCurrentLaneNameTheObjectAndTheLaneUnderIt)
{
    Term self = Var(), lane = Var();
    EXPECT_TRUE(Ask("me(Self, CurrentLane).", Compound("me", {self, lane})));
    const CObjectBinder* selfBinder = AsObjectBinder(FollowBindingRaw(self.Get(), bindings));
    ASSERT_NE(selfBinder, nullptr);
    EXPECT_EQ(dynamic_cast<void*>(selfBinder->GetObject().Get()), static_cast<void*>(&car));
    const CObjectBinder* laneBinder = AsObjectBinder(FollowBindingRaw(lane.Get(), bindings));
    ASSERT_NE(laneBinder, nullptr);
    EXPECT_EQ(laneBinder->GetObject().Get(), static_cast<IBindable*>(world.lanes[1].Get()));
    EXPECT_EQ(world.CallsOf("GetLane"), (std::vector<std::string>{"GetLane(-2, 0)"}));
}

TEST_F(ResolutionTest, WithoutALaneCurrentLaneStaysUnbound)
{
    car.x = 0; // between the two carriageways
    EXPECT_TRUE(Ask("free(CurrentLane).", Compound("free", {Atom("anything")})));
    bindings.Clear();
    EXPECT_FALSE(Ask("onLane(x) :- lane(CurrentLane).", Compound("onLane", {Atom("x")})));
    EXPECT_EQ(bindings.GetSize(), 1u); // Self only
}

TEST_F(ResolutionTest, ClauseVariablesAreNotRenamedPerUse)
{
    Term a = Var(), b = Var();
    EXPECT_FALSE(Ask("r(N, M) :- plus(N, 1, M). q(A, B) :- r(1, A), r(2, B).", Compound("q", {a, b})));
    bindings.Clear();
    // s(2) meets N already 1: no recursion or reuse with other values.
    EXPECT_FALSE(Ask("s(N) :- less(N, 5). q(x) :- s(1), s(2).", Compound("q", {Atom("x")})));
    bindings.Clear();
    EXPECT_TRUE(Ask("s(N) :- less(N, 5). q(x) :- s(1), s(1).", Compound("q", {Atom("x")})));
}

TEST_F(ResolutionTest, AClauseVariableBoundInATableStaysBoundThereWhileAnotherTableBindsIt)
{
    // Every program of a rule set shares its clause variables, each with a table of its own.
    ruleSet = ParseRules("p(X) :- q(X). q(a). q(b).");
    context = CSharedPtr<CLogicContext>(new CLogicContext(&world, &car, ruleSet));
    for (const IBuiltinLookup* lookup : {static_cast<const IBuiltinLookup*>(&CBuiltinRuleTable::Instance()),
                                         static_cast<const IBuiltinLookup*>(&builtins)}) {
        NullLogicTracer tracer;
        const CResolver resolver(*lookup, tracer);
        CBindingTable first;
        Term y = Var();
        ASSERT_TRUE(resolver.Solve(Compound("p", {y}), *ruleSet, context, first));
        EXPECT_EQ(Text(y, first), "a");
        CBindingTable second;
        ASSERT_TRUE(resolver.Solve(Compound("p", {Var()}), *ruleSet, context, second));
        // X still stands for a in the first table, so p(W) with W standing for b fails there.
        Term w = Var();
        first.Bind(w, Atom("b"));
        EXPECT_FALSE(resolver.Solve(Compound("p", {w}), *ruleSet, context, first));
    }
}

TEST_F(ResolutionTest, HeadUnificationDoesNotSeeItsOwnPendingBindings)
{
    Term x = Var();
    // The head p(X, X) matches p(1, 2); X keeps the first value.
    EXPECT_TRUE(Ask("p(X, X). q(X) :- p(X, X).", Compound("p", {Num(1), Num(2)})));
    bindings.Clear();
    // The fact p(a, b) matches the goal p(W, W).
    Term w = Var();
    EXPECT_TRUE(Ask("p(a, b).", Compound("p", {w, w})));
    EXPECT_EQ(Answer(w), "a");
}

TEST_F(ResolutionTest, AliasedVariablesDoNotLoop)
{
    Term z = Var();
    EXPECT_TRUE(Ask("same(A, A).", Compound("same", {z, z})));
    EXPECT_EQ(Answer(z).rfind("Variable@0x", 0), 0u);
    bindings.Clear();
    Term y = Var();
    EXPECT_TRUE(Ask("ok(A). both(Y) :- ok(Y), ok(Y).", Compound("both", {y})));
    EXPECT_EQ(Answer(y).rfind("Variable@0x", 0), 0u);
}

TEST_F(ResolutionTest, SelfContainingAnswersPrint)
{
    Term x = Var();
    CRecordingTracer tracer;
    EXPECT_TRUE(Ask("wrap(A, f(A)).", Compound("wrap", {x, x}), tracer));
    EXPECT_EQ(Answer(x).substr(0, 4), "f(f(");
}

TEST_F(ResolutionTest, FailedBuiltinBindingsAreRestoredByTheEnclosingClause)
{
    Term x = Var();
    // The first clause binds S in plus and then fails on less; the second sees S unbound again.
    EXPECT_TRUE(Ask("t(S) :- plus(1, 2, S), less(5, S). t(S) :- plus(3, 4, S).", Compound("t", {x})));
    EXPECT_EQ(Answer(x), "7.0");
}

// bindThenFail(X) binds X to 1 and fails, as a built-in may.
class CBindThenFail : public IBuiltinLookup {
public:
    EOutcome Run(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context, CBindingTable& bindings,
                 ILogicTracer& tracer) const override
    {
        const auto& compound = static_cast<const CCompoundTerm&>(*goal);
        if (compound.GetName() != "bindThenFail")
            return NoBuiltin;
        tracer.Enter(*context);
        if (CSharedPtr<ITerm> output = FindUnboundVariable(compound.GetArg(0), bindings))
            bindings.Bind(output, Num(1));
        return Failed;
    }
};

TEST_F(ResolutionTest, AFailedBuiltinQueryLeavesWhatItBoundAndAClauseRestoresIt)
{
    const CBindThenFail lookup;
    ruleSet = ParseRules("q(X) :- bindThenFail(X).");
    context = CSharedPtr<CLogicContext>(new CLogicContext(&world, &car, ruleSet));
    NullLogicTracer silent;
    CRecordingTracer traced;
    for (ILogicTracer* tracer : {static_cast<ILogicTracer*>(&silent), static_cast<ILogicTracer*>(&traced)}) {
        const CResolver resolver(lookup, *tracer);
        Term x = Var();
        CBindingTable asked;
        EXPECT_FALSE(resolver.Solve(Compound("bindThenFail", {x}), *ruleSet, context, asked));
        EXPECT_EQ(Text(x, asked), "1.0"); // no enclosing clause restores it
        CBindingTable viaClause;
        EXPECT_FALSE(resolver.Solve(Compound("q", {x}), *ruleSet, context, viaClause));
        EXPECT_EQ(FollowBinding(x.Get(), viaClause).Get(), nullptr);
    }
}

TEST_F(ResolutionTest, EndlessDerivationsFailAtTheDepthLimit)
{
    Term x = Var();
    NullLogicTracer tracer;
    EXPECT_FALSE(Ask("p(X) :- p(X).", Compound("p", {x}), tracer));
    bindings.Clear();
    // A branch cut at the limit fails like any other, and the next clause is tried.
    EXPECT_TRUE(Ask("p(X) :- q(X). q(X) :- p(X). p(1).", Compound("p", {x}), tracer));
    EXPECT_EQ(Answer(x), "1.0");
    bindings.Clear();
    // A chain of ten goals needs ten levels.
    std::string chain;
    for (int i = 0; i < 10; ++i)
        chain += "g" + std::to_string(i) + "(x) :- g" + std::to_string(i + 1) + "(x). ";
    chain += "g10(x).";
    EXPECT_TRUE(Ask(chain, Compound("g0", {Atom("x")}), tracer, 12));
    bindings.Clear();
    EXPECT_FALSE(Ask(chain, Compound("g0", {Atom("x")}), tracer, 10));
}

TEST_F(ResolutionTest, TracerSeesTheDerivationWithBalancedEnterAndLeave)
{
    Term x = Var();
    CRecordingTracer tracer;
    EXPECT_TRUE(Ask("a(1). a(2). q(X) :- a(X), less(1.5, X).", Compound("q", {x}), tracer));
    EXPECT_EQ(CountStartingWith(tracer.lines, "enter"), CountStartingWith(tracer.lines, "leave"));
    ASSERT_GE(tracer.lines.size(), 4u);
    EXPECT_EQ(tracer.lines[0].rfind("derived {q(Variable@0x", 0), 0u);
    EXPECT_EQ(tracer.lines[1].rfind("rule+ q(Variable@0x", 0), 0u);
    EXPECT_EQ(tracer.lines[2], "enter");
    EXPECT_EQ(tracer.lines[3].rfind("derived {a(Variable@0x", 0), 0u);
    EXPECT_EQ(CountStartingWith(tracer.lines, "rule+ a(1.0)."), 1);
    EXPECT_EQ(CountStartingWith(tracer.lines, "builtin- less/2"), 1);
    EXPECT_EQ(CountStartingWith(tracer.lines, "rule+ a(2.0)."), 1);
    EXPECT_EQ(CountStartingWith(tracer.lines, "builtin+ less/2"), 1);
    EXPECT_EQ(tracer.lines.back(), "leave");
}

TEST_F(ResolutionTest, NestedSolveOnTheSameTableKeepsTheOuterSelf)
{
    EXPECT_TRUE(Ask("p(x).", Compound("p", {Atom("x")})));
    const ITerm* outerSelf = bindings.GetRecords()[0].value.Get();
    Fakes::FakeCar other;
    CSharedPtr<CLogicContext> otherContext(new CLogicContext(&world, &other, ruleSet));
    NullLogicTracer tracer;
    EXPECT_TRUE(CResolver(builtins, tracer).Solve(Compound("p", {Atom("x")}), *ruleSet, otherContext, bindings));
    EXPECT_EQ(bindings.GetSize(), 2u);
    EXPECT_EQ(FollowBindingRaw(ruleSet->GetSpecialVariable(CRuleSet::SpecialSelf).Get(), bindings), outerSelf);
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(ResolutionTest, ACallerThatBoundThePassObjectsGetsNoSecondLookAtThem)
{
    // The caller's records stand for Self and CurrentLane: Solve neither adds to them nor asks
    // the world, and in a table without them both stay unbound.
    EXPECT_TRUE(Ask("p(x). me(Self, CurrentLane).", Compound("p", {Atom("x")})));
    const ITerm* selfBinder = bindings.GetRecords()[0].value.Get();
    world.calls.clear();
    car.calls.clear();
    NullLogicTracer tracer;
    const CResolver resolver(builtins, tracer);
    Term self = Var(), lane = Var();
    EXPECT_TRUE(resolver.Solve(Compound("me", {self, lane}), *ruleSet, context, bindings,
                               CResolver::EPassObjects::Bound));
    EXPECT_EQ(FollowBindingRaw(self.Get(), bindings), selfBinder);
    EXPECT_EQ(bindings.GetSize(), 4u); // the two answers only
    EXPECT_TRUE(world.calls.empty());
    EXPECT_TRUE(car.calls.empty());

    CBindingTable empty;
    EXPECT_TRUE(resolver.Solve(Compound("me", {self, lane}), *ruleSet, context, empty, CResolver::EPassObjects::Bound));
    EXPECT_EQ(FollowBindingRaw(self.Get(), empty), nullptr);
    EXPECT_EQ(FollowBindingRaw(lane.Get(), empty), nullptr);
    EXPECT_TRUE(world.calls.empty());
}

TEST_F(ResolutionTest, ClausesWhoseFirstArgumentDiffersAreStillTraced)
{
    Term x = Var();
    CRecordingTracer tracer;
    EXPECT_TRUE(Ask("a(1, x). a(2, y). a('3.0', z). a(V, w).", Compound("a", {Num(3), x}), tracer));
    EXPECT_EQ(Answer(x), "z"); // the atom '3.0' is the number 3
    std::vector<std::string> rules;
    for (const std::string& line : tracer.lines) {
        if (line.rfind("rule", 0) == 0)
            rules.push_back(line);
    }
    EXPECT_EQ(rules, (std::vector<std::string>{"rule- a(1.0, x).", "rule- a(2.0, y).", "rule+ a(3.0, z)."}));
}

TEST_F(ResolutionTest, LongDeterministicChainsAreProved)
{
    std::string chain;
    for (int i = 0; i < 800; ++i)
        chain += "c" + std::to_string(i) + "(X) :- c" + std::to_string(i + 1) + "(X). ";
    chain += "c800(end).";
    Term x = Var();
    EXPECT_TRUE(Ask(chain, Compound("c0", {x})));
    EXPECT_EQ(Answer(x), "end");
}

// A rule set keeps a compiled form of its clauses between queries: a clause added since, and
// the built-ins of each resolver, must still be seen.
TEST_F(ResolutionTest, LaterQueriesSeeClausesAddedSinceAndTheirResolversBuiltins)
{
    Term x = Var();
    EXPECT_FALSE(Ask("a(1). q(X) :- a(X), less(1.5, X).", Compound("q", {x})));

    auto clause = CSharedPtr<CClause>(new CClause);
    clause->head = Compound("a", {Num(2)});
    ruleSet->AddClause(clause);
    NullLogicTracer tracer;
    bindings.Clear();
    EXPECT_TRUE(CResolver(builtins, tracer).Solve(Compound("q", {x}), *ruleSet, context, bindings));
    EXPECT_EQ(Answer(x), "2.0");

    // Where no built-in is named less/2, the clause of that name answers instead.
    clause = CSharedPtr<CClause>(new CClause);
    clause->head = Compound("less", {Var(), Var()});
    ruleSet->AddClause(clause);
    const CBuiltinRuleTable none;
    const CBuiltinRuleTable* game = &CBuiltinRuleTable::Instance();
    for (const CBuiltinRuleTable* registry : {&none, game, &none}) {
        bindings.Clear();
        EXPECT_TRUE(CResolver(*registry, tracer).Solve(Compound("q", {x}), *ruleSet, context, bindings));
        EXPECT_EQ(Answer(x), registry == &none ? "1.0" : "2.0");
    }
}

// r(X) meets the head r(CurrentLane) with X's chain ending at CurrentLane, which has no
// record: binding it would close a loop, so nothing is recorded, traced or not.
TEST_F(ResolutionTest, AHeadVariableMeetingAChainThatEndsAtItRecordsNothing)
{
    car.x = 0; // no lane: CurrentLane stays unbound
    const std::string rules = "p(X) :- q(X, CurrentLane), r(X). q(A, A). r(CurrentLane).";
    for (bool traced : {false, true}) {
        NullLogicTracer silent;
        CRecordingTracer recording;
        Term v = Var();
        bindings.Clear();
        EXPECT_TRUE(Ask(rules, Compound("p", {v}), traced ? static_cast<ILogicTracer&>(recording) : silent));
        // Self, X = V, A = X, and V = CurrentLane where A = CurrentLane lands.
        EXPECT_EQ(bindings.GetSize(), 4u) << (traced ? "traced" : "silent");
        EXPECT_EQ(Answer(v).rfind("Variable@0x", 0), 0u);
    }
}

// Below the query, a head of variables that meets a clause's variables records them with the
// handles the compiled rules hold, taking no shares: the table keeps those rules, so the
// answer and every record still read when the rule set has gone.
TEST_F(ResolutionTest, RecordsBorrowedFromTheRulesOutliveThem)
{
    const std::string rules = "p(X, Y) :- q(X, Y). q(A, B) :- r(A), s(B). r(C) :- t(C). s(b). t(a).";
    Term x = Var(), y = Var();
    ASSERT_TRUE(Ask(rules, Compound("p", {x, y})));
    ruleSet = CSharedPtr<CRuleSet>();
    context = CSharedPtr<CLogicContext>();
    EXPECT_EQ(Answer(x), "a");
    EXPECT_EQ(Answer(y), "b");
    for (const CBinding& record : bindings.GetRecords())
        EXPECT_FALSE(Text(record.variable, bindings).empty());
    const CBindingTable copy(bindings);
    bindings = CBindingTable();
    EXPECT_EQ(Text(x, copy), "a");
}

// A query's records point into the query and the clauses it met. The answer must still read
// when both have gone, in the table and in a copy of it that outlives the table; and what the
// table held for them is let go once it is cleared.
TEST_F(ResolutionTest, AnswersOutliveTheQueryAndTheRulesAndClearingLetsThemGo)
{
    const std::string rules = "p(f(A, B)) :- q(A), r(B). q(a). r(g(c, A)) :- q(A).";
    Term x = Var();
    Term query = Compound("p", {x});
    ASSERT_TRUE(Ask(rules, query));
    query = Term();
    ruleSet = CSharedPtr<CRuleSet>();
    context = CSharedPtr<CLogicContext>();
    EXPECT_EQ(Answer(x), "f(a, g(c, a))");
    auto copy = std::make_unique<CBindingTable>(bindings);
    bindings.Clear();
    EXPECT_EQ(Text(x, *copy), "f(a, g(c, a))");

    Term again = Compound("p", {x});
    ruleSet = ParseRules(rules);
    context = CSharedPtr<CLogicContext>(new CLogicContext(&world, &car, ruleSet));
    NullLogicTracer tracer;
    ASSERT_TRUE(CResolver(builtins, tracer).Solve(again, *ruleSet, context, bindings));
    bindings.Clear();
    EXPECT_EQ(again.GetCount(), 1);
}
