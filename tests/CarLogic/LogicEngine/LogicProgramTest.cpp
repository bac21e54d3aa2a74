/*
 * Tests CLogicProgram end to end with fake objects. Rule files are read through a fake factory,
 * each Think pass asks judgement and action queries, and the answers become calls on the driven
 * object. The fixture builds one resolver over the test built-ins and a recording tracer. Program
 * gives every rule text a file name unique to the test, because parsed rule sets are cached by
 * name for the life of the process. The tests cover answer conversion, the queries each kind of
 * object gets, judgement storage per pass, caching, parse errors, negation and search reuse within
 * a pass.
 */
#include "CarLogic/LogicEngine/LogicProgram.h"
#include "CarLogic/LogicEngine/RuleFileCache.h"
#include "LogicTestKit.h"

#include <gtest/gtest.h>

using namespace LogicTest;

namespace {

// Every test names its own files: the cache lives as long as the process.
class LogicProgramTest : public ::testing::Test {
protected:
    // builtins and tracer are declared before resolver, so both are already built when the
    // resolver takes them.
    LogicProgramTest() : resolver(builtins, tracer) { world.BuildTwoLaneRoad(); }

    std::unique_ptr<CLogicProgram> Program(CarLogic::IDrivableObject& self, const std::string& rules)
    {
        // The test's name plus a running count keeps every file name distinct within the
        // process-wide cache.
        std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                           std::to_string(++files) + ".txt";
        factory.files[name] = rules;
        return std::make_unique<CLogicProgram>(&world, &self, factory, CString(name));
    }

    // Each query writes one begin line to the tracer, so counting those lines counts the queries
    // asked.
    int Banners() const { return static_cast<int>(std::count(tracer.lines.begin(), tracer.lines.end(), "begin")); }

    Fakes::FakeWorld world;
    Fakes::FakeDataSourceFactory factory;
    CTestBuiltins builtins;
    CRecordingTracer tracer;
    CResolver resolver;
    int files = 0;
};

// Keeps the calls that start with an action name, in the order they were made. rfind at position 0
// works as a prefix test.
std::vector<std::string> Actions(const Fakes::CallLog& log)
{
    std::vector<std::string> actions;
    for (const std::string& call : log.calls) {
        for (const char* action : {"Steer(", "Accelerate(", "SetWinker(", "OpenDoor(", "CloseDoor(", "TapAsh(",
                                   "TurnOffBusStopLamp("}) {
            if (call.rfind(action, 0) == 0)
                actions.push_back(call);
        }
    }
    return actions;
}

} // namespace

TEST_F(LogicProgramTest, AnswersBecomeCallsOnTheDrivenObject)
{
    struct Case {
        const char* rules;
        std::vector<std::string> calls;
    } cases[] = {
        {"actionWheel(left, 0.5).", {"Steer(0, 0.5)"}},
        {"actionWheel(middle, 0.5).", {}},
        {"actionWheel(right, '0.25').", {"Steer(1, 0.25)"}},
        {"actionWheel(right, X).", {}},
        {"actionWheel(right, f(1)).", {}},
        {"actionWheel(1, 0.5).", {}},
        {"actionAcceleration(fast).", {"Accelerate(0)"}},
        {"actionAcceleration(-1.5).", {"Accelerate(-1.5)"}},
        {"actionAcceleration('2.5x').", {"Accelerate(2.5)"}},
        {"actionAcceleration('1e39').", {}}, // not finite as a float
        {"actionAcceleration(99999999999999999999999999999999999999999).", {}},
        {"actionAcceleration('nan').", {"Accelerate(0)"}}, // not a decimal: reads as 0
        {"actionWinker(left, on).", {"SetWinker(0, on)"}},
        {"actionWinker(right, off).", {"SetWinker(1, off)"}},
        {"actionWinker(left, blink).", {}},
        {"actionWinker(X, on).", {"SetWinker(0, on)", "SetWinker(1, on)"}},
        {"actionSpecific(tapAsh).", {"TapAsh()"}},
        {"actionSpecific('TapAsh').", {}},
        {"actionSpecific(turnOffBusStopLamp).", {}},
        {"actionDoor(open).", {}}, // a car without a door is never asked
        {"actionWheel(left, 0.1). actionWheel(right, 0.2). actionAcceleration(1) :- less(2, 1).", {"Steer(0, 0.1)"}},
    };
    // A fresh car per case shows only that rule text's calls. An unknown side, an unbound value or
    // a compound gives no call. A non-numeric atom reads as 0, and '2.5x' reads its leading 2.5. A
    // value too large for a float gives nothing. An unbound winker side sets both winkers. When a
    // later rule's body fails, earlier answers still act.
    for (const Case& c : cases) {
        Fakes::FakeCar car;
        Program(car, c.rules)->Think(resolver);
        EXPECT_EQ(Actions(car), c.calls) << c.rules;
    }
}

