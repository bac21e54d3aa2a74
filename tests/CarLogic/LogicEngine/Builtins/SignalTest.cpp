/*
 * Tests the signal built-ins. They search ahead of the driven object for signals, taxi visitors
 * and bus stops, and they answer a signal's colours, state time, stop line and crosswalk. SetUp
 * puts the car at y 100 and gives the fake signal fixed positions and a state time, so the
 * recorded search ranges and the returned values can be checked exactly. ProveOnSignal binds the
 * goal's first argument to that signal. IsUnbound reports whether an argument is still an unbound
 * variable after a proof.
 */
#include "BuiltinFixture.h"

using namespace BuiltinTest;

namespace {

class SignalBuiltins : public BuiltinFixture {
protected:
    void SetUp() override
    {
        // The expected search ranges below start from y 100. The values 12.0, 15.0 and 2500.0 come
        // from these fields.
        car.y = 100;
        signal.stopLine = 12;
        signal.crosswalk = 15;
        signal.stateTime = 2500;
    }
    // Proves goal with its first argument bound to the signal.
    bool ProveOnSignal(const char* goal)
    {
        Load(goal);
        BindObject(0, 0, Fakes::Borrow(signal));
        return Run();
    }
    bool IsUnbound(int goal, int argument) const
    {
        // A non-null result from FindUnboundVariable means the argument, followed through the
        // bindings, is still a variable.
        return !FindUnboundVariable(Argument(goal, argument), bindings).IsNull();
    }

