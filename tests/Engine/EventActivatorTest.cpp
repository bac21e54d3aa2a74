/*
 * Checks the scene activators against a fake world whose cars, bus stops and bike are set by hand.
 * The truck and bus scenes decide from positions and speeds whether TryActivate succeeds. The
 * activator list runs its scene only while no sequence is playing, and not again until a cool-down
 * has passed. A scenario with events numbered 1 to 4 must make the list's constructor throw a
 * game-data error. WorldWithBike gives the activators a real bike, and CarAt places each car at x
 * -5 with a chosen y and speed.
 */
#include "Engine/EventActivator.h"

#include "Engine/Bike.h"
#include "FakeWorld.h"
#include "GameData/BikeData.h"
#include "GameData/GameDataException.h"
#include "GameData/ScenarioData.h"

#include <gtest/gtest.h>

namespace {

// FakeWorld answers GetBike with a null pointer unless told otherwise; this world answers with its
// own bike, built with a null first argument and default bike data.
class WorldWithBike : public EngineTest::FakeWorld {
public:
    WorldWithBike() : bike(nullptr, GameData::CBikeData{}) {}
    Engine::CBike* GetBike() override { return &bike; }
    Engine::CBike bike;
};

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
    // With checks set to 3, the checks at 5.02 and 5.04 return true and the one at 5.06 returns
    // false, which ends the scene in the list test.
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
    // The activator is built before the bike's speed is set; each TryActivate judges the world as
    // it is at that call, so changing the speed between calls changes the answer.
    Engine::CTruckEventActivator truck(&world);
    world.bike.SetSpeed(10.0);
    world.upCars.Add(CarAt(Engine::CCar::KindTruck, 125.0, 40.0));
    EXPECT_FALSE(truck.TryActivate()); // the bike must go faster than 10
    world.bike.SetSpeed(11.0);
    EXPECT_TRUE(truck.TryActivate());

    struct Case {
        int kind;
        double y, speed;
        bool accepted;
    };
    // With the bike at y 100, a truck 20 to 30 ahead (y 120 to 130, both ends included) at speed
    // 40 is accepted; 119.9 and 130.1 fall outside, a truck at speed 10 is refused, and so is a
    // normal car at a good spot.
    const Case cases[] = {
        {Engine::CCar::KindTruck, 120.0, 40.0, true}, {Engine::CCar::KindTruck, 130.0, 40.0, true},
        {Engine::CCar::KindTruck, 119.9, 40.0, false}, {Engine::CCar::KindTruck, 130.1, 40.0, false},
        {Engine::CCar::KindTruck, 125.0, 10.0, false}, {Engine::CCar::KindNormalCar, 125.0, 40.0, false},
    };
    for (const Case& c : cases) {
        // Clearing the lane first leaves each case's car as the only candidate.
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
    // A bus 50 ahead of the bike is not enough while the world has no bus stop.
    EXPECT_FALSE(bus.TryActivate());
    CSharedPtr<Engine::CAmbientObject> stop(new Engine::CAmbientObject(nullptr));
    stop->SetPosition({-11.0, 260.0});
    world.busStops.push_back(stop);
    // The stop at 260 is 110 ahead of the bus at 150 and is refused; at 250 it is 100 ahead and is
    // accepted.
    EXPECT_FALSE(bus.TryActivate());
    stop->SetPosition({-11.0, 250.0});
    EXPECT_TRUE(bus.TryActivate());
    // The nearest of two buses plays the scene.
    CSharedPtr<Engine::CCar> nearer = CarAt(Engine::CCar::KindBus, 140.0, 30.0);
    // At 220 the stop is 70 ahead of the bus at 150 and 80 ahead of the bus at 140, so both
    // qualify and the one at 140, closer to the bike at 100, must be chosen.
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
    // The raw pointer is taken before ownership moves into the list, so the test can compare it
    // with GetActive and read its start count.
    CountingActivator* scene = owned.get();
    list.Add(std::move(owned));

    // Nothing starts while a sequence runs.
    list.Step(5.0, 0.02, true);
    EXPECT_EQ(list.GetActive(), nullptr);
    // The same time with the sequence flag false lets the scene start, and Start runs once.
    list.Step(5.0, 0.02, false);
    ASSERT_EQ(list.GetActive(), scene);
    EXPECT_EQ(scene->starts, 1);
    list.Step(5.02, 0.02, false);
    list.Step(5.04, 0.02, false);
    EXPECT_EQ(list.GetActive(), scene);
    EXPECT_DOUBLE_EQ(scene->GetTimeSinceStart(), 0.04);
    list.Step(5.06, 0.02, false);
    EXPECT_EQ(list.GetActive(), nullptr);
    // The end time is exactly the time passed to the step whose Check returned false.
    EXPECT_EQ(scene->GetLastEndTime(), 5.06);
    // Not again within a second of run time.
    list.Step(6.0, 0.02, false);
    EXPECT_EQ(list.GetActive(), nullptr);
    // At 6.06, one second after the end at 5.06, the scene may start again; at 6.0 it could not.
    list.Step(6.06, 0.02, false);
    EXPECT_EQ(list.GetActive(), scene);
}

TEST(EventActivatorList, UnknownEventNumberIsADataError)
{
    WorldWithBike world;
    GameData::CScenarioData scenario;
    for (int number : {1, 2, 3, 4}) {
        auto event = std::make_unique<GameData::CEvent>();
        event->EventNumber = number;
        scenario.Events.Add(std::move(event));
    }
    try {
        // Building the list from these four events must throw a CGameDataException with code 8
        // instead of returning.
        Engine::CEventActivatorList list(&world, scenario);
        ADD_FAILURE() << "no exception";
    } catch (GameData::CGameDataException* e) {
        EXPECT_EQ(e->Code, 8);
        // The exception arrives as a heap pointer and is released through its Delete method.
        e->Delete();
    }
}

} // namespace
