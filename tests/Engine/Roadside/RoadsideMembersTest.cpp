/*
 * Tests a set of roadside objects. Among bus stops 510 to 512, only stop 511 ends up with a
 * passenger waiting. A taxi passenger goes on waiting when the world creates no taxi. Scenery
 * registers crosswalks, level crossings and kerbs with a CRoad, and the tests also cover the order
 * of billboards and buildings. A parked car is built through C3DObjectFactory from the loaded car
 * specifications.
 */
#include "Engine/FakeWorld.h"
#include "Engine/ObjectFactory.h"
#include "Engine/Road/Road.h"
#include "Engine/Roadside/SAO_BusStop.h"
#include "Engine/Roadside/SAO_Scenery.h"
#include "Engine/Vehicles/Taxi.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/ScenarioData.h"

#include <gtest/gtest.h>

using EngineTest::Placement;

TEST(BusStopTest, OnlyNumber511HasSomeoneWaiting)
{
    EngineTest::FakeWorld world;
    GameData::CAmbientObjectSpecData spec;
    for (int number : {510, 511, 512}) {
        // The number goes both into the placement and in as its own argument.
        Engine::CSAO_BusStop stop(nullptr, spec, Placement(number, -12.0, 100.0), number, &world);
        for (int i = 0; i < 100; ++i) {
            stop.AdvanceTime();
        }
        EXPECT_EQ(stop.PassengerWhoGetOnExists(), number == 511) << number;
    }
}

TEST(TaxiPassengerTest, KeepsWaitingWhileNoTaxiIsOffered)
{
    EngineTest::FakeWorld world;
    EngineTest::RuleTree tree;
    // A rule file holding only a comment line gives the taxi nothing to do.
    tree.AddRules("PassengerTaxi.txt", "% waits\n");
    auto taxiSpec = tree.ReadSpec<GameData::CTaxiSpec>("18 2 1.5 4 60 20 \"\" \"\" \"\" \"\" \"L\" \"R\"",
                                                       "PassengerTaxi.txt");
    CSharedPtr<Engine::CTaxi> taxi(
        new Engine::CTaxi(tree.Loader(), nullptr, *taxiSpec, "PassengerTaxi.txt", &world));
    taxi->SetPosition({-9.0, 100.0});

    GameData::CAmbientObjectSpecData spec;
    spec.SizeX = 0.5;
    spec.SizeZ = 0.5;
    CSharedPtr<Engine::CAmbientObject> held(
        new Engine::CSAO_TaxiPassenger(nullptr, spec, Placement(600, -14.0, 104.0), &world));
    auto* passenger = static_cast<Engine::CSAO_TaxiPassenger*>(held.Get());
    // world.passenger shares ownership of the passenger, and with world.make null the world
    // creates no object for it.
    world.passenger = held;
    world.make = nullptr;

    // No taxi offered: it keeps waiting.
    for (int i = 0; i < 60; ++i) {
        passenger->AdvanceTime();
    }
    EXPECT_EQ(passenger->GetState(), Engine::CSAO_TaxiPassenger::Waiting);
    EXPECT_TRUE(world.removed.empty());
    EXPECT_TRUE(taxi->IsEmpty());
}

TEST(SceneryTest, CrosswalksCrossingsAndKerbsRegisterWithTheRoad)
{
    EngineTest::FakeWorld world;
    Engine::CRoad road;
    GameData::CAmbientObjectSpecData spec;
    Engine::CSAO_Crosswalk crosswalk(nullptr, spec, Placement(500, 0.0, 250.0), &road);
    // Building the crosswalk alone marks the road at its y of 250.
    EXPECT_TRUE(road.IsAtCrosswalk(250.0));

    GameData::CScenarioData scenario;
    Engine::CSAO_Crossing crossing(nullptr, spec, Placement(504, 0.0, 400.0), scenario, &road, &world);
    // The crossing at 400 marks the road 5 short of itself and adds two walls to the world.
    EXPECT_TRUE(road.IsAtCrossing(395.0));
    ASSERT_EQ(world.added.size(), 2u);
    for (const auto& wall : world.added) {
        EXPECT_FALSE(wall->IsPassThrough());
        // Each wall is solid, lies wholly outside the road's half-width and is 100 wider than the
        // full road.
        EXPECT_GT(std::abs(wall->GetPosition().x) - wall->GetHalfWidth(), road.GetHalfWidth() - 1e-9);
        EXPECT_DOUBLE_EQ(wall->GetWidth(), road.GetHalfWidth() * 2.0 + 100.0);
    }

    Engine::CSAO_Shoulder kerb(nullptr, spec, Placement(900, -3.0, 0.0), road);
    // The kerb's x comes from the road, 0.0005 beyond its negative edge, and not from the
    // placement's -3.0.
    EXPECT_DOUBLE_EQ(kerb.GetWidth(), 0.256);
    EXPECT_NEAR(kerb.GetPosition().x, -(road.GetHalfWidth() + 0.0005), 1e-12);
}

TEST(SceneryTest, BillboardIsDrawnLastAndIsNoObstacleForTheOrder)
{
    GameData::CSAO_Billboard spec;
    Engine::CSAO_Billboard billboard(nullptr, spec, Placement(520, 20.0, 300.0));
    EXPECT_FALSE(billboard.IsOrderedFirst());
    // The building is given the same billboard spec yet is ordered first, so the order follows the
    // class and not the spec.
    Engine::CSAO_Building building(nullptr, spec, Placement(415, 20.0, 300.0));
    EXPECT_TRUE(building.IsOrderedFirst());
}

TEST(ParkedCarTest, PlacementKindAboveFiveMakesACarOfTheSecondOrdinaryList)
{
    ScopedCurrentDirectory current(SourceDirectory());
    EngineTest::FakeWorld world;
    GameData::CDataLoader loader;
    auto carSpec = loader.LoadAmbientCarSpec();
    auto objectSpecs = loader.LoadAmbientObjectSpecDatas();
    Engine::CRoad road;
    Engine::C3DObjectFactory factory(loader, nullptr, *objectSpecs, *carSpec, &road, &world, nullptr);
    GameData::CAmbientObjectSpecData spec;
    auto placement = Placement(590, 14.0, 80.0);
    // Kind 7 is above five, and with ParkedCarSpec 99 the car takes its size from the first entry
    // of NormalCars2.
    placement.ParkedCarKind = 7;
    placement.ParkedCarSpec = 99;
    Engine::CSAO_Car parked(nullptr, spec, placement, factory);
    ASSERT_NE(parked.GetCar(), nullptr);
    const GameData::CNormalCarSpec& expected = *carSpec->NormalCars2.GetAt(0);
    EXPECT_DOUBLE_EQ(parked.GetWidth(), expected.SizeX);
    EXPECT_DOUBLE_EQ(parked.GetLength(), expected.SizeZ);
    EXPECT_DOUBLE_EQ(parked.GetCar()->GetPosition().y, 80.0);
}
