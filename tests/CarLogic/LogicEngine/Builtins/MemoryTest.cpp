#include "BuiltinFixture.h"

#include "CarLogic/LogicEngine/DebugLogFile.h"
#include "CarLogic/LogicEngine/TermTestHelpers.h"
#include "Platform/Win32/Kernel.h"
#include "support/TempDirectory.h"

#include <sys/stat.h>

#include <regex>

using namespace BuiltinTest;

namespace {

class MemoryBuiltins : public BuiltinFixture {};

TEST_F(MemoryBuiltins, MemorizedTermsOutliveTheQuery)
{
    ASSERT_TRUE(Prove("memorize(speed, 3)"));
    // A later query of the same object: a new parse, new variables, the same context map.
    CSharedPtr<ITerm> kept = Context().FindMemorized("speed");
    Load("memorizedTerm(speed, Y)");
    Context().memorized["speed"] = kept;
    ASSERT_TRUE(Run());
    EXPECT_EQ(Value(0, 1), "3.0");

    EXPECT_TRUE(Prove("memorize(k, 1), memorize(k, 2), memorizedTerm(k, X)"));
    EXPECT_EQ(Value(2, 1), "2.0");
    EXPECT_TRUE(Prove("memorize(k, 1), unmemorize(k), unmemorize(k)"));
    EXPECT_FALSE(Prove("memorize(k, 1), unmemorize(k), memorizedTerm(k, X)"));
    EXPECT_FALSE(Prove("memorize(k, 1), memorizedTerm(k, 2)"));
    EXPECT_FALSE(Prove("memorizedTerm(never, X)"));
}

TEST_F(MemoryBuiltins, WhatCanBeMemorized)
{
    EXPECT_FALSE(Prove("memorize(speed, X)"));
    EXPECT_FALSE(Prove("memorize(K, 1)"));
    EXPECT_FALSE(Prove("unmemorize(K)"));
    EXPECT_FALSE(Prove("memorizedTerm(f(k), X)"));
    // Numbers are keys by their printed form.
    EXPECT_TRUE(Prove("memorize(1, one), memorizedTerm('1.0', X)"));
    EXPECT_EQ(Value(1, 1), "one");
    // Bound variables are stored as their values, unbound ones as fresh variables.
    EXPECT_TRUE(Prove("plus(1, 1, B), memorize(k, f(A, B)), memorizedTerm(k, f(1, 2))"));
    const auto& stored = static_cast<const CCompoundTerm&>(*Argument(1, 1));
    EXPECT_FALSE(FindUnboundVariable(stored.GetArg(0), bindings).IsNull()); // the copy's variable was bound, not A
    // An object is stored as a binder of the same object.
    EXPECT_TRUE(Prove("memorize(me, Self), memorizedTerm(me, Self)"));
}

TEST_F(MemoryBuiltins, MemorizedTermKeepsWhatAPartMatchBound)
{
    // f(A, 2) against f(1, 3): A is bound before the second argument fails; resolution's
    // snapshot undoes it.
    EXPECT_FALSE(Prove("memorize(k, f(1, 3)), memorizedTerm(k, f(A, 2))"));
    EXPECT_EQ(Value(1, 1), "f(1.0, 2.0)");
}

TEST_F(MemoryBuiltins, ATermHoldingItselfTwiceIsStoredCutShort)
{
    rules = "eq(A, A).";
    Load("eq(X, g(X, X)), memorize(k, X)");
    ASSERT_TRUE(Solve());
    CSharedPtr<ITerm> kept = Context().FindMemorized("k");
    ASSERT_TRUE(kept);
    std::string text = kept->ToString(CBindingTable()).Std();
    EXPECT_EQ(text.substr(0, 4), "g(g(");
    EXPECT_LT(text.size(), std::size_t{1} << 20);
}

TEST_F(MemoryBuiltins, EachObjectHasItsOwnMemory)
{
    ASSERT_TRUE(Prove("memorize(speed, 3)"));
    Fakes::FakeCar other;
    self = &other;
    EXPECT_FALSE(Prove("memorizedTerm(speed, X)")); // a new context: another object's program
}

TEST_F(MemoryBuiltins, JudgementsOfThePass)
{
    Load("mySpeedJudgement(X)");
    EXPECT_FALSE(Run()); // not yet judged in this pass

    Load("myHigherJudgement(X), myMoveJudgement(keepLane), mySpeedJudgement(Y)");
    Context().higherJudgement = TermTest::Compound("overtake", {TermTest::Atom("right")});
    Context().moveJudgement = TermTest::Atom("keepLane");
    Context().speedJudgement = TermTest::Num(30);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Value(0, 0), "overtake(right)");
    EXPECT_EQ(Value(2, 0), "30.0");

