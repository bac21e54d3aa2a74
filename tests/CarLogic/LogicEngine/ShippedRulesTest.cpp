// The game's own rule files: each parses, and decision passes in a scripted world give the
// behaviour the traffic needs (following, signals, lane changes, taxis, buses, walkers).
#include "CarLogic/Fakes/FakeWorld.h"
#include "DataTreeProgram.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/CarLogicFileTable.h"
#include "GameData/DataLoader.h"
#include "Storage/StorageImplNoPack.h"
#include "TermTestHelpers.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

using namespace CarLogic::LogicEngine;

namespace {

// Rule files that the world names in its code rather than in the data.
const char* const FixedRuleFiles[] = {"WalkerLogic_RunOut.txt", "BikeLogic_Goal.txt", "CarLogic_Direction.txt",
                                      "CarLogic01.txt", "CarLogic02.txt", "CarLogic03.txt"};

// Fixture for running the shipped rule files against a fake world: each test places fake objects,
// loads a rule file through the real data loader, runs decision passes and checks the action calls
// the file made. The fixture's car starts in the inner lane at x = -2, y = 100, doing the 40 km/h
// limit.
class ShippedRules : public ::testing::Test {
protected:
    ShippedRules()
    {
        world.BuildTwoLaneRoad();
        world.speedLimit = 40;
        Place(car, -2, 100, 40);
    }
    // Puts back the storage that was in use before; `previous` was swapped out when the members
    // were initialised, so every load in a test reads from the source tree's data folder.
    ~ShippedRules() override { Storage::ReplaceStorage(std::move(previous)); }

    // An up-lane object at (x, y) moving up at speed km/h.
    template <class T>
    static void Place(T& object, float x, float y, float speed)
    {
        // Only the position and the forward speed are set; any other field of the object keeps
        // what it had, so a reused object carries earlier settings into the next case.
        object.x = x;
        object.y = y;
        object.velocityY = speed;
    }

    // One decision pass of the rule file for the object; the actions it took, in call order.
    template <class T>
    std::vector<std::string> Pass(const char* ruleFile, T& self)
    {
        // A fresh program is built for every call, so nothing the rule file memorised in an
        // earlier pass survives; tests that need state across passes load once and call Think
        // repeatedly instead.
        std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &self, ruleFile, loader);
        return Think(*program, self);
    }

    template <class T>
    static std::vector<std::string> Think(CLogicProgram& program, T& self)
    {
        // Cleared first so the recorded calls are those of this pass only.
        self.calls.clear();
        program.Think();
        std::vector<std::string> actions;
        for (const std::string& call : self.calls) {
            // Keeps only calls that act on the object, matched by prefix (rfind at position 0),
            // and drops the queries the rules make; the order of the recorded calls is preserved.
            for (const char* action : {"Steer(", "Accelerate(", "SetWinker(", "OpenDoor(", "CloseDoor(", "TapAsh(",
                                       "TurnOffBusStopLamp("})
                if (call.rfind(action, 0) == 0)
                    actions.push_back(call);
        }
        return actions;
    }

    // The amount of the one Accelerate call of a pass.
    static float Acceleration(const std::vector<std::string>& actions)
    {
        // The first Accelerate call wins; 11 is the length of "Accelerate(", so strtof reads the
        // number that follows it.
        for (const std::string& action : actions)
            if (action.rfind("Accelerate(", 0) == 0)
                return std::strtof(action.c_str() + 11, nullptr);
        // A non-fatal failure, so the test goes on with an acceleration of 0.
        ADD_FAILURE() << "no Accelerate call";
        return 0;
    }

