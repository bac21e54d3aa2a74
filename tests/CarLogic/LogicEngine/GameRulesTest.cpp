// Rule files of a data tree, proved with the game's own built-ins and tracer.
#include "CarLogic/Fakes/FakeWorld.h"
#include "DataTreeProgram.h"
#include "GameData/DataLoader.h"
#include "GameData/GameDataException.h"
#include "Storage/StorageImplNoPack.h"
#include "TermTestHelpers.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

using namespace CarLogic::LogicEngine;
using namespace TermTest;

namespace {

// Points the process-wide storage at a fresh data tree for the life of the object.
class ScopedRuleTree {
public:
    // Members are built in declaration order, so dir_ exists before this initializer calls
    // dir_.Path(). The previous storage is kept so the destructor can put it back.
    ScopedRuleTree()
        : previous_(Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(dir_.Path() + "/data/")))
    {
    }
    ~ScopedRuleTree() { Storage::ReplaceStorage(std::move(previous_)); }

    // Files go under data/GameData/CarLogic/, so the rule file GameMissing.txt is looked up as
    // GameData/CarLogic/GameMissing.txt.
    void Put(const std::string& name, const std::string& text) const { dir_.Write("data/GameData/CarLogic/" + name, text); }

private:
    TempDirectory dir_;
    std::unique_ptr<Storage::CStorage> previous_;
};

class GameRulesTest : public ::testing::Test {
protected:
    // Each test starts on the fake two-lane road with the car at x -2, y 100, which the lane rules
    // below treat as being on a lane.
    GameRulesTest()
    {
        world.BuildTwoLaneRoad();
        car.x = -2;
        car.y = 100;
    }

    // tree is declared first, so it is built before the loader and the fakes and torn down after
    // them.
    ScopedRuleTree tree;
    GameData::CDataLoader loader;
    Fakes::FakeWorld world;
    Fakes::FakeCar car;
};

// Calls are grouped by operation in the order Steer, Accelerate, SetWinker, TapAsh, not in the
// order they were made.
std::vector<std::string> Actions(const Fakes::CallLog& log)
{
    std::vector<std::string> actions;
    for (const char* operation : {"Steer", "Accelerate", "SetWinker", "TapAsh"}) {
        for (const std::string& call : log.CallsOf(operation))
            actions.push_back(call);
    }
    return actions;
}

} // namespace

TEST_F(GameRulesTest, LoadReadsRuleFilesAndIncludesFromTheDataTree)
{
    tree.Put("Common/Lane.txt", "keep(CurrentLane) :- lane(Self, current, L).\n");
    tree.Put("GameLoadCar.txt", "include('Common/Lane.txt').\n"
                                "higherJudgement(cruise) :- keep(CurrentLane).\n"
                                "actionWheel(right, W) :- myHigherJudgement(cruise), limitedWheelByPerformance(0.5, 1, W).\n"
                                "actionAcceleration(A) :- plus(0.5, 0.3, A), not(less(A, 0)).\n"
                                "actionWinker(left, on) :- myHigherJudgement(stop).\n"
                                "actionSpecific(tapAsh) :- needToTapAsh(Self).\n");
    // The include supplies keep/1, so cruise holds. The wheel value 0.5 is limited to 0.3 by
    // maxMove, and acceleration is 0.5 + 0.3 = 0.8. The winker rule needs stop, so it gives no
    // call.
    car.maxMove = 0.3f;
    car.needToTapAsh = true;
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &car, "GameLoadCar.txt", loader);
    program->Think();
    EXPECT_EQ(Actions(car), (std::vector<std::string>{"Steer(1, 0.3)", "Accelerate(0.8)", "TapAsh()"}));
}

TEST_F(GameRulesTest, MissingRuleFilesReportTheDataError)
{
    // The loader throws a heap-allocated exception pointer, which the handler frees with Delete.
    try {
        LogicTest::LoadProgram(&world, &car, "GameMissing.txt", loader);
        FAIL() << "a missing rule file must throw";
    } catch (GameData::CGameDataException* error) {
        EXPECT_EQ(error->FileName, "GameData/CarLogic/GameMissing.txt");
        error->Delete();
    }
}

TEST_F(GameRulesTest, ResolutionEdgeCasesWithTheGameBuiltins)
{
    struct Case {
        const char* rules;
        const char* query; // q with one answer X
        const char* answer; // null: the query fails
    } cases[] = {
        {"a(1). a(2). q(X) :- a(X), less(1.5, X).", "q", "2.0"},
        {"less(A, B). q(x) :- less(2, 1).", "q", nullptr}, // the clause named less/2 is never tried
        {"r(N, M) :- plus(N, 1, M). q(B) :- r(1, A), r(2, B).", "q", nullptr}, // no renaming per use
        {"q(X) :- plus(1, 2, X), plus(1, 2, 3).", "q", nullptr}, // a bound output fails
        {"q(X) :- absoluteValue(-3, 3), plus(1, 1, X).", "q", "2.0"}, // a unified output compares
        {"p(X) :- p(X). q(X) :- p(X).", "q", nullptr}, // endless, stopped by the depth limit
        {"q(L) :- lane(Self, left, L), not(sameDirection(Self, L)).", "q", nullptr},
        {"q(yes) :- not(lane(Self, left, L)).", "q", nullptr},
        {"q(yes) :- lane(Self, right, L), not(sameDirection(Self, L)).", "q", "yes"},
        // Negation proves on the same table: Self stays the outer object.
        {"me(Self). q(yes) :- not(not(me(Self))).", "q", "yes"},
    };
    // Each case gets a fresh factory and a numbered file name, so no parsed rule set is reused
    // between cases.
    int file = 0;
    for (const Case& c : cases) {
        Fakes::FakeDataSourceFactory factory;
        std::string name = "GameEdge" + std::to_string(++file) + ".txt";
        factory.files[name] = c.rules;
        CLogicProgram program(&world, &car, factory, CString(name));
        CBindingTable bindings;
        Term x = Var();
        // q(X) is proved on the program's own rule set and context, so lane, Self and the
        // built-ins see the fake world and car.
        bool solved = Solve(Compound(c.query, {x}), *program.GetRuleSet(), program.GetContext(), bindings);
        EXPECT_EQ(solved, c.answer != nullptr) << c.rules;
        if (solved && c.answer) {
            EXPECT_EQ(Text(x, bindings), c.answer) << c.rules;
        }
    }
}
