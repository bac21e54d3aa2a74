/*
 * Tests the event activators that pick a car near the bike to play a roadside scene (truck, bus,
 * taxi), and the list that runs one scene at a time. WorldWithBike is a fake world holding a real
 * bike; CarAt builds bare cars for the up lane, and CountingActivator accepts any car and ends
 * after a set number of checks, so the list's timing can be tested alone. A scene goes through
 * TryActivate to choose a car, Start to take it over, Check on each step until it returns false,
 * then End to hand the car back. SceneTest builds full taxis, buses and trucks from rule text so
 * these steps can be seen on real vehicles.
 */
#include "Engine/Sequences/EventActivator.h"

#include "Engine/FakeWorld.h"
#include "Engine/Vehicles/Bike.h"
#include "Engine/Vehicles/Bus.h"
#include "Engine/Vehicles/Taxi.h"
#include "Engine/Vehicles/Truck.h"
#include "GameData/BikeData.h"
#include "GameData/GameDataException.h"
#include "GameData/ScenarioData.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using Engine::CBus;
using Engine::CTaxi;

namespace {

class WorldWithBike : public EngineTest::FakeWorld {
public:
    WorldWithBike() : bike(nullptr, GameData::CBikeData{}) {}
    Engine::CBike* GetBike() override { return &bike; }
    Engine::CBike bike;
};

// Every car is placed at x -5, the same x the tests give the bike.
CSharedPtr<Engine::CCar> CarAt(int kind, double y, double speed)
{
    CSharedPtr<Engine::CCar> car(new Engine::CCar(kind));
    car->SetPosition({-5.0, y});
    car->SetSpeed(speed);
    return car;
}

// A scene that accepts any car and lasts a given number of checks.
class CountingActivator : public Engine::CEventActivator {
public:
    CountingActivator(Engine::CVirtualWorld* world, int checks) : CEventActivator(world, "Counting"), checks_(checks)
    {
    }
    void Start() override { ++starts; }
    // The count is decremented before the test, so 3 checks return true, true, then false.
    bool Check(double) override { return --checks_ > 0; }
    int starts = 0;

protected:
    bool Accepts(Engine::CCar&, const Engine::C2DObject&) override { return true; }

private:
    int checks_;
};

TEST(EventActivator, TruckSceneNeedsATruckJustAheadAndBothMoving)
{
    WorldWithBike world;
    world.bike.SetPosition({-5.0, 100.0});
    Engine::CTruckEventActivator truck(&world);
    world.bike.SetSpeed(10.0);
    world.upCars.Add(CarAt(Engine::CCar::KindTruck, 125.0, 40.0));
    // With the truck 25 ahead and moving at 40, only the bike's speed decides: 10 is rejected and
    // 11 accepted.
    EXPECT_FALSE(truck.TryActivate()); // the bike must go faster than 10
    world.bike.SetSpeed(11.0);
    EXPECT_TRUE(truck.TryActivate());

    struct Case {
        int kind;
        double y, speed;
        bool accepted;
    };
    // With the bike at y 100 the truck must be 20 to 30 ahead, both bounds accepted; a truck at
    // speed 10 is rejected, and so is a car of another kind.
    const Case cases[] = {
        {Engine::CCar::KindTruck, 120.0, 40.0, true}, {Engine::CCar::KindTruck, 130.0, 40.0, true},
        {Engine::CCar::KindTruck, 119.9, 40.0, false}, {Engine::CCar::KindTruck, 130.1, 40.0, false},
        {Engine::CCar::KindTruck, 125.0, 10.0, false}, {Engine::CCar::KindNormalCar, 125.0, 40.0, false},
    };
    for (const Case& c : cases) {
        world.upCars.RemoveAll();
        world.upCars.Add(CarAt(c.kind, c.y, c.speed));
        EXPECT_EQ(truck.TryActivate(), c.accepted) << c.y << " " << c.speed;
    }
}

TEST(EventActivator, BusSceneNeedsAStopFiftyToAHundredAhead)
{
    WorldWithBike world;
    world.bike.SetPosition({-5.0, 100.0});
    world.bike.SetSpeed(1.0);
    Engine::CBusEventActivator bus(&world);
    world.upCars.Add(CarAt(Engine::CCar::KindBus, 150.0, 30.0));
    // With no bus stop at all the bus is rejected.
    EXPECT_FALSE(bus.TryActivate());
    CSharedPtr<Engine::CAmbientObject> stop(new Engine::CAmbientObject(nullptr));
    stop->SetPosition({-11.0, 260.0});
    world.busStops.push_back(stop);
    // The stop at 260 is 110 ahead of the bus at 150, too far; moving it to 250 makes it 100
    // ahead, which is accepted.
    EXPECT_FALSE(bus.TryActivate());
    stop->SetPosition({-11.0, 250.0});
    EXPECT_TRUE(bus.TryActivate());
    // The nearest of two buses plays the scene.
    CSharedPtr<Engine::CCar> nearer = CarAt(Engine::CCar::KindBus, 140.0, 30.0);
    // The stop at 220 is 80 ahead of the nearer bus and 70 ahead of the other, so both qualify and
    // distance to the bike decides.
    stop->SetPosition({-11.0, 220.0});
    world.upCars.Add(nearer);
    EXPECT_TRUE(bus.TryActivate());
    EXPECT_EQ(bus.GetCar(), nearer.Get());
}

TEST(EventActivatorList, OneSceneAtATimeWithACoolDown)
{
    WorldWithBike world;
    world.upCars.Add(CarAt(Engine::CCar::KindNormalCar, 150.0, 30.0));
    Engine::CEventActivatorList list;
    auto owned = std::make_unique<CountingActivator>(&world, 3);
    CountingActivator* scene = owned.get();
    list.Add(std::move(owned));

    // Nothing starts while a sequence runs.
    list.Step(5.0, 0.02, true);
    EXPECT_EQ(list.GetActive(), nullptr);
    // The activating step only starts the scene; the three checks fall at 5.02, 5.04 and 5.06.
    list.Step(5.0, 0.02, false);
    ASSERT_EQ(list.GetActive(), scene);
    EXPECT_EQ(scene->starts, 1);
    list.Step(5.02, 0.02, false);
    list.Step(5.04, 0.02, false);
    EXPECT_EQ(list.GetActive(), scene);
    // Time since start is measured from the step that started it: 5.04 - 5.0.
    EXPECT_DOUBLE_EQ(scene->GetTimeSinceStart(), 0.04);
    list.Step(5.06, 0.02, false);
    EXPECT_EQ(list.GetActive(), nullptr);
    // The third check returns false, so the scene ends at 5.06 and that time is kept.
    EXPECT_EQ(scene->GetLastEndTime(), 5.06);
    // Not again within a second of run time.
    list.Step(6.0, 0.02, false);
    EXPECT_EQ(list.GetActive(), nullptr);
    list.Step(6.06, 0.02, false);
    EXPECT_EQ(list.GetActive(), scene);
}

TEST(EventActivatorList, UnknownEventNumberIsADataError)
{
    WorldWithBike world;
    GameData::CScenarioData scenario;
    // At least one of the numbers 1 to 4 is not a known event, so building the list from this
    // scenario throws.
    for (int number : {1, 2, 3, 4}) {
        auto event = std::make_unique<GameData::CEvent>();
        event->EventNumber = number;
        scenario.Events.Add(std::move(event));
    }
    try {
        Engine::CEventActivatorList list(&world, scenario);
        ADD_FAILURE() << "no exception";
    } catch (GameData::CGameDataException* e) {
        // Error code 8, thrown as a pointer and released with Delete.
        EXPECT_EQ(e->Code, 8);
        e->Delete();
    }
}

// Taxi, bus and truck with rules that keep quiet, so that only the scene moves them.
class SceneTest : public ::testing::Test {
protected:
    SceneTest()
    {
        // Rule files holding only a comment line, loaded by name when each car is built.
        tree.AddRules("SceneQuiet.txt", "% nothing\n");
        tree.AddRules("SceneSpecial.txt", "% nothing\n");
        world.bike.SetPosition({-5.0, 100.0});
        // 31 is fast enough for the taxi scene, which rejects 30.
        world.bike.SetSpeed(31.0);
    }

