// Built-ins run on every decision pass of every car, so the ones that make no new term must
// not touch the heap either.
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
    ASSERT_TRUE(__sanitizer_install_malloc_and_free_hooks &&
                __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) == 1)
        << "the sanitizer runtime's allocation hooks are missing: run the sanitizer build (tools/test)";
    const char* goals[] = {
        "myHigherJudgement(X)",
        "myHigherJudgement(overtake(Side))",
        "myMoveJudgement(keep)",
        "memorizedTerm(k, X)",
        "less(1, 2)",
        "not(less(2, 1))",
    };
    for (const char* goal : goals) {
        Load(goal);
        Context().higherJudgement = TermTest::Compound("overtake", {TermTest::Atom("right")});
        Context().moveJudgement = TermTest::Atom("keep");
        Context().memorized["k"] = TermTest::Num(1);
        EXPECT_EQ(AllocationsOfRun(), 0) << goal;
    }
}
