// The factory over the game's own data tree, without a device: objects and cars by number.
#include "Engine/ObjectFactory.h"

#include "Engine/Road/Road.h"
#include "Engine/Roadside/SAO_BusStop.h"
#include "Engine/Roadside/SAO_Policeman.h"
#include "Engine/Roadside/SAO_RailroadCrossing.h"
#include "Engine/Roadside/SAO_Scenery.h"
#include "Engine/Roadside/SAO_Signal.h"
#include "Engine/Roadside/Walker.h"
#include "Engine/Vehicles/Bus.h"
#include "Engine/Vehicles/NormalCar.h"
#include "Engine/Vehicles/Taxi.h"
#include "Engine/Vehicles/Truck.h"
#include "EngineFixture.h"
#include "FakeWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using EngineTest::Placement;

namespace {

class ObjectFactoryTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the current directory is already the data tree
    // when the loader is constructed; the factory gets no device, hence nullptr.
    ObjectFactoryTest() : current(tree.Path())
    {
        objectSpecs = loader.LoadAmbientObjectSpecDatas();
        carSpec = loader.LoadAmbientCarSpec();
        factory = std::make_unique<Engine::C3DObjectFactory>(loader, nullptr, *objectSpecs, *carSpec, &road, &world,
                                                             &sound);
        // The vectors' order here fixes which one each queried kind lands in; the tests' vectors
        // array follows the same order.
        factory->SetQueryVectors({&passengers, &signals, &busStops, &speedTraps, &signalPolicemen, &lanePolicemen});
        // Set before any CreateObject or CreateCar call in the tests.
        factory->SetCurrentScenario(0);
    }

    // Must stay declared before current, which takes its path.
    EngineTest::DataTree tree;
    ScopedCurrentDirectory current;
    GameData::CDataLoader loader;
    std::unique_ptr<GameData::CAmbientObjectSpecDatas> objectSpecs;
    std::unique_ptr<GameData::CAmbientCarSpec> carSpec;
    Engine::CRoad road;
    EngineTest::FakeWorld world;
    GameData::CSoundPlayer sound;
    Engine::CAmbientObjectVector passengers, signals, busStops, speedTraps, signalPolicemen, lanePolicemen;
    // Declared last, so it is destroyed first, before the road, world, sound and vectors it was
    // given.
    std::unique_ptr<Engine::C3DObjectFactory> factory;
};

TEST_F(ObjectFactoryTest, MakesEachRoadsideObjectByNumberAndEntersTheQueriedOnes)
{
    struct Case {
        int number;
        const std::type_info& type;
        Engine::CAmbientObjectVector* entered;
    };
    // Entered names the one vector the object must be added to; nullptr means that all six stay
    // the same size.
    const Case cases[] = {
        {400, typeid(Engine::CAmbientObject), nullptr},
        {415, typeid(Engine::CSAO_Building), nullptr},
        {500, typeid(Engine::CSAO_Crosswalk), nullptr},
        {501, typeid(Engine::CSAO_TrafficLight), &signals},
        {503, typeid(Engine::CSAO_TrafficLight), &signals},
        {504, typeid(Engine::CSAO_Crossing), nullptr},
        {505, typeid(Engine::CSAO_RailroadCrossing), nullptr},
        {506, typeid(Engine::CSAO_CrossingGate), &signals},
        {507, typeid(Engine::CSAO_Train), nullptr},
        {508, typeid(Engine::CSAO_Train), nullptr},
        {510, typeid(Engine::CSAO_BusStop), &busStops},
        {520, typeid(Engine::CSAO_Billboard), nullptr},
        {590, typeid(Engine::CSAO_Car), nullptr},
        {600, typeid(Engine::CSAO_TaxiPassenger), &passengers},
        {700, typeid(Engine::CSAO_PolicemanRat), &speedTraps},
        {710, typeid(Engine::CSAO_PolicemanSignal), &signalPolicemen},
        {720, typeid(Engine::CSAO_PolicemanLane), &lanePolicemen},
        {900, typeid(Engine::CSAO_Shoulder), nullptr},
    };
    // Indexed like SetQueryVectors, so vectors[i] and before[i] refer to the same list.
    Engine::CAmbientObjectVector* vectors[] = {&passengers,      &signals,       &busStops,
                                               &speedTraps,      &signalPolicemen, &lanePolicemen};
    for (const Case& c : cases) {
        std::size_t before[6];
        for (int i = 0; i < 6; ++i)
            before[i] = vectors[i]->size();
        CSharedPtr<Engine::CAmbientObject> object = factory->CreateObject(Placement(c.number, -12.0, 300.0));
        ASSERT_TRUE(object) << c.number;
        EXPECT_EQ(typeid(*object.Get()), c.type) << c.number;
        EXPECT_EQ(object->GetObjectNumber(), c.number);
        for (int i = 0; i < 6; ++i) {
            // Exactly one vector may grow, by one: for 501 signals goes up by one and the other
            // five must not change.
            const std::size_t grown = vectors[i] == c.entered ? 1 : 0;
            ASSERT_EQ(vectors[i]->size(), before[i] + grown) << c.number << " vector " << i;
            // The same object, counted once more.
            if (grown) {
                // The newest entry is the very object returned, not a copy.
                EXPECT_EQ(vectors[i]->back().Get(), object.Get());
            }
        }
    }
}