    static bool Has(const std::vector<std::string>& actions, const std::string& prefix)
    {
        for (const std::string& action : actions)
            if (action.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    // Declared before the loader, world and car, so the storage is already replaced when they are
    // constructed.
    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(SourceDirectory() + "/data/"));
    GameData::CDataLoader loader;
    Fakes::FakeWorld world;
    Fakes::FakeCar car;
};

// Collects every rule file the game can reach, from the table, the ambient car specs, the fixed
// names and a walk of the folder, and runs one pass of each; the set removes duplicates among
// these sources.
TEST_F(ShippedRules, EveryRuleFileOfTheDataParsesAndThinks)
{
    std::set<std::string> names(std::begin(FixedRuleFiles), std::end(FixedRuleFiles));
    auto table = loader.LoadCarLogicFileTable();
    for (const auto& [number, name] : table->FileNames)
        names.insert(name);
    auto specs = loader.LoadAmbientCarSpec();
    for (const auto& bus : specs->Buses)
        names.insert(bus->LogicFile);
    for (const auto& taxi : specs->Taxis)
        names.insert(taxi->LogicFile);
    for (const auto& walker : specs->Walkers)
        names.insert(walker->LogicFile);
    // Every other rule file of the folder too, the shared ones included.
    std::string folder = SourceDirectory() + "/data/GameData/CarLogic/";
    // The walk is recursive, and the name kept is the path relative to the folder, so files in
    // subfolders are loaded by their subfolder path.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string relative = entry.path().string().substr(folder.size());
        if (entry.path().extension() == ".txt" && relative != "Table.txt")
            names.insert(relative);
    }
    // Guards against a data folder that was not found, in which case the loop below would pass
    // trivially.
    ASSERT_GE(names.size(), 10u);
    // A single taxi is used as the thinking object for every file, whatever kind of object the
    // file is written for.
    Fakes::FakeTaxi taxi;
    Place(taxi, -2, 100, 30);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Only CException pointers are caught here; the message is copied into a fixed buffer,
        // reported as a non-fatal failure, and the exception is then released with Delete.
        try {
            std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &taxi, name.c_str(), loader);
            program->Think();
        } catch (CException* error) {
            char message[512];
            error->GetErrorMessage(message, sizeof message);
            ADD_FAILURE() << message;
            error->Delete();
        }
    }
}

TEST_F(ShippedRules, TheTableNamesTheThreeDriversTheTrafficDrawsFrom)
{
    auto table = loader.LoadCarLogicFileTable();
    // GetFileName must succeed for each of the numbers 0, 1 and 2.
    for (int number : {0, 1, 2})
        EXPECT_NO_THROW(table->GetFileName(number)) << number;
}