    template <class Car, class Spec>
    CSharedPtr<Car> Make(const std::string& own, double y)
    {
        // The fields every vehicle spec shares come first; each kind's own fields follow in own.
        const std::string common = "18 2 1.5 4 60 20 \"\" \"\" \"\" \"\" ";
        std::unique_ptr<Spec> spec;
        // Trucks are read without the special rule file; taxis and buses get SceneSpecial.txt.
        if constexpr (std::is_same_v<Spec, GameData::CTruckSpec>)
            spec = tree.ReadSpec<Spec>(common + own);
        else
            spec = tree.ReadSpec<Spec>(common + own, "SceneSpecial.txt");
        CSharedPtr<Car> car(new Car(tree.Loader(), nullptr, *spec, "SceneQuiet.txt", &world));
        car->SetPosition({-5.0, y});
        car->SetSpeed(30.0);
        // Only cars in the up lane are candidates for the activators.
        world.upCars.Add(CSharedPtr<Engine::CCar>(car));
        return car;
    }

    // Steps the list until the scene ends or the seconds run out; the seconds it ran.
    double RunFor(Engine::CEventActivatorList& list, double seconds)
    {
        double ran = 0.0;
        while (list.GetActive() && ran < seconds) {
            ran += 0.02;
            list.Step(10.0 + ran, 0.02, false);
        }
        return ran;
    }