TEST_F(LogicProgramTest, DoorsAndLampsForTaxisAndBuses)
{
    // A taxi opens its door but ignores the bus-stop lamp, a bus does both, and an unknown door
    // atom gives no call.
    Fakes::FakeTaxi taxi;
    Program(taxi, "actionDoor(open). actionSpecific(turnOffBusStopLamp).")->Think(resolver);
    EXPECT_EQ(Actions(taxi), (std::vector<std::string>{"OpenDoor()"}));
    Fakes::FakeBus bus;
    Program(bus, "actionDoor(close). actionSpecific(turnOffBusStopLamp).")->Think(resolver);
    EXPECT_EQ(Actions(bus), (std::vector<std::string>{"CloseDoor()", "TurnOffBusStopLamp()"}));
    Fakes::FakeBus other;
    Program(other, "actionDoor(ajar).")->Think(resolver);
    EXPECT_TRUE(Actions(other).empty());
}

TEST_F(LogicProgramTest, QueriesAskedDependOnTheKindOfObject)
{
    struct Case {
        const char* kind;
        std::unique_ptr<CarLogic::IDrivableObject> object;
        int queries;
    } cases[] = {
        {"walker", std::make_unique<Fakes::FakeWalker>(), 6},
        {"car", std::make_unique<Fakes::FakeCar>(), 8},
        {"taxi", std::make_unique<Fakes::FakeTaxi>(), 9},
    };
    // A walker is asked 6 queries, a car 8 and a taxi 9. The tracer is cleared before each case so
    // the counts stay separate.
    for (Case& c : cases) {
        tracer.lines.clear();
        Program(*c.object, "actionDoor(open). actionWinker(left, on).")->Think(resolver);
        EXPECT_EQ(Banners(), c.queries) << c.kind;
    }
}

TEST_F(LogicProgramTest, JudgementsLastOnePass)
{
    Fakes::FakeCar car;
    auto program = Program(car, "higherJudgement(stop).\n"
                                "moveJudgement(X) :- higher(X).\n"
                                "speedJudgement(Free).\n"
                                "actionWheel(left, 0.5) :- higher(stop).\n");
    // During the pass, moveJudgement saw the stop judgement and the wheel rule fired. Afterwards
    // the context holds no judgements.
    program->Think(resolver);
    EXPECT_EQ(Actions(car), (std::vector<std::string>{"Steer(0, 0.5)"}));
    const CLogicContext& context = *program->GetContext();
    EXPECT_FALSE(context.higherJudgement);
    EXPECT_FALSE(context.moveJudgement);

    // Mid-pass, the later queries saw the earlier judgements.
    auto peek = Program(car, "higherJudgement(stop). moveJudgement(X) :- higher(X). speedJudgement(Free).");
    CBindingTable bindings;
    CSharedPtr<ITerm> query(new CCompoundTerm("moveJudgement", {CSharedPtr<ITerm>(new CVariable)}));
    // Setting higherJudgement directly and then proving moveJudgement shows that higher(X) reads
    // the stored judgement.
    peek->GetContext()->higherJudgement = CSharedPtr<ITerm>(new CConstant("stop"));
    EXPECT_TRUE(resolver.Solve(query, *peek->GetRuleSet(), peek->GetContext(), bindings));
}

TEST_F(LogicProgramTest, AJudgementHoldingItselfTwiceIsKeptCutShort)
{
    Fakes::FakeCar car;
    // eq(X, g(X, X)) makes X hold itself. The action still has to match g(g(_, _), _), so the
    // stored judgement must keep at least those two levels.
    Program(car, "eq(A, A).\n"
                 "higherJudgement(X) :- eq(X, g(X, X)).\n"
                 "actionAcceleration(1) :- myHigherJudgement(g(g(_, _), _)).\n")
        ->Think();
    EXPECT_EQ(Actions(car), (std::vector<std::string>{"Accelerate(1)"}));
}