TEST_F(ShippedRules, DriversFollowTheCarAheadAndKeepTheirLane)
{
    Fakes::FakeCar ahead;
    struct Case {
        const char* what;
        // For example, aheadY 114 against the car's 100 puts the standing car 14 m ahead, centre
        // to centre.
        float aheadY, aheadSpeed; // no car ahead when aheadY is 0
        float x;
        bool brakes;
    } cases[] = {
        {"an empty road lets it speed up", 0, 0, -2, false},
        {"a car standing 10 m ahead makes it brake", 114, 0, -2, true},
        {"a car ahead going as fast leaves it alone", 140, 40, -2, false},
        {"a car much slower close ahead makes it brake", 112, 20, -2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(ahead, -2, c.aheadY, c.aheadSpeed);
        // The world outlives the cases, so the lane's search result is reset before each one and
        // set only when the case has a car ahead.
        world.lanes[1]->found = CSharedPtr<CarLogic::IAmbientObject>();
        if (c.aheadY)
            world.lanes[1]->found = Fakes::Borrow(ahead);
        Place(car, c.x, 100, 40);
        // Cleared so no case is affected by an object beside the car.
        car.neighbour = CSharedPtr<CarLogic::IAmbientObject>(); // nothing beside
        std::vector<std::string> actions = Pass("CarLogic02.txt", car);
        if (c.brakes)
            EXPECT_LT(Acceleration(actions), 0);
        else
            EXPECT_GE(Acceleration(actions), 0);
        // At x = -2 the car sits in the middle of the inner lane, so no pass should steer.
        EXPECT_FALSE(Has(actions, "Steer(")) << "centred in its lane";
    }
}

TEST_F(ShippedRules, DriversStopForRedSignalsAndForYellowWhenThereIsRoom)
{
    Fakes::FakeSignal light;
    // The signal is what the world reports ahead; each case changes only its state and stop line.
    world.objectAhead = Fakes::Borrow(light);
    struct Case {
        const char* what;
        int state; // 0 blue, 1 yellow, 2 red, 3 and 4 the crossing street's phases
        float stopLine;
        bool brakes;
    } cases[] = {
        {"red 30 m ahead", 2, 130, true},
        {"the crossing street's green", 3, 130, true},
        {"blue", 0, 130, false},
        {"yellow with room to stop", 1, 130, true},
        {"yellow too close to stop", 1, 108, false},
        {"red behind it", 2, 90, false},
        {"red with its nose over the line", 2, 100.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        light.state = c.state;
        light.stopLine = c.stopLine;
        Place(car, -5, 100, 40);
        float acceleration = Acceleration(Pass("CarLogic02.txt", car));
        if (c.brakes)
            EXPECT_LT(acceleration, 0);
        else
            EXPECT_GE(acceleration, 0);
    }
}

TEST_F(ShippedRules, DriversSteerBackToTheMiddleOfTheirLane)
{
    // At -5.8 the car is 0.8 m left of the lane's middle and must steer to side 1; at -4.2 it is
    // 0.8 m right and must steer to side 0.
    Place(car, -5.8f, 100, 40); // the curb lane is 3 m wide round -5
    EXPECT_TRUE(Has(Pass("CarLogic01.txt", car), "Steer(1, "));
    Place(car, -4.2f, 100, 40);
    EXPECT_TRUE(Has(Pass("CarLogic01.txt", car), "Steer(0, "));
    // With the car and both lanes turned to run down, the same offset of -4.2 now calls for side
    // 1.
    car.up = false; // the driver's left and right turn round with the direction
    world.lanes[0]->up = false;
    world.lanes[1]->up = false;
    EXPECT_TRUE(Has(Pass("CarLogic03.txt", car), "Steer(1, ")) << "a driver who does not keep left";
}

TEST_F(ShippedRules, DriversSignalBeforeTheyOvertakeAndCruiseByTemperament)
{
    Fakes::FakeCar parked;
    // The parked car is found in the curb lane 18 m ahead of the car's y of 100.
    Place(parked, -5, 118, 0);
    world.lanes[0]->found = Fakes::Borrow(parked);
    Place(car, -5, 100, 30);
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &car, "CarLogic02.txt", loader);
    // The same program is used for both passes, so any state it keeps from the first pass carries
    // into the second, where only the indicator time has changed.
    std::vector<std::string> first = Think(*program, car);
    EXPECT_TRUE(Has(first, "SetWinker(1, on)"));
    EXPECT_FALSE(Has(first, "Steer(1, ")) << "the indicator blinks first";
    // The indicator is reported as having been on for 1000 ms.
    car.winkerTime[1] = 1000;
    EXPECT_TRUE(Has(Think(*program, car), "Steer(1, "));
    car.neighbour = Fakes::Borrow(parked); // someone beside: no lane change
    // Reloaded with an object beside the car, so the first pass starts again from scratch.
    std::unique_ptr<CLogicProgram> blocked = LogicTest::LoadProgram(&world, &car, "CarLogic02.txt", loader);
    EXPECT_FALSE(Has(Think(*blocked, car), "SetWinker(1, on)"));

    // On an empty road at 45 km/h under a limit of 40, the calm driver slows down and the
    // driver in a hurry speeds up; only the driver who keeps left heads for the left lane.
    world.lanes[0]->found = CSharedPtr<CarLogic::IAmbientObject>();
    // Both searches are cleared for the speed check on an empty road.
    car.neighbour = CSharedPtr<CarLogic::IAmbientObject>();
    Place(car, -2, 100, 45);
    std::vector<std::string> calm = Pass("CarLogic01.txt", car);
    std::vector<std::string> hasty = Pass("CarLogic03.txt", car);
    EXPECT_LT(Acceleration(calm), 0);
    EXPECT_GT(Acceleration(hasty), 0);
    EXPECT_TRUE(Has(calm, "SetWinker(0, on)"));
    EXPECT_FALSE(Has(hasty, "SetWinker(0, on)"));
}

TEST_F(ShippedRules, AtTheGoalTheBikesSideSlowsDownAndLeavesTheCurbLane)
{
    // In the curb lane at 40 km/h the file indicates to side 1 and brakes; at x = -2 and 20 km/h
    // it must indicate to neither side.
    Place(car, -5, 100, 40);
    std::vector<std::string> actions = Pass("CarLogic_Direction.txt", car);
    EXPECT_TRUE(Has(actions, "SetWinker(1, on)"));
    EXPECT_LT(Acceleration(actions), 0);
    Place(car, -2, 100, 20);
    std::vector<std::string> outside = Pass("CarLogic_Direction.txt", car);
    EXPECT_FALSE(Has(outside, "SetWinker(0, on)") || Has(outside, "SetWinker(1, on)")) << "already out of it";
}

TEST_F(ShippedRules, SmokersTapTheirAsh)
{
    // The flag is the only input changed between the two passes.
    car.needToTapAsh = true;
    EXPECT_TRUE(Has(Pass("CarLogic03.txt", car), "TapAsh()"));
    car.needToTapAsh = false;
    EXPECT_FALSE(Has(Pass("CarLogic03.txt", car), "TapAsh()"));
}

TEST_F(ShippedRules, ATaxiPullsUpBesideItsPassengerAndOpensTheDoor)
{
    Fakes::FakeTaxi taxi;
    Fakes::FakeObject passenger;
    // The passenger stands 2 m beyond the curb lane's middle, at y = 125.
    Place(passenger, -7, 125, 0);
    world.taxiVisitor = Fakes::Borrow(passenger);

    Place(taxi, -2, 60, 30); // in the inner lane: over to the curb lane first
    EXPECT_TRUE(Has(Pass("TaxiLogic.txt", taxi), "SetWinker(0, on)"));

    Place(taxi, -5, 120, 20); // in the curb lane, 5 m short: brake, indicate and edge to the kerb
    std::vector<std::string> approaching = Pass("TaxiLogic.txt", taxi);
    EXPECT_LT(Acceleration(approaching), 0);
    EXPECT_TRUE(Has(approaching, "SetWinker(0, on)"));
    EXPECT_TRUE(Has(approaching, "Steer(0, "));
    EXPECT_FALSE(Has(approaching, "OpenDoor()"));

    // At x = -5.9, y = 125 and standing still, the taxi is level with the passenger.
    Place(taxi, -5.9f, 125, 0); // standing beside the passenger
    std::vector<std::string> beside = Pass("TaxiLogic.txt", taxi);
    EXPECT_TRUE(Has(beside, "OpenDoor()"));
    EXPECT_LE(Acceleration(beside), 0);

    // Both passes below share one program, and only doorState changes between them, from 0 to 1.
    taxi.empty = false; // the passenger is in: close the door, then move off indicating right
    taxi.doorState = 0;
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &taxi, "TaxiLogic.txt", loader);
    std::vector<std::string> boarded = Think(*program, taxi);
    EXPECT_TRUE(Has(boarded, "CloseDoor()"));
    EXPECT_LE(Acceleration(boarded), 0);
    taxi.doorState = 1;
    std::vector<std::string> leaving = Think(*program, taxi);
    EXPECT_TRUE(Has(leaving, "SetWinker(1, on)"));
    EXPECT_GT(Acceleration(leaving), 0);
}

