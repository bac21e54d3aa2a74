// Built-ins run on every decision pass of every car, so the ones that make no new term must
// not touch the heap either, and a number result is held in memory the bindings keep.
#include "BuiltinFixture.h"

#include "CarLogic/LogicEngine/TermTestHelpers.h"

// The sanitizer runtime's, which GCC ships without a header for it; weak, so that a build
// without the sanitizers still links and the test says what is missing.
extern "C" __attribute__((weak)) int
__sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                          void (*free_hook)(const volatile void*));

using namespace BuiltinTest;

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;

void CountAllocation(const volatile void*, std::size_t)
{
    if (counting)
        ++allocations;
}
void IgnoreFree(const volatile void*) {}

class BuiltinAllocations : public BuiltinFixture {
protected:
    // Once per process: the runtime keeps a few hooks and would take the same ones again.
    static void InstallHooks()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                      __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
        ASSERT_TRUE(installed)
            << "the sanitizer runtime's allocation hooks are missing: run the sanitizer build (tools/test)";
    }

    // Heap blocks that running the goals just loaded takes, after a first run has made
    // whatever is made once.
    int AllocationsOfRun()
    {
        const std::size_t loaded = bindings.GetSize();
        Run();
        bindings.Truncate(loaded);
        allocations = 0;
        counting = true;
        bool proved = Run();
        counting = false;
        EXPECT_TRUE(proved);
        return allocations;
    }
};

} // namespace

TEST_F(BuiltinAllocations, GoalsThatMakeNoTermTakeNoHeap)
{
    InstallHooks();
    const char* goals[] = {
        "myHigherJudgement(X)",
        "myHigherJudgement(overtake(Side))",
        "myMoveJudgement(keep)",
        "memorizedTerm(k, X)",
        "less(1, 2)",
        "not(less(2, 1))",
        "memorizedTerm(keptUnderAKeyLongerThanAShortString, X)",
    };
    for (const char* goal : goals) {
        Load(goal);
        Context().higherJudgement = TermTest::Compound("overtake", {TermTest::Atom("right")});
        Context().moveJudgement = TermTest::Atom("keep");
        Context().memorized["k"] = TermTest::Num(1);
        Context().memorized["keptUnderAKeyLongerThanAShortString"] = TermTest::Num(2);
        EXPECT_EQ(AllocationsOfRun(), 0) << goal;
    }
}

TEST_F(BuiltinAllocations, NumberResultsReuseTheBindingsMemory)
{
    InstallHooks();
    struct CCase {
        const char* goals;
        int goal; // whose argument holds the result
        int argument;
        const char* value;
    };
    const CCase cases[] = {
        {"plus(1, 2, X)", 0, 2, "3.0"},
        {"minus(1, 2, X)", 0, 2, "-1.0"},
        {"multiply(2, 3, X), plus(X, X, Y)", 1, 2, "12.0"},
        {"min(4, 3, X)", 0, 2, "3.0"},
        {"absoluteValue(-2, X)", 0, 1, "2.0"},
        {"limitedSignedValue(-5, 2, X)", 0, 2, "-2.0"},
    };
    for (const CCase& c : cases) {
        Load(c.goals);
        EXPECT_EQ(AllocationsOfRun(), 0) << c.goals;
        EXPECT_EQ(Value(c.goal, c.argument), c.value) << c.goals;
    }
}

TEST_F(BuiltinAllocations, ANumberHeldElsewhereKeepsItsValue)
{
    Load("plus(1, 2, X)");
    ASSERT_TRUE(Run());
    CSharedPtr<ITerm> kept = FollowBinding(Argument(0, 2).Get(), bindings);
    bindings.Clear();
    Load("plus(5, 5, X), plus(X, 1, Y)");
    ASSERT_TRUE(Run());
    EXPECT_EQ(kept->ToString(bindings).Std(), "3.0");
    EXPECT_EQ(Value(1, 2), "11.0");
}

TEST_F(BuiltinAllocations, BacktrackingHandsOutOnlyNumbersNothingHolds)
{
    // The first q/1 binds Y and fails after it: its number is free again, X's is not.
    rules = "p(X, Y) :- plus(1, 1, X), q(Y), plus(X, Y, Z), less(Z, 100).\n"
            "q(Y) :- plus(2, 2, Y), less(5, Y).\n"
            "q(Y) :- plus(3, 3, Y).\n";
    for (int pass = 0; pass < 3; ++pass) {
        Load("p(X, Y)");
        ASSERT_TRUE(Solve()) << pass;
        EXPECT_EQ(Printed(0), "p(2.0, 6.0)") << pass;
    }
}

TEST_F(BuiltinAllocations, ObjectResultsReuseTheContextsBinders)
{
    InstallHooks();
    world.BuildTwoLaneRoad();
    car.x = -2;
    car.y = 100;
    Fakes::FakeCar ahead, beside, bike;
    Fakes::FakeSignal light;
    world.lanes[1]->found = Fakes::Borrow(ahead);
    car.neighbour = Fakes::Borrow(beside);
    world.playerBike = Fakes::Borrow(bike);
    world.objectAhead = Fakes::Borrow(light);
    world.recording = false;
    car.recording = false;
    world.lanes[1]->recording = false;
    struct CResult {
        int goal;
        int argument;
        const IBindable* object;
    };
    struct CCase {
        const char* goals;
        std::vector<CResult> results;
    };
    const CCase cases[] = {
        {"ambientObject(CurrentLane, 30, 0, O)", {{0, 3, AsBindable(ahead)}}},
        {"obstacle(Self, right, 20, 5, O)", {{0, 4, AsBindable(beside)}}},
        {"lane(Self, left, L)", {{0, 2, world.lanes[0].Get()}}},
        {"playerBike(B)", {{0, 0, AsBindable(bike)}}},
        {"signal(Self, 50, S)", {{0, 2, AsBindable(light)}}},
        // Several found objects held at once each keep a binder of their own.
        {"ambientObject(CurrentLane, 30, 0, O), obstacle(Self, right, 20, 5, P), playerBike(B)",
         {{0, 3, AsBindable(ahead)}, {1, 4, AsBindable(beside)}, {2, 0, AsBindable(bike)}}},
    };
    for (const CCase& c : cases) {
        Load(c.goals);
        EXPECT_EQ(AllocationsOfRun(), 0) << c.goals;
        for (const CResult& result : c.results)
            EXPECT_EQ(ObjectOf(result.goal, result.argument), result.object) << c.goals << " goal " << result.goal;
    }
}

TEST_F(BuiltinAllocations, ABinderHeldElsewhereKeepsItsObject)
{
    Fakes::FakeCar first, second, third;
    Load("obstacle(Self, right, 20, 5, O)");
    const std::size_t loaded = bindings.GetSize();
    car.neighbour = Fakes::Borrow(first);
    ASSERT_TRUE(Run());
    CSharedPtr<ITerm> kept = FollowBinding(Argument(0, 4).Get(), bindings);
    bindings.Truncate(loaded);

    car.neighbour = Fakes::Borrow(second);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ObjectOf(0, 4), AsBindable(second));
    EXPECT_EQ(AsObjectBinder(kept.Get())->GetObject().Get(), AsBindable(first));

    // Once nothing holds them, binders are handed out again, for whatever object is found.
    kept = CSharedPtr<ITerm>();
    bindings.Truncate(loaded);
    car.neighbour = Fakes::Borrow(third);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ObjectOf(0, 4), AsBindable(third));
}