TEST_F(LogicProgramTest, JudgementsAreStoredInstantiatedAndNullWhenUnbound)
{
    // A judgement rule that records what it was given leaves its answers in the context.
    struct CCapturingTracer : NullLogicTracer {
        const CLogicContext* context = nullptr;
        std::vector<std::string> seen;
        void Begin(const CLogicContext& c) override
        {
            CBindingTable empty;
            seen.push_back((c.higherJudgement ? c.higherJudgement->ToString(empty).Std() : "null") + "/" +
                           (c.speedJudgement ? c.speedJudgement->ToString(empty).Std() : "null"));
        }
    } capturing;
    CResolver capturingResolver(builtins, capturing);
    Fakes::FakeCar car;
    // plus binds X to 3.0, so the judgement is stored as slow(3.0). Free stays unbound, so the
    // speed judgement is stored as null.
    auto program = Program(car, "higherJudgement(slow(X)) :- plus(1, 2, X). speedJudgement(Free).");
    program->Think(capturingResolver);
    // Before each query: nothing, then higher judgement set, speed judgement never.
    ASSERT_GE(capturing.seen.size(), 4u);
    EXPECT_EQ(capturing.seen[0], "null/null");
    EXPECT_EQ(capturing.seen[1], "slow(3.0)/null");
    EXPECT_EQ(capturing.seen[3], "slow(3.0)/null");
    program->Think(capturingResolver);
    // Both passes record the same number of entries, so the middle index is the first query of the
    // second pass, and it sees no judgements.
    EXPECT_EQ(capturing.seen[capturing.seen.size() / 2], "null/null"); // a new pass starts empty
}

TEST_F(LogicProgramTest, RuleFilesAreParsedOncePerName)
{
    factory.files["Shared.txt"] = "actionAcceleration(1).";
    factory.files["shared.txt"] = "actionAcceleration(2).";
    Fakes::FakeCar a, b, c;
    // Programs with the same name share one rule set and open the file once. A name that differs
    // only in case is a separate entry.
    CLogicProgram first(&world, &a, factory, "Shared.txt");
    CLogicProgram second(&world, &b, factory, "Shared.txt");
    CLogicProgram third(&world, &c, factory, "shared.txt");
    EXPECT_EQ(first.GetRuleSet().Get(), second.GetRuleSet().Get());
    EXPECT_NE(first.GetRuleSet().Get(), third.GetRuleSet().Get());
    EXPECT_EQ(factory.opened, (std::vector<std::string>{"Shared.txt", "shared.txt"}));
}

TEST_F(LogicProgramTest, ParseErrorsPropagateAndCacheNothing)
{
    factory.files["Broken.txt"] = "actionAcceleration(1)";
    Fakes::FakeCar car;
    // The missing final dot fails parsing with code 1 on both attempts. The file is opened twice,
    // which shows a failed parse is not cached.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            CLogicProgram program(&world, &car, factory, "Broken.txt");
            FAIL() << "a parse error must leave the constructor";
        } catch (TextParser::CParseException* error) {
            EXPECT_EQ(error->GetCode(), 1);
            error->Delete();
        }
    }
    EXPECT_EQ(factory.opened.size(), 2u);
    // Once the text is corrected, the same name parses and its action runs.
    factory.files["Broken.txt"] = "actionAcceleration(1).";
    CLogicProgram fixed(&world, &car, factory, "Broken.txt");
    fixed.Think(resolver);
    EXPECT_EQ(Actions(car), (std::vector<std::string>{"Accelerate(1)"}));
}

TEST_F(LogicProgramTest, DrivesAFakeCarThroughARuleFile)
{
    factory.files["EndToEnd_Common.txt"] = "% shared by every car\nside(left).\n";
    // The include supplies side(left). On the lane, cruise holds, giving steer left 0.1,
    // acceleration 0.5 + 0.3 = 0.8, the right winker on and tapAsh. The stop winker rule fails.
    factory.files["EndToEnd_Car.txt"] = "% keeps to its lane\n"
                                        "include('EndToEnd_Common.txt').\n"
                                        "higherJudgement(cruise) :- lane(CurrentLane).\n"
                                        "actionWheel(Side, 0.1) :- higher(cruise), side(Side).\n"
                                        "actionAcceleration(A) :- plus(0.5, 0.3, A).\n"
                                        "actionWinker(right, on) :- higher(cruise).\n"
                                        "actionWinker(left, off) :- higher(stop).\n"
                                        "actionSpecific(tapAsh).\n";
    Fakes::FakeCar car;
    car.x = -2;
    car.y = 100;
    CLogicProgram program(&world, &car, factory, "EndToEnd_Car.txt");
    program.Think(resolver);
    EXPECT_EQ(Actions(car), (std::vector<std::string>{"Steer(0, 0.1)", "Accelerate(0.8)", "SetWinker(1, on)",
                                                      "TapAsh()"}));
    // Off the lanes the judgement fails, and with it everything that hangs on it.
    car.calls.clear();
    // At x 0, lane(CurrentLane) fails, so only the actions that do not need cruise remain.
    car.x = 0;
    program.Think(resolver);
    EXPECT_EQ(Actions(car), (std::vector<std::string>{"Accelerate(0.8)", "TapAsh()"}));
}