TEST_F(ShippedRules, ABusStopsAtTheStopLetsPassengersOffAndMovesOn)
{
    Fakes::FakeBus bus;
    Fakes::FakeBusStop stop;
    Place(stop, -7, 140, 0);
    // The stop is reported to the bus, and the lamp and passengerGetsOff flags are set as if a
    // passenger has asked to get off.
    world.busStop = Fakes::Borrow(stop);
    bus.lampOn = true;
    bus.passengerGetsOff = true;
    // One program serves the whole stop, so what it remembers between passes decides each step.
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &bus, "BusLogic.txt", loader);

    // With the stop at 140, the expected resting point is 140 - 2 - 1.5 = 136.5.
    Place(bus, -5, 130, 15); // the bus is 4 m long in the fake: its centre stops at 136.5
    EXPECT_LT(Acceleration(Think(*program, bus)), 0);
    Place(bus, -5.9f, 136.5f, 0);
    EXPECT_TRUE(Has(Think(*program, bus), "OpenDoor()"));
    bus.doorState = 2; // opening: passengers still getting off
    std::vector<std::string> waiting = Think(*program, bus);
    EXPECT_FALSE(Has(waiting, "CloseDoor()"));
    EXPECT_LE(Acceleration(waiting), 0);
    // The door has finished opening and nobody is left to get off, so the next pass should close
    // the door and switch off the lamp.
    bus.doorState = 0;
    bus.passengerGetsOff = false;
    std::vector<std::string> done = Think(*program, bus);
    EXPECT_TRUE(Has(done, "CloseDoor()"));
    EXPECT_TRUE(Has(done, "TurnOffBusStopLamp()"));
    bus.doorState = 1;
    std::vector<std::string> leaving = Think(*program, bus);
    EXPECT_TRUE(Has(leaving, "SetWinker(1, on)"));
    EXPECT_GT(Acceleration(leaving), 0) << "each stop is served once";

    // A bus that nobody asked to stop drives past.
    Fakes::FakeBus through;
    // A new bus with the lamp and the passenger flag left at their defaults must keep accelerating
    // near the same stop.
    Place(through, -5, 130, 15);
    EXPECT_GT(Acceleration(Pass("BusLogic.txt", through)), 0);
}

