/*
 * Tests the not/1 built-in by loading goal text into the fixture and proving it against the
 * fixture's rules string. The cases check that negation succeeds only when the inner goal has no
 * proof, that a failed inner proof hands on no bindings, and that negation works inside clauses
 * while they backtrack. Two further tests do not use the fixture. One drives the game's decision
 * pass to show which queries see the speed judgement. The other pins the count and order of the
 * built-in registry, and a last case shows that a built-in hides a clause of the same name and
 * arity.
 */
#include "BuiltinFixture.h"

#include "CarLogic/LogicEngine/LogicProgram.h"

using namespace BuiltinTest;

namespace {

class NegationBuiltin : public BuiltinFixture {
protected:
    // Loading and proving in one call means each case is parsed from fresh text.
    bool SolveText(const std::string& goals)
    {
        Load(goals);
        return Solve();
    }
};

TEST_F(NegationBuiltin, SucceedsExactlyWhenTheGoalCannotBeProved)
{
    // The a/1 facts make not(a(3)) succeed and not(a(2)) fail. not(not(a(2))) succeeds because the
    // inner not fails.
    rules = "a(1). a(2).";
    const struct {
        const char* goal;
        bool proved;
    } cases[] = {
        {"not(less(2, 1))", true},    {"not(less(1, 2))", false}, {"not(foo)", false},
        {"not(X)", false},            {"not(3)", false},          {"not(unknown(1))", true},
        {"not(a(3))", true},          {"not(a(2))", false},       {"not(not(a(2)))", true},
        {"not(isAmbientCar(Self))", false}, // the inner proof sees the outer Self
    };
    for (const auto& c : cases)
        EXPECT_EQ(SolveText(c.goal), c.proved) << c.goal;
}

TEST_F(NegationBuiltin, AGoalBoundToAVariableIsProved)
{
    // G is bound to the stored goal before not/1 runs, so not proves the goal G stands for.
    // less(2, 1) cannot be proved, so the first negation succeeds.
    EXPECT_TRUE(SolveText("memorize(g, less(2, 1)), memorizedTerm(g, G), not(G)"));
    EXPECT_FALSE(SolveText("memorize(g, less(1, 2)), memorizedTerm(g, G), not(G)"));
}

TEST_F(NegationBuiltin, AFailedInnerProofLeavesNoBindings)
{
    // objectSize binds W before its length fails; not/1 must not hand that binding on.
    EXPECT_TRUE(SolveText("not(objectSize(Self, W, 5)), plus(1, 1, W)"));
    // Value(1, 2) reads the third argument of the second goal. It is 2.0 only because plus found W
    // unbound; a bound output would have failed.
    EXPECT_EQ(Value(1, 2), "2.0");
    // The same for a stored compound that matches only in part.
    EXPECT_TRUE(SolveText("memorize(k, f(1, 3)), not(memorizedTerm(k, f(A, 2))), plus(1, 1, A)"));
}

TEST_F(NegationBuiltin, InsideClausesWithBacktracking)
{
    // X = 1 fails on not(less(1, 2)). X = 2 passes that check but fails on not(p(2)). Only X = 3
    // passes both, so the answer is 3.0.
    rules = "a(1). a(2). a(3). q(X) :- a(X), not(less(X, 2)), not(p(X)). p(2).";
    ASSERT_TRUE(SolveText("q(X)"));
    EXPECT_EQ(Value(0, 0), "3.0");
}

// The judgements of a pass, through the game's decision pass.
TEST(JudgementBuiltins, SpeedJudgementIsVisibleToTheActionsOnly)
{
    Fakes::FakeWorld world;
    Fakes::FakeCar car;
    Fakes::FakeDataSourceFactory factory;
    // higherJudgement(fast) fails because no speed judgement is visible yet, so slow is chosen and
    // becomes the move judgement. The action sees speed 25 and move slow and multiplies to 25 *
    // 0.1 = 2.5.
    factory.files["JudgementBuiltins.txt"] = R"(
higherJudgement(fast) :- mySpeedJudgement(S).
higherJudgement(slow).
moveJudgement(M) :- myHigherJudgement(M).
speedJudgement(25).
actionAcceleration(A) :- mySpeedJudgement(S), myMoveJudgement(slow), multiply(S, 0.1, A).
)";
    CLogicProgram program(&world, &car, factory, "JudgementBuiltins.txt");
    program.Think();
    EXPECT_EQ(car.CallsOf("Accelerate"), std::vector<std::string>{"Accelerate(2.5)"});
    EXPECT_TRUE(program.GetContext()->speedJudgement.IsNull()); // cleared after the pass
}

TEST(BuiltinRegistry, HoldsTheFiftyEightBuiltinsOfTheRuleLanguageInOrder)
{
    const auto& rules = CBuiltinRuleTable::Instance().GetRules();
    // The count and the fixed positions below pin the registry order, so adding or moving a
    // built-in changes these expectations.
    ASSERT_EQ(rules.size(), 58u);
    std::vector<std::string> names;
    for (const auto& rule : rules) {
        CBuiltinSignature signature = rule->GetSignature();
        names.push_back(signature.name.Std() + "/" + std::to_string(signature.arity));
    }
    EXPECT_EQ(names.front(), "absoluteSpeedY/2");
    EXPECT_EQ(names[15], "limitedAccelByPerformance/3");
    EXPECT_EQ(names[16], "limitedWheelByPerformance/3");
    EXPECT_EQ(names[17], "limitedSignedValue/3");
    EXPECT_EQ(names[33], "not/1");
    EXPECT_EQ(names[48], "signalState/2");
    EXPECT_EQ(names[49], "signalState/3");
    EXPECT_EQ(names.back(), "debugLog/1");
    // After sorting, adjacent_find finds no equal neighbours, so no name/arity pair appears twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST_F(NegationBuiltin, ABuiltinHidesAClauseOfItsNameAndArity)
{
    // less(A, B) would match any call, yet less(2, 1) still fails. plus still adds, although its
    // clause body would fail. In both cases the built-in answers instead of the clause.
    rules = "less(A, B). plus(A, B, C) :- less(1, 0).";
    EXPECT_FALSE(SolveText("less(2, 1)"));
    EXPECT_TRUE(SolveText("plus(1, 2, X)"));
    EXPECT_EQ(Value(0, 2), "3.0");
}

} // namespace
