/*
 * Checks the arithmetic built-ins by loading goals through BuiltinFixture and executing them
 * straight from the built-in table, then reading the goal or an argument back as printed under the
 * query's bindings. A table of single goals covers plus, minus, multiply, min, less, absoluteValue
 * and limitedSignedValue, both answers and failures. Further tests chain goals through shared or
 * aliased variables, follow rand's seeded per-thread sequence and its handling of the count, and
 * check that tickCount grows with real time.
 */
#include "BuiltinFixture.h"

#include "CarLogic/LogicEngine/BuiltinArithmetic.h"

#include <thread>

using namespace BuiltinTest;

namespace {

class ArithmeticBuiltins : public BuiltinFixture {};

// Numbers print with one decimal, and a quoted or plain atom reads as its leading number, so
// '2.5x' gives 2.5 and abc gives 0. A bound output fails for plus, but absoluteValue compares one:
// -3 against '3.0' holds, yet against '3' it fails.
TEST_F(ArithmeticBuiltins, AnswersAndFailures)
{
    struct Case {
        const char* goal;
        const char* after; // the goal printed afterwards, or null when it fails
    };
    const Case cases[] = {
        {"plus(1, 2, X)", "plus(1.0, 2.0, 3.0)"},
        {"plus(1, 2, 3)", nullptr}, // a bound output is not compared
        {"plus(A, 1, B)", nullptr},
        {"plus('2.5x', abc, X)", "plus(2.5x, abc, 2.5)"},
        {"plus(f(1), 1, X)", nullptr},
        {"plus(Self, 1, X)", nullptr},
        {"minus(5, 2, X)", "minus(5.0, 2.0, 3.0)"},
        {"minus(2, 5, X)", "minus(2.0, 5.0, -3.0)"},
        {"multiply(1.5, -4, X)", "multiply(1.5, -4.0, -6.0)"},
        {"min(2, 2, X)", "min(2.0, 2.0, 2.0)"},
        {"min(3, 1, X)", "min(3.0, 1.0, 1.0)"},
        {"min(-1, 4, X)", "min(-1.0, 4.0, -1.0)"},
        {"less(1, 2)", "less(1.0, 2.0)"},
        {"less(1, 1)", nullptr},
        {"less(1, 'x')", nullptr}, // 'x' reads as 0
        {"less(-1, 'x')", "less(-1.0, x)"},
        {"less(X, 1)", nullptr},
        {"absoluteValue(-2.5, X)", "absoluteValue(-2.5, 2.5)"},
        {"absoluteValue(-2.5, 2.5)", "absoluteValue(-2.5, 2.5)"},
        {"absoluteValue(-3, 3)", "absoluteValue(-3.0, 3.0)"}, // a unified output is compared
        {"absoluteValue(-3, '3.0')", "absoluteValue(-3.0, 3.0)"},
        {"absoluteValue(-3, '3')", nullptr},
        {"absoluteValue(X, 1)", nullptr},
        {"limitedSignedValue(5, 3, R)", "limitedSignedValue(5.0, 3.0, 3.0)"},
        {"limitedSignedValue(-5, 3, R)", "limitedSignedValue(-5.0, 3.0, -3.0)"},
        {"limitedSignedValue(-2, 3, R)", "limitedSignedValue(-2.0, 3.0, -2.0)"},
        {"limitedSignedValue(2, 3, R)", "limitedSignedValue(2.0, 3.0, 2.0)"},
        {"limitedSignedValue(7, 0, R)", "limitedSignedValue(7.0, 0.0, 0.0)"},
        {"limitedSignedValue(1, -1, R)", nullptr},
        {"limitedSignedValue(1, 2, 1)", nullptr},
    };
    for (const Case& c : cases) {
        // Load clears the bindings, so each case starts from nothing the previous case bound.
        Load(c.goal);
        // Streaming the goal names the failing case in the test output.
        EXPECT_EQ(Run(), c.after != nullptr) << c.goal;
        if (c.after) {
            EXPECT_EQ(Printed(0), c.after);
        }
    }
}

TEST_F(ArithmeticBuiltins, SharedVariablesCarryResultsToLaterGoals)
{
    // Trace: X is 3 and Y is 9, less(8, 9) holds, and Z is 9 - 3 = 6, read from argument 2 of goal
    // 3.
    EXPECT_TRUE(Prove("plus(1, 2, X), multiply(X, X, Y), less(8, Y), minus(Y, X, Z)"));
    EXPECT_EQ(Value(3, 2), "6.0");
}

TEST_F(ArithmeticBuiltins, AResultReachesEveryVariableAliasedToTheOutput)
{
    // The output X aliased to Y either way round: the number goes to the chain's end.
    for (const bool outputFirst : {true, false}) {
        Load("plus(1, 2, X), multiply(Y, 2, Z)");
        // Argument(0, 2) is plus's output and Argument(1, 0) is multiply's first input; they are
        // aliased before any goal runs.
        const CSharedPtr<ITerm>& x = Argument(0, 2);
        const CSharedPtr<ITerm>& y = Argument(1, 0);
        if (outputFirst)
            bindings.Bind(x, y);
        else
            bindings.Bind(y, x);
        // Whichever way the alias points, multiply must read 3 through Y, giving 3 × 2 = 6.
        ASSERT_TRUE(Run()) << outputFirst;
        EXPECT_EQ(Value(0, 2), "3.0") << outputFirst;
        EXPECT_EQ(Value(1, 2), "6.0") << outputFirst;
    }
}

TEST_F(ArithmeticBuiltins, RandDrawsTheSameSequenceFromStateOne)
{
    // Seeding with 1 restarts this thread's state, and a count of 32768 leaves each draw whole.
    SeedBuiltinRandom(1);
    const char* expected[] = {"41.0", "18467.0", "6334.0", "26500.0", "19169.0", "15724.0"};
    for (const char* draw : expected) {
        ASSERT_TRUE(Prove("rand(32768, R)"));
        EXPECT_EQ(Value(0, 1), draw);
    }
    // Modulo the truncated count: 41 % 10, 18467 % 2 (2.9 counts as 2), 6334 % 3 (-3 as 3).
    SeedBuiltinRandom(1);
    const struct {
        const char* goal;
        const char* value;
    } counted[] = {{"rand(10, R)", "1.0"}, {"rand(2.9, R)", "1.0"}, {"rand(-3, R)", "1.0"}, {"rand('7 apples', R)", "5.0"}};
    for (const auto& c : counted) {
        ASSERT_TRUE(Prove(c.goal)) << c.goal;
        EXPECT_EQ(Value(0, 1), c.value) << c.goal;
    }
}

TEST_F(ArithmeticBuiltins, RandWithoutAUsableCountFailsWithoutDrawing)
{
    SeedBuiltinRandom(1);
    // Each goal fails: a count of zero or one that truncates to zero, a non-numeric count, the
    // count 10000000000, an unbound count, or a bound output.
    for (const char* goal : {"rand(0, R)", "rand(0.9, R)", "rand(-0.5, R)", "rand(x, R)", "rand(10000000000, R)",
                             "rand(R, R)", "rand(10, 3)"})
        EXPECT_FALSE(Prove(goal)) << goal;
    // The first draw is still 41, the start of the sequence, so none of the failures above
    // consumed a draw.
    ASSERT_TRUE(Prove("rand(32768, R)"));
    EXPECT_EQ(Value(0, 1), "41.0"); // nothing was drawn above
}

TEST_F(ArithmeticBuiltins, RandStateIsPerThread)
{
    SeedBuiltinRandom(1);
    ASSERT_TRUE(Prove("rand(32768, R)"));
    // Reseeding on another thread leaves this thread's state alone, so the next draw here is the
    // second of the sequence.
    std::thread other([] { SeedBuiltinRandom(99); });
    other.join();
    ASSERT_TRUE(Prove("rand(32768, R)"));
    EXPECT_EQ(Value(0, 1), "18467.0");
}

TEST_F(ArithmeticBuiltins, TickCountIsTheMonotonicMillisecondCount)
{
    // Both readings go through std::stof on the printed value.
    ASSERT_TRUE(Prove("tickCount(T0)"));
    float first = std::stof(Value(0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Prove("tickCount(T1)"));
    float second = std::stof(Value(0, 0));
    // A 20 ms sleep must show as at least 15, leaving slack for the sleep and clock granularity.
    EXPECT_GE(second - first, 15.0f);
    // A bound output fails.
    EXPECT_FALSE(Prove("tickCount(-1)"));
}

} // namespace