TEST_F(ShippedRules, WalkersWalkTheSidewalkAndCrossOnTheirGreen)
{
    Fakes::FakeWalker walker;
    // At x = -8 the walker is outside both lanes; its pace must come out between 0.4 and 0.6.
    Place(walker, -8, 100, 0); // on the left sidewalk, no lane under it
    float pace = Acceleration(Pass("WalkerLogic.txt", walker));
    EXPECT_GE(pace, 0.4f);
    EXPECT_LE(pace, 0.6f);

    Fakes::FakeSignal light;
    light.crosswalk = 101;
    world.objectAhead = Fakes::Borrow(light);
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &walker, "WalkerLogic.txt", loader);
    // The walker's memory is primed so the rules treat it as wanting to cross, without earlier
    // passes having set this.
    program->GetContext()->memorized["wantsToCross"] = TermTest::Atom("yes");
    light.state = 0; // the cars' green: wait at the kerb
    std::vector<std::string> waiting = Think(*program, walker);
    EXPECT_EQ(Acceleration(waiting), 0);
    EXPECT_FALSE(Has(waiting, "Steer("));
    // The walkers' phase has run for 2500 ms.
    light.state = 3; // the walkers' green, just turned
    light.stateTime = 2500;
    std::vector<std::string> crossing = Think(*program, walker);
    EXPECT_TRUE(Has(crossing, "Steer(1, "));
    EXPECT_EQ(Acceleration(crossing), 0);
    // At x = 7 the walker is past both lanes; 200 ms later in the same phase it must stop steering
    // and walk on.
    walker.x = 7; // across: walk on, and never back
    light.stateTime = 2700;
    std::vector<std::string> across = Think(*program, walker);
    EXPECT_FALSE(Has(across, "Steer("));
    EXPECT_GT(Acceleration(across), 0);
}

TEST_F(ShippedRules, ARunningOutWalkerDashesAcrossWhenTheBikeComes)
{
    Fakes::FakeWalker walker;
    Fakes::FakeCar bike;
    // specialState 2 is set on the bike here, and on the bike in the goal test below.
    bike.specialState = 2;
    world.playerBike = Fakes::Borrow(bike);
    Place(walker, -8, 100, 0);
    // The bike starts 80 m behind the walker at 50 km/h; at y = 75 it is 25 m behind, and the
    // walker sets off.
    Place(bike, -5, 20, 50);
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &walker, "WalkerLogic_RunOut.txt", loader);
    EXPECT_FALSE(Has(Think(*program, walker), "Steer("));
    bike.y = 75;
    std::vector<std::string> running = Think(*program, walker);
    EXPECT_TRUE(Has(running, "Steer(1, "));
    EXPECT_EQ(Acceleration(running), 0);
    // Moving the bike back again must not stop the run, so the program keeps the decision from the
    // earlier pass.
    bike.y = 20; // once set off it runs on
    EXPECT_TRUE(Has(Think(*program, walker), "Steer(1, "));
}