TEST_F(LogicProgramTest, ANegatedProofInAPassSeesSelfAndTheLane)
{
    Fakes::FakeCar car;
    // Double negation proves the inner goal but keeps none of its bindings, while Self and
    // CurrentLane come from the outer pass. At -2 the car runs in the lane's direction, while at 0
    // and 2 sameDirection fails, so only acceleration fires.
    auto program = Program(car, "higherJudgement(onLane) :- not(not(sameDirection(Self, CurrentLane))).\n"
                                "actionWheel(left, 0.5) :- not(not(isAmbientCar(Self))), myHigherJudgement(onLane).\n"
                                "actionAcceleration(1) :- not(sameDirection(Self, CurrentLane)).\n");
    struct Case {
        double x;
        std::vector<std::string> actions;
    } cases[] = {
        {-2, {"Steer(0, 0.5)"}}, // on the up lane
        {0, {"Accelerate(1)"}}, // between the lanes: CurrentLane stays unbound inside as well
        {2, {"Accelerate(1)"}}, // on the down lane
    };
    for (const Case& c : cases) {
        car.calls.clear();
        car.x = c.x;
        program->Think();
        EXPECT_EQ(Actions(car), c.actions) << c.x;
    }
}

TEST_F(LogicProgramTest, APassKeepsNoObjectItFound)
{
    // The context keeps its binders for the next pass, but not the objects in them.
    Fakes::FakeCar car;
    // This pointer holds one reference. After the pass and after the car drops its own reference,
    // a count of 1 shows the program kept none.
    CSharedPtr<CarLogic::IAmbientObject> found(new Fakes::FakeCar);
    car.neighbour = found;
    auto program = Program(car, "higherJudgement(O) :- obstacle(Self, current, 20, 5, O).\n"
                                "actionAcceleration(1) :- obstacle(Self, left, 20, 5, O).\n");
    program->Think();
    EXPECT_EQ(Actions(car), (std::vector<std::string>{"Accelerate(1)"}));
    car.neighbour = CSharedPtr<CarLogic::IAmbientObject>();
    EXPECT_EQ(found.GetCount(), 1);
}

TEST_F(LogicProgramTest, ASearchAskedAgainInAPassIsAnsweredAsBefore)
{
    // Nothing moves while a pass runs: each search is asked of the world once a pass, and
    // anew in the next pass.
    Fakes::FakeCar car, first;
    Fakes::FakeWalker second;
    car.x = -2; // on the lane at x -2
    // The car answers the obstacle searches and this lane answers the ambientObject searches, each
    // with the object set here.
    Fakes::FakeLane& lane = *world.lanes[1];
    car.neighbour = Fakes::Borrow(first);
    lane.found = Fakes::Borrow(first);
    auto program = Program(car, "higherJudgement(O) :- obstacle(Self, current, 20, 5, O).\n"
                                "moveJudgement(O) :-\n"
                                "    obstacle(Self, current, 20, 5, O), ambientObject(CurrentLane, 30, 0, P).\n"
                                "speedJudgement(O) :-\n"
                                "    obstacle(Self, left, 20, 5, O), obstacle(Self, current, 20, 6, P).\n"
                                "actionWheel(left, 1) :- ambientObject(CurrentLane, 30, 0, O), isAmbientCar(O).\n"
                                "actionAcceleration(1) :- obstacle(Self, current, 20, 5, O), isAmbientCar(O).\n");
    // Five obstacle goals lead to three car searches, one for each distinct argument set. Two
    // ambientObject goals lead to one lane search. Repeats within the pass reuse the first answer.
    program->Think();
    EXPECT_EQ(car.CallsOf("FindAmbientObject"),
              (std::vector<std::string>{"FindAmbientObject(0, -5, 20)", "FindAmbientObject(1, -5, 20)",
                                        "FindAmbientObject(0, -6, 20)"}));
    EXPECT_EQ(lane.CallsOf("FindAmbientObject"), std::vector<std::string>{"FindAmbientObject(0, 30)"});
    EXPECT_EQ(Actions(car), (std::vector<std::string>{"Steer(0, 1)", "Accelerate(1)"}));

    car.calls.clear();
    lane.calls.clear();
    car.neighbour = Fakes::Borrow(second);
    lane.found = Fakes::Borrow(second);
    // The next pass searches again with the same counts and finds the walker. isAmbientCar fails
    // for it, so no action fires.
    program->Think();
    EXPECT_EQ(car.CallsOf("FindAmbientObject").size(), 3u);
    EXPECT_EQ(lane.CallsOf("FindAmbientObject").size(), 1u);
    EXPECT_TRUE(Actions(car).empty()); // the walker found now is no ambient car
}