    Fakes::FakeSignal signal;
};

TEST_F(SignalBuiltins, SignalAheadSearchesTheStretchInFront)
{
    world.objectAhead = Fakes::Borrow(signal);
    // Going up, distance 50 from y 100 searches from 100 to 150. Going down, it searches from 50
    // to 100, as the second recorded call shows.
    ASSERT_TRUE(Prove("signal(Self, 50, S)"));
    EXPECT_EQ(ObjectOf(0, 2), AsBindable(signal));
    car.up = false;
    ASSERT_TRUE(Prove("signal(Self, 50, S)"));
    EXPECT_FALSE(Prove("signal(Self, -10, S)")); // turned over: no search
    EXPECT_FALSE(Prove("signal(Self, L, S)"));
    car.up = true;
    // nearestSignal searches around the car. Distance 10 gives 90 to 110, and -10 is passed
    // through as it is, giving 110 to 90.
    ASSERT_TRUE(Prove("nearestSignal(Self, 10, S)"));
    ASSERT_TRUE(Prove("nearestSignal(Self, -10, S)")); // asked as it is
    EXPECT_EQ(world.CallsOf("FindObjectAhead"),
              (std::vector<std::string>{"FindObjectAhead(100, 100, 150, up)", "FindObjectAhead(100, 50, 100, down)",
                                        "FindObjectAhead(100, 90, 110, up)", "FindObjectAhead(100, 110, 90, up)"}));

    EXPECT_FALSE(Prove("signal(Self, 50, Self)")); // unified: another object
    // With nothing ahead, both kinds of search fail.
    world.objectAhead = CSharedPtr<CarLogic::IAmbientObject>();
    EXPECT_FALSE(Prove("signal(Self, 50, S)"));
    EXPECT_FALSE(Prove("nearestSignal(Self, 50, S)"));
}

TEST_F(SignalBuiltins, TaxiVisitorsAndBusStopsAhead)
{
    Fakes::FakeTaxi taxi;
    taxi.y = 100;
    taxi.up = false;
    Fakes::FakeObject visitor;
    world.taxiVisitor = Fakes::Borrow(visitor);
    // The taxi heads down from y 100, so distance 30 searches from 70 to 100.
    self = &taxi;
    ASSERT_TRUE(Prove("taxiVisitor(Self, 30, V)"));
    EXPECT_EQ(ObjectOf(0, 2), AsBindable(visitor));
    EXPECT_EQ(world.CallsOf("FindTaxiVisitor"), std::vector<std::string>{"FindTaxiVisitor(70, 100, down)"});
    // The log is cleared so the check below shows that a bound output and a negative distance both
    // fail before the world is searched.
    world.calls.clear();
    EXPECT_FALSE(Prove("taxiVisitor(Self, 30, Self)")); // bound output
    EXPECT_FALSE(Prove("taxiVisitor(Self, -1, V)"));
    EXPECT_TRUE(world.CallsOf("FindTaxiVisitor").empty());

    Fakes::FakeBus bus;
    bus.y = 100;
    Fakes::FakeBusStop stop;
    world.busStop = Fakes::Borrow(stop);
    self = &bus;
    EXPECT_FALSE(Prove("taxiVisitor(Self, 30, V)")); // a bus is no taxi
    ASSERT_TRUE(Prove("busStop(Self, 30, S)"));
    EXPECT_EQ(ObjectOf(0, 2), AsBindable(stop));
    // The bus heads up from y 100, so distance 30 searches from 100 to 130.
    EXPECT_EQ(world.CallsOf("FindBusStop"), std::vector<std::string>{"FindBusStop(100, 130, up)"});
    world.busStop = CSharedPtr<CarLogic::IBusStop>();
    EXPECT_FALSE(Prove("busStop(Self, 30, S)"));
    self = &car;
    world.busStop = Fakes::Borrow(stop);
    EXPECT_FALSE(Prove("busStop(Self, 30, S)")); // a car is no bus
}

TEST_F(SignalBuiltins, ColoursOfThePhasesFromBothDirections)
{
    const struct {
        int phase;
        const char* own;
        const char* crossing;
    } phases[] = {{0, "blue", "red"},   {1, "yellow", "red"}, {2, "red", "red"}, {3, "red", "blue"},
                  {4, "red", "yellow"}, {5, "", ""},          {-1, "", ""}};
    for (const auto& p : phases) {
        signal.state = p.phase;
        ASSERT_TRUE(ProveOnSignal("signalState(G, C)"));
        EXPECT_EQ(Value(0, 1), p.own) << p.phase;
        ASSERT_TRUE(ProveOnSignal("signalStateH(G, C)"));
        EXPECT_EQ(Value(0, 1), p.crossing) << p.phase;
        // The three-argument form also binds T to the signal's state time, 2500 from SetUp.
        ASSERT_TRUE(ProveOnSignal("signalState(G, C, T)"));
        EXPECT_EQ(Value(0, 1), p.own) << p.phase;
        EXPECT_EQ(Value(0, 2), "2500.0");
    }
    // Phases 2, 3 and 4 all read red on the own side, so a bound red matches each of them.
    for (int phase : {2, 3, 4}) {
        signal.state = phase;
        EXPECT_TRUE(ProveOnSignal("signalState(G, red)"));
    }
    signal.state = 3;
    EXPECT_TRUE(ProveOnSignal("signalStateH(G, blue)"));
    signal.state = 0;
    EXPECT_FALSE(ProveOnSignal("signalStateH(G, blue)"));
    EXPECT_FALSE(ProveOnSignal("signalState(G, yellow, T)"));
    EXPECT_TRUE(IsUnbound(0, 2)); // T is not looked at after the colour failed
    // A bound time is compared with the state time: 10 fails and 2500 matches.
    EXPECT_FALSE(ProveOnSignal("signalState(G, blue, 10)"));
    EXPECT_TRUE(ProveOnSignal("signalState(G, blue, 2500)"));
    EXPECT_FALSE(Prove("signalState(Self, C)")); // a car is no signal
    // With G unbound there is no signal to read, so the query fails.
    EXPECT_FALSE(Prove("signalState(G, C)"));
}

TEST_F(SignalBuiltins, StopLineAndCrosswalk)
{
    ASSERT_TRUE(ProveOnSignal("signalStopLinePosition(G, Y)"));
    EXPECT_EQ(Value(0, 1), "12.0");
    EXPECT_FALSE(ProveOnSignal("signalStopLinePosition(G, 12)")); // bound output
    // Unlike the stop line, the crosswalk position unifies with a bound argument: 15 matches and
    // 12 fails.
    ASSERT_TRUE(ProveOnSignal("signalCrosswalkPosition(G, Y)"));
    EXPECT_EQ(Value(0, 1), "15.0");
    EXPECT_TRUE(ProveOnSignal("signalCrosswalkPosition(G, 15)")); // unified output
    EXPECT_FALSE(ProveOnSignal("signalCrosswalkPosition(G, 12)"));
    // The car is not a signal, so the crosswalk query fails.
    EXPECT_FALSE(Prove("signalCrosswalkPosition(Self, Y)"));
}

} // namespace