TEST_F(ShippedRules, TheBikePullsInAtTheKerbAfterTheGoal)
{
    Fakes::FakeCar bike;
    bike.specialState = 2;
    // At y = 700 the bike is placed in the inner lane.
    Place(bike, -2, 700, 40); // inner lane: over to the curb lane
    EXPECT_TRUE(Has(Pass("BikeLogic_Goal.txt", bike), "SetWinker(0, on)"));
    Place(bike, -5, 700, 40); // curb lane: in to the kerb, slowing down
    std::vector<std::string> inLane = Pass("BikeLogic_Goal.txt", bike);
    EXPECT_TRUE(Has(inLane, "Steer(0, "));
    EXPECT_LT(Acceleration(inLane), 0);
    // At x = -5.9, y = 720 and 3 km/h the bike is at the kerb, where the file must brake without
    // steering.
    Place(bike, -5.9f, 720, 3); // at the kerb: stop
    std::vector<std::string> atKerb = Pass("BikeLogic_Goal.txt", bike);
    EXPECT_FALSE(Has(atKerb, "Steer("));
    EXPECT_LT(Acceleration(atKerb), 0);
}

// Moves an up-lane object as the world would after a pass: the answered acceleration is added
// to its speed, the steering turns its heading, and it runs for the 0.22 s until the next pass.
template <class T>
void Move(T& self, float maxSpeed)
{
    // Each Accelerate amount is added to the speed and clamped to between 0 and maxSpeed after
    // each call.
    float speed = self.velocityY;
    for (const std::string& call : self.CallsOf("Accelerate"))
        speed = std::clamp(speed + std::strtof(call.c_str() + 11, nullptr), 0.0f, maxSpeed);
    float lateral = 0;
    // The amount starts 9 characters in, after "Steer(" plus the side digit, a comma and a space,
    // and character 6 is the side digit; side 1 moves towards +x. Only the last Steer call counts,
    // because lateral is overwritten each time. For example, at 40 km/h an amount of 4 gives ratio
    // 4 / 8 = 0.5 and 20 km/h sideways. The ratio is capped at 1, and at speed 0 the object does
    // not move sideways.
    for (const std::string& call : self.CallsOf("Steer")) {
        float amount = std::strtof(call.c_str() + 9, nullptr);
        float ratio = speed > 0 ? std::min(amount / (speed * 0.2f), 1.0f) : 0;
        lateral = (call[6] == '1' ? 1 : -1) * ratio * speed;
    }
    self.velocityY = speed;
    // km/h is turned into m/s and run for 0.22 s: 20 km/h sideways moves x by about 1.22 m, and 40
    // km/h forward moves y by about 2.44 m.
    self.x += lateral / 3.6f * 0.22f;
    self.y += speed / 3.6f * 0.22f;
    // An indicator that is on gains 220 ms each pass, and one that is off is reset to 0.
    for (int side : {0, 1})
        self.winkerTime[side] = self.winkerOn[side] ? self.winkerTime[side] + 220 : 0;
}

float DriveUntilStill(CLogicProgram& program, Fakes::FakeCar& car, float maxSpeed)
{
    // Runs at most 400 passes, about 88 s of driving. The first 11 passes always run, so a car
    // that is slow at the start is not taken as having stopped.
    for (int pass = 0; pass < 400; ++pass) {
        car.calls.clear();
        program.Think();
        Move(car, maxSpeed);
        if (pass > 10 && car.velocityY == 0)
            break;
    }
    return car.velocityY;
}