    Load("myHigherJudgement(overtake(Side)), myMoveJudgement(stop)");
    Context().higherJudgement = TermTest::Compound("overtake", {TermTest::Atom("right")});
    Context().moveJudgement = TermTest::Atom("keepLane");
    EXPECT_FALSE(Run());
    EXPECT_EQ(Value(0, 0), "overtake(right)");

    // A constant judgement unifies by its printed form, and with no compound.
    Load("mySpeedJudgement('30.0'), mySpeedJudgement(30.04), mySpeedJudgement(S), mySpeedJudgement(S)");
    Context().speedJudgement = TermTest::Num(30);
    EXPECT_TRUE(Run());
    Load("mySpeedJudgement(30.1)");
    Context().speedJudgement = TermTest::Num(30);
    EXPECT_FALSE(Run());
    Load("myMoveJudgement(toward(L))");
    Context().moveJudgement = TermTest::Atom("keep");
    EXPECT_FALSE(Run());

    // A failed unification merges nothing into the query's table.
    Load("myHigherJudgement(f(A, 2))");
    Context().higherJudgement = TermTest::Compound("f", {TermTest::Num(1), TermTest::Num(3)});
    std::size_t before = bindings.GetSize();
    EXPECT_FALSE(Run());
    EXPECT_EQ(bindings.GetSize(), before);
}

TEST_F(MemoryBuiltins, DebugLogAppendsLinesAndNeverFails)
{
    TempDirectory directory;
    ScopedCurrentDirectory inside(directory.Path());
    // A directory in the file's place makes the open fail: still true, and tried again later.
    ASSERT_EQ(::mkdir(directory.File("CarLogicLog.txt").c_str(), 0755), 0);
    EXPECT_TRUE(Prove("debugLog(lost)"));
    ASSERT_EQ(::rmdir(directory.File("CarLogicLog.txt").c_str()), 0);

    directory.Write("CarLogicLog.txt", "earlier\r\n");
    Win32::SetTickSource([] { return std::uint64_t{1234}; });
    EXPECT_TRUE(Prove("plus(1, 1, X), debugLog(f(X))"));
    Win32::SetTickSource([] { return std::uint64_t{123456789}; });
    EXPECT_TRUE(Prove("debugLog('2 つ目')"));
    Win32::SetTickSource({});
    EXPECT_EQ(directory.Read("CarLogicLog.txt"), "earlier\r\n[00001234] f(2.0)\r\n[123456789] 2 つ目\r\n");

    // The file stays open for the process, so the term holding itself twice is logged here.
    rules = "eq(A, A).";
    Load("eq(X, g(X, X)), debugLog(X)");
    ASSERT_TRUE(Solve());
    std::string log = directory.Read("CarLogicLog.txt");
    EXPECT_NE(log.find("] g(g(g("), std::string::npos);
    EXPECT_LT(log.size(), std::size_t{1} << 20);
}

TEST(DebugLogFile, AppendsWhereverTheFileEndsAndCreatesItWhenMissing)
{
    TempDirectory directory;
    CDebugLogFile log(directory.File("log.txt"));
    log.Append("one\r\n");
    directory.Write("log.txt", directory.Read("log.txt") + "outside\r\n");
    log.Append("two\r\n");
    EXPECT_EQ(directory.Read("log.txt"), "one\r\noutside\r\ntwo\r\n");
    CDebugLogFile nowhere(directory.File("missing/log.txt"));
    nowhere.Append("dropped\r\n"); // swallowed
}

} // namespace
