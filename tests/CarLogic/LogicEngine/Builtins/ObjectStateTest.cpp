/*
 * Tests built-ins that read the state of an object: casts to the kind of object each predicate
 * needs, answers read from the fakes, the bus passenger query, winker times, door states given as
 * atoms, and the player's bike. ProveOn loads a goal and binds its first argument, and its second
 * when given, to fake objects before running. This lets each case put an object of the wrong kind
 * in place and expect failure. Fields on the fixture's car, world and self are changed between
 * proofs to flip the answers.
 */
#include "BuiltinFixture.h"

using namespace BuiltinTest;

namespace {

class ObjectStateBuiltins : public BuiltinFixture {
protected:
    // Proves goal with its first argument bound to object, and the second to second if given.
    bool ProveOn(const char* goal, CSharedPtr<IBindable> object, CSharedPtr<IBindable> second = {})
    {
        Load(goal);
        // An empty pointer leaves that argument as the variable written in the goal text, which is
        // how the unbound cases are built.
        if (object)
            BindObject(0, 0, object);
        if (second)
            BindObject(0, 1, second);
        return Run();
    }
};

TEST_F(ObjectStateBuiltins, CastsThatFail)
{
    Fakes::FakeSignal signal;
    Fakes::FakeBusStop stop;
    Fakes::FakeBus bus;
    Fakes::FakeTaxi taxi;
    Fakes::FakeWalker walker;
    Fakes::FakeLane lane(-2, 3, true);
    // The state flags are set true, so each failure in the table comes from the kind of object and
    // not from a false state.
    taxi.empty = true;
    bus.lampOn = true;
    const struct {
        const char* goal;
        CSharedPtr<IBindable> object;
    } cases[] = {
        {"isAmbientCar(O)", Fakes::Borrow(signal)},
        {"isAmbientCar(O)", Fakes::Borrow(stop)},
        {"isAmbientCar(O)", Fakes::Borrow(walker)},
        {"needToTapAsh(O)", Fakes::Borrow(walker)},
        {"runningInUpLane(O)", Fakes::Borrow(lane)},
        {"emptyTaxi(O)", Fakes::Borrow(bus)},
        {"busStopLampOn(O)", Fakes::Borrow(taxi)},
        {"doorState(O, closed)", Fakes::Borrow(car)},
        {"passengerWhoGetOnExist(O)", Fakes::Borrow(bus)},
        {"winker(O, left, T)", Fakes::Borrow(walker)},
        {"isAmbientCar(O)", {}}, // unbound
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ProveOn(c.goal, c.object)) << c.goal;
    // A number or a compound in the object position fails instead of being taken as an object.
    EXPECT_FALSE(Prove("emptyTaxi(3)"));
    EXPECT_FALSE(Prove("isAmbientCar(f(Self))"));
}

TEST_F(ObjectStateBuiltins, AnswersOfTheObject)
{
    EXPECT_TRUE(Prove("isAmbientCar(Self)"));
    car.specialState = 2; // the player's bike
    EXPECT_FALSE(Prove("isAmbientCar(Self)"));
    EXPECT_FALSE(Prove("needToTapAsh(Self)"));
    car.needToTapAsh = true;
    EXPECT_TRUE(Prove("needToTapAsh(Self)"));
    // The fixture car answers true for the up lane until up is cleared.
    EXPECT_TRUE(Prove("runningInUpLane(Self)"));
    car.up = false;
    EXPECT_FALSE(Prove("runningInUpLane(Self)"));

    Fakes::FakeTaxi taxi;
    // A default fake taxi proves empty, and clearing the flag makes the same query fail.
    EXPECT_TRUE(ProveOn("emptyTaxi(T)", Fakes::Borrow(taxi)));
    taxi.empty = false;
    EXPECT_FALSE(ProveOn("emptyTaxi(T)", Fakes::Borrow(taxi)));

    Fakes::FakeBus bus;
    EXPECT_FALSE(ProveOn("busStopLampOn(B)", Fakes::Borrow(bus)));
    bus.lampOn = true;
    EXPECT_TRUE(ProveOn("busStopLampOn(B)", Fakes::Borrow(bus)));

    Fakes::FakeBusStop stop;
    EXPECT_FALSE(ProveOn("passengerWhoGetOnExist(S)", Fakes::Borrow(stop)));
    stop.passengerWaiting = true;
    EXPECT_TRUE(ProveOn("passengerWhoGetOnExist(S)", Fakes::Borrow(stop)));
}

TEST_F(ObjectStateBuiltins, PassengersGettingOffAskTheBusAboutTheStop)
{
    Fakes::FakeBus bus;
    Fakes::FakeBusStop stop;
    bus.passengerGetsOff = true;
    // With both arguments bound, the built-in asks the bus about the given stop. The fake records
    // that stop as lastBusStop.
    EXPECT_TRUE(ProveOn("passengerWhoGetOffExist(B, S)", Fakes::Borrow(bus), Fakes::Borrow(stop)));
    EXPECT_EQ(bus.lastBusStop, &stop);
    bus.passengerGetsOff = false;
    EXPECT_FALSE(ProveOn("passengerWhoGetOffExist(B, S)", Fakes::Borrow(bus), Fakes::Borrow(stop)));

    // The log is cleared so the final check sees only the cases below. An unbound stop, or a bus
    // in the stop position, must fail before the bus is asked anything.
    bus.calls.clear();
    bus.passengerGetsOff = true;
    EXPECT_FALSE(ProveOn("passengerWhoGetOffExist(B, S)", Fakes::Borrow(bus))); // stop unbound
    EXPECT_FALSE(ProveOn("passengerWhoGetOffExist(B, S)", Fakes::Borrow(bus), Fakes::Borrow(bus)));
    EXPECT_TRUE(bus.CallsOf("PassengerWhoGetOffExists").empty());
}

TEST_F(ObjectStateBuiltins, WinkerTimesOnTheCarsOwnSides)
{
    // The recorded calls show that left reads GetWinkerTime(0) and right reads GetWinkerTime(1).
    car.winkerTime[0] = 1500;
    car.winkerTime[1] = 0;
    car.up = false; // no exchange by direction
    ASSERT_TRUE(Prove("winker(Self, left, T)"));
    EXPECT_EQ(Value(0, 2), "1500.0");
    ASSERT_TRUE(Prove("winker(Self, right, T)"));
    EXPECT_EQ(Value(0, 2), "0.0");
    EXPECT_EQ(car.CallsOf("GetWinkerTime"), (std::vector<std::string>{"GetWinkerTime(0)", "GetWinkerTime(1)"}));
    // An unknown side atom fails, and so do a bound time and an unbound side.
    EXPECT_FALSE(Prove("winker(Self, up, T)"));
    EXPECT_FALSE(Prove("winker(Self, right, 0)")); // bound output, even when equal
    EXPECT_FALSE(Prove("winker(Self, S, T)"));
}

TEST_F(ObjectStateBuiltins, DoorStatesAsAtoms)
{
    Fakes::FakeTaxi taxi;
    const struct {
        int state;
        const char* atom;
    } doors[] = {{0, "opened"}, {1, "closed"}, {2, "opening"}, {3, ""}, {-1, ""}};
    for (const auto& door : doors) {
        taxi.doorState = door.state;
        Load("doorState(T, S)");
        BindObject(0, 0, Fakes::Borrow(taxi));
        ASSERT_TRUE(Run());
        EXPECT_EQ(Value(0, 1), door.atom);
    }
    taxi.doorState = 2;
    // With a bound state atom the built-in compares instead of binding: state 2 matches opening
    // only.
    EXPECT_FALSE(ProveOn("doorState(T, opened)", Fakes::Borrow(taxi)));
    EXPECT_TRUE(ProveOn("doorState(T, opening)", Fakes::Borrow(taxi)));
}

TEST_F(ObjectStateBuiltins, PlayerBikeGivesOrTestsTheBike)
{
    // With no player bike set in the world, playerBike fails.
    EXPECT_FALSE(Prove("playerBike(B)"));
    Fakes::FakeCar bike;
    bike.specialState = 2;
    world.playerBike = Fakes::Borrow(bike);
    ASSERT_TRUE(Prove("playerBike(B)"));
    EXPECT_EQ(ObjectOf(0, 0), AsBindable(bike));
    // A bound argument is tested against the world's bike. The fixture car is not that bike, the
    // bike proves once it is self, and an atom never proves.
    EXPECT_FALSE(Prove("playerBike(Self)"));
    self = &bike;
    EXPECT_TRUE(Prove("playerBike(Self)"));
    EXPECT_FALSE(Prove("playerBike(bike)"));
}

} // namespace