TEST_F(ShippedRules, ACarComesToRestBeforeARedLightAndBehindAStandingCar)
{
    // maxAcceleration is the only setting changed on the car, and it holds for all three drivers.
    car.maxAcceleration = 1.6f; // 8 km/h per second over a 0.2 s interval
    for (const char* driver : {"CarLogic01.txt", "CarLogic02.txt", "CarLogic03.txt"}) {
        SCOPED_TRACE(driver);
        Fakes::FakeSignal light;
        light.state = 2;
        light.stopLine = 200;
        world.objectAhead = Fakes::Borrow(light);
        Place(car, -5, 100, 50);
        std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &car, driver, loader);
        // Each of the three drivers starts in the curb lane at 50 km/h, with the red light 100 m
        // ahead, and must come to a full stop.
        EXPECT_EQ(DriveUntilStill(*program, car, 60), 0);
        // The front is 2 m ahead of the centre, so it must stop between 6 m short of the line and
        // 0.5 m over it.
        float nose = car.y + 2;
        EXPECT_LE(nose, 200.5f);
        EXPECT_GE(nose, 194);

        // The signal is removed so the second run sees only the standing car.
        world.objectAhead = CSharedPtr<CarLogic::IAmbientObject>();
        Fakes::FakeCar standing;
        Place(standing, -5, 200, 0);
        world.lanes[0]->found = Fakes::Borrow(standing);
        // The standing car is also reported beside the car, so the driver cannot change lanes and
        // has to stop behind it.
        car.neighbour = Fakes::Borrow(standing); // no room to overtake
        Place(car, -5, 100, 50);
        std::unique_ptr<CLogicProgram> following = LogicTest::LoadProgram(&world, &car, driver, loader);
        EXPECT_EQ(DriveUntilStill(*following, car, 60), 0);
        // Two half-lengths of 2 m are taken off the distance between the centres to give the gap
        // between bumpers, which must be 2 to 10 m.
        float gap = 200 - car.y - 4;
        EXPECT_GE(gap, 2);
        EXPECT_LE(gap, 10);
        // Both searches are cleared so the next driver starts on an empty road.
        world.lanes[0]->found = CSharedPtr<CarLogic::IAmbientObject>();
        car.neighbour = CSharedPtr<CarLogic::IAmbientObject>();
    }
}

TEST_F(ShippedRules, ACarOvertakesAParkedCarAndGoesBackToTheLeftLane)
{
    // The world's searches, by position: the parked car is seen in its lane ahead and, by the
    // car's side probe, beside it.
    car.maxAcceleration = 1.6f;
    Fakes::FakeCar parked;
    Place(parked, -5, 150, 0);
    Place(car, -5, 60, 40);
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &car, "CarLogic02.txt", loader);
    float leftLaneAt = 0, slowest = 40;
    for (int pass = 0; pass < 200 && car.y < 260; ++pass) {
        // Within 1.5 m sideways the two cars count as sharing a lane; the parked car is reported
        // ahead only when it is within 72 m in front.
        bool sameLane = std::fabs(car.x - parked.x) < 1.5f;
        bool ahead = parked.y > car.y && parked.y - car.y < 72;
        world.lanes[0]->found = CSharedPtr<CarLogic::IAmbientObject>();
        if (sameLane && ahead)
            world.lanes[0]->found = Fakes::Borrow(parked);
        car.neighbour = CSharedPtr<CarLogic::IAmbientObject>();
        // Once the car has left the lane, the parked car is reported as beside it while the two
        // are within 45 m of each other along the road.
        if (!sameLane && std::fabs(parked.y - car.y) < 45)
            car.neighbour = Fakes::Borrow(parked);
        Think(*program, car);
        Move(car, 60);
        float speed = car.velocityY;
        // A contact box of 1.7 m sideways by 4 m along the road stops the test at once.
        ASSERT_FALSE(std::fabs(car.x - parked.x) < 1.7f && std::fabs(car.y - parked.y) < 4) << "ran into it";
        slowest = std::min(slowest, speed);
        // Records the car's x on the first pass after it has passed the parked car's y; a value
        // above -3.5 means it passed in the inner lane.
        if (car.y > parked.y && leftLaneAt == 0)
            leftLaneAt = car.x;
    }
    EXPECT_GT(car.y, 250) << "it got past";
    EXPECT_GT(leftLaneAt, -3.5f) << "it passed in the right lane";
    EXPECT_GT(slowest, 3) << "it never stood";
    EXPECT_NEAR(car.x, -5, 0.5f) << "and went back to the left lane";
}