TEST_F(ObjectFactoryTest, ReservedAndUnknownNumbersMakeNothing)
{
    // Numbers lying in the gaps between the made kinds, such as 509 between 508 and 510, plus
    // numbers below and above every case.
    for (int number : {-1, 509, 513, 519, 521, 591, 601, 701, 901, 999}) {
        EXPECT_TRUE(factory->CreateObject(Placement(number, -12.0, 300.0)).IsNull()) << number;
    }
    // Only three of the six vectors are checked to be empty.
    EXPECT_TRUE(passengers.empty() && signals.empty() && busStops.empty());
}

TEST_F(ObjectFactoryTest, MakesEachCarKindAndRefusesKindsAndSpecsOutOfRange)
{
    struct Case {
        int kind;
        const std::type_info& type;
        int carKind;
    };
    // Kind 5 also makes a CNormalCar and reports KindNormalCar.
    const Case cases[] = {
        {0, typeid(Engine::CNormalCar), Engine::CCar::KindNormalCar}, {1, typeid(Engine::CTruck), Engine::CCar::KindTruck},
        {2, typeid(Engine::CBus), Engine::CCar::KindBus},             {3, typeid(Engine::CTaxi), Engine::CCar::KindTaxi},
        {4, typeid(Engine::CWalker), Engine::CCar::KindWalker},       {5, typeid(Engine::CNormalCar), Engine::CCar::KindNormalCar},
    };
    for (const Case& c : cases) {
        const int count = factory->GetSpecCount(c.kind);
        EXPECT_EQ(count, carSpec->GetCount(c.kind));
        // A kind without specs in the data has no valid index to try, so it is skipped.
        if (count == 0)
            continue;
        // count - 1 is the last valid spec index; count and -1 just outside the range must give
        // null.
        CSharedPtr<Engine::CCar> car = factory->CreateCar(c.kind, count - 1, 0);
        ASSERT_TRUE(car) << c.kind;
        EXPECT_EQ(typeid(*car.Get()), c.type) << c.kind;
        EXPECT_EQ(car->GetKind(), c.carKind);
        EXPECT_TRUE(factory->CreateCar(c.kind, count, 0).IsNull()) << c.kind;
        EXPECT_TRUE(factory->CreateCar(c.kind, -1, 0).IsNull()) << c.kind;
    }
    // Kinds outside 0 to 5 report no specs and make nothing even at index 0.
    for (int kind : {-1, 6}) {
        EXPECT_EQ(factory->GetSpecCount(kind), 0);
        EXPECT_TRUE(factory->CreateCar(kind, 0, 0).IsNull());
    }
}

} // namespace