    EngineTest::RuleTree tree;
    WorldWithBike world;
};

TEST_F(SceneTest, TaxiSceneNeedsAFastBikeAnEmptyTaxiAheadAndPlacesThePassenger)
{
    CSharedPtr<CTaxi> taxi = Make<CTaxi, GameData::CTaxiSpec>("\"DoorL\" \"DoorR\"", 120.0);
    Engine::CTaxiEventActivator scene(&world);
    world.bike.SetSpeed(30.0);
    EXPECT_FALSE(scene.TryActivate());
    world.bike.SetSpeed(31.0);
    // Ten ahead is too close; 20 ahead is accepted once the taxi is empty.
    taxi->SetPosition({-5.0, 110.0});
    EXPECT_FALSE(scene.TryActivate()); // not more than 10 ahead
    taxi->SetPosition({-5.0, 120.0});
    taxi->TakePassenger(CSharedPtr<Engine::CAmbientObject>(new Engine::CAmbientObject(nullptr)));
    EXPECT_FALSE(scene.TryActivate());
    // An empty pointer removes the passenger, which the scene needs.
    taxi->TakePassenger({});
    ASSERT_TRUE(scene.TryActivate());

    auto* own = taxi->GetLogicProgram();
    // Start creates one object at x -11 and y 270, 150 ahead of the taxi, and swaps the taxi's
    // logic program for its own.
    scene.Start();
    ASSERT_EQ(world.created.size(), 1u);
    EXPECT_EQ(world.created[0].type, 600);
    EXPECT_DOUBLE_EQ(world.created[0].x, -11.0);
    EXPECT_DOUBLE_EQ(world.created[0].y, 270.0);
    EXPECT_DOUBLE_EQ(world.created[0].parameter, 90.0);
    EXPECT_NE(taxi->GetLogicProgram(), own);

    // Door closed and empty: waits; the passenger in and the taxi still: waits; moving off: over.
    EXPECT_TRUE(scene.Check(0.02));
    taxi->TakePassenger(CSharedPtr<Engine::CAmbientObject>(new Engine::CAmbientObject(nullptr)));
    taxi->SetSpeed(0.1);
    // A speed of 0.1 still counts as standing; 0.2 ends the scene.
    EXPECT_TRUE(scene.Check(0.02));
    taxi->SetSpeed(0.2);
    EXPECT_FALSE(scene.Check(0.02));
    scene.End();
    // End gives back the taxi's own program and releases the car.
    EXPECT_EQ(taxi->GetLogicProgram(), own);
    EXPECT_EQ(scene.GetCar(), nullptr);
}

TEST_F(SceneTest, TaxiSceneEndsAfterTwentySecondsEvenWithItsDoorOpen)
{
    CSharedPtr<CTaxi> taxi = Make<CTaxi, GameData::CTaxiSpec>("\"DoorL\" \"DoorR\"", 120.0);
    Engine::CEventActivatorList list;
    list.Add(std::make_unique<Engine::CTaxiEventActivator>(&world));
    list.Step(10.0, 0.02, false);
    ASSERT_NE(list.GetActive(), nullptr);
    // Culled with its door open: nothing steps the door any more.
    taxi->OpenDoor();
    // Removing every car stands in for the taxi being culled, so no step reaches its door again.
    world.upCars.RemoveAll();
    const double ran = RunFor(list, 60.0);
    // Twenty seconds is 1000 steps of 0.02; the tolerance allows for the summed steps.
    EXPECT_NEAR(ran, 20.0, 0.05);
    EXPECT_EQ(list.GetActive(), nullptr);
}

TEST_F(SceneTest, BusSceneStopsWithTheLampOnAndEndsWhenTheBusMovesOff)
{
    CSharedPtr<CBus> bus = Make<CBus, GameData::CBusSpec>("\"\"", 150.0);
    CSharedPtr<Engine::CAmbientObject> stop(new Engine::CAmbientObject(nullptr));
    stop->SetPosition({-11.0, 220.0});
    world.busStops.push_back(stop);
    Engine::CBusEventActivator scene(&world);
    ASSERT_TRUE(scene.TryActivate());
    auto* own = bus->GetLogicProgram();
    scene.Start();
    // Start turns on the stop lamp and puts a passenger on board who gets off.
    EXPECT_TRUE(bus->IsBusStopLampOn());
    EXPECT_TRUE(bus->PassengerWhoGetOffExists({}));
    EXPECT_NE(bus->GetLogicProgram(), own);
    EXPECT_TRUE(scene.Check(0.02));
    bus->TurnOffBusStopLamp();
    bus->SetSpeed(0.0);
    EXPECT_TRUE(scene.Check(0.02));
    // A speed of 0 keeps the scene waiting, while -0.5 counts as moving off and ends it.
    bus->SetSpeed(-0.5);
    EXPECT_FALSE(scene.Check(0.02));
    scene.End();
    EXPECT_EQ(bus->GetLogicProgram(), own);
    EXPECT_EQ(scene.GetCar(), nullptr);
}

TEST_F(SceneTest, EveryUnfinishedSceneEndsAfterTwentySeconds)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<std::unique_ptr<Engine::CEventActivator>()> scene;
    };
    // The stop is shared and is added only in the bus case, after every stop from the last case
    // has been cleared.
    CSharedPtr<Engine::CAmbientObject> stop(new Engine::CAmbientObject(nullptr));
    stop->SetPosition({-11.0, 220.0});
    const Case cases[] = {
        {"taxi", [&] { Make<CTaxi, GameData::CTaxiSpec>("\"DoorL\" \"DoorR\"", 120.0); },
         [&] { return std::make_unique<Engine::CTaxiEventActivator>(&world); }},
        {"bus",
         [&] {
             Make<CBus, GameData::CBusSpec>("\"\"", 150.0);
             world.busStops.push_back(stop);
         },
         [&] { return std::make_unique<Engine::CBusEventActivator>(&world); }},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty lane and no stops, so the earlier case's car cannot be
        // chosen.
        world.upCars.RemoveAll();
        world.busStops.clear();
        c.make();
        Engine::CEventActivatorList list;
        list.Add(c.scene());
        list.Step(10.0, 0.02, false);
        ASSERT_NE(list.GetActive(), nullptr) << c.name;
        EXPECT_NEAR(RunFor(list, 60.0), 20.0, 0.05) << c.name;
    }
}

TEST_F(SceneTest, TruckSceneEndsOnTheStepAfterTheDrop)
{
    // Without models the truck has nothing to drop: the scene is over at its first check.
    CSharedPtr<Engine::CTruck> truck = Make<Engine::CTruck, GameData::CTruckSpec>("2 2 4 \"\" \"\"", 125.0);
    Engine::CEventActivatorList list;
    list.Add(std::make_unique<Engine::CTruckEventActivator>(&world));
    list.Step(10.0, 0.02, false);
    ASSERT_NE(list.GetActive(), nullptr);
    // One step of 0.02 s: the truck scene ends at its first check.
    EXPECT_NEAR(RunFor(list, 60.0), 0.02, 1e-9);
    // Nothing was dropped, and the truck is not left carrying anything.
    EXPECT_FALSE(truck->IsCarrying());
}

} // namespace