TEST_F(ShippedRules, ATaxiDrivesToThePassengerStopsBesideHimAndOpens)
{
    Fakes::FakeTaxi taxi;
    taxi.maxAcceleration = 1.6f;
    Fakes::FakeObject passenger;
    Place(passenger, -7, 200, 0);
    world.taxiVisitor = Fakes::Borrow(passenger);
    Place(taxi, -2, 60, 40); // in the inner lane
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &taxi, "TaxiLogic.txt", loader);
    int pass = 0;
    // Think runs before Move, so the pass that opens the door is checked where the taxi stood when
    // it decided.
    for (; pass < 300; ++pass) {
        Think(*program, taxi);
        if (!taxi.CallsOf("OpenDoor").empty())
            break;
        Move(taxi, 60);
    }
    ASSERT_LT(pass, 300) << "the door opened";
    EXPECT_LT(taxi.velocityY, 0.5f) << "at a standstill";
    EXPECT_NEAR(taxi.y, 200, 3) << "beside the passenger";
    // The curb lane's middle is at -5, so the taxi must stop between -6.5 and -5.
    EXPECT_LT(taxi.x, -5) << "in the curb lane, towards the kerb";
    EXPECT_GT(taxi.x, -6.5f) << "and still in it";
}

TEST_F(ShippedRules, ABusServesItsStopOnceFromArrivalToDeparture)
{
    Fakes::FakeBus bus;
    bus.maxAcceleration = 0.8f; // 4 km/h per second
    bus.lampOn = true;
    bus.passengerGetsOff = true;
    Fakes::FakeBusStop stop;
    Place(stop, -7, 200, 0);
    world.busStop = Fakes::Borrow(stop);
    Place(bus, -5, 120, 30);
    // The door is run by hand here: state 2 while it moves, 0 when open, 1 when closed.
    std::unique_ptr<CLogicProgram> program = LogicTest::LoadProgram(&world, &bus, "BusLogic.txt", loader);
    // The door as the bus runs it: 1.5 s opening, the passengers' 5 s, open; 1.5 s closing.
    int doorPasses = 0, opened = 0, closed = 0;
    float stoppedAt = 0;
    for (int pass = 0; pass < 300; ++pass) {
        Think(*program, bus);
        if (!bus.CallsOf("OpenDoor").empty()) {
            ++opened;
            EXPECT_LT(bus.velocityY, 0.5f) << "opens only standing";
            stoppedAt = bus.y;
            bus.doorState = 2;
            // 30 passes of 0.22 s is 6.6 s, about the 1.5 s of opening plus the 5 s for the
            // passengers. The counter is first decremented in this same pass.
            doorPasses = 30;
        }
        if (!bus.CallsOf("CloseDoor").empty()) {
            ++closed;
            EXPECT_FALSE(bus.passengerGetsOff) << "closes once they are off";
            bus.doorState = 2;
            // A negative counter times the closing: 7 passes, about 1.54 s, then the door counts
            // as closed.
            doorPasses = -7;
        }
        if (doorPasses > 0 && --doorPasses == 0) {
            bus.doorState = 0;
            bus.passengerGetsOff = false;
        }
        if (doorPasses < 0 && ++doorPasses == 0)
            bus.doorState = 1;
        // Every state but 1 means the door is not shut, and the bus must then be close to
        // standing.
        if (bus.doorState != 1) {
            EXPECT_LT(bus.velocityY, 0.5f) << "no driving with the door open";
        }
        Move(bus, 45);
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(bus.lampOn);
    // Front short of the stop: 200 minus half the 4 m length minus 1.5 m is 196.5, give or take 2
    // m.
    EXPECT_NEAR(stoppedAt, 200 - 2 - 1.5f, 2) << "its front short of the stop";
    EXPECT_GT(bus.y, 220) << "and away again";
}

} // namespace
