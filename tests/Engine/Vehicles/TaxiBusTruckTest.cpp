/*
 * Tests for the door timing of buses and taxis, for a taxi's two rule sets, and for a truck
 * without models. All are built without a device wrapper, on rule texts that contain only comments
 * unless a test adds its own. The fixture reads each spec from commonSpec plus the type's own
 * fields and gives each vehicle DoorNormal.txt as its normal rules and DoorSpecial.txt as its
 * special rules. SecondsUntilOpened steps a vehicle until its door reads 0, open, at 0.02 s a
 * step. The door states read 1 closed, 2 moving and 0 open.
 */
#include "Engine/FakeWorld.h"
#include "Engine/Vehicles/Bus.h"
#include "Engine/Vehicles/Taxi.h"
#include "Engine/Vehicles/Truck.h"

#include <gtest/gtest.h>

using Engine::CBus;
using Engine::CTaxi;

namespace {

// The quoted fields are empty here, where the modelled tests name an .x file for the body, so no
// model is loaded.
const char commonSpec[] = "18 2.5 3 10 60 20 \"\" \"\" \"\" \"\" ";

class DoorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driving rules keep quiet so that only the tests move the doors.
        tree.AddRules("DoorNormal.txt", "% nothing\n");
        tree.AddRules("DoorSpecial.txt", "% nothing\n");
    }

    std::unique_ptr<CBus> MakeBus()
    {
        auto spec = tree.ReadSpec<GameData::CBusSpec>(std::string(commonSpec) + "\"\"", "DoorSpecial.txt");
        return std::make_unique<CBus>(tree.Loader(), nullptr, *spec, "DoorNormal.txt", &world);
    }

    std::unique_ptr<CTaxi> MakeTaxi()
    {
        auto spec = tree.ReadSpec<GameData::CTaxiSpec>(std::string(commonSpec) + "\"DoorL\" \"DoorR\"",
                                                       "DoorSpecial.txt");
        return std::make_unique<CTaxi>(tree.Loader(), nullptr, *spec, "DoorNormal.txt", &world);
    }

    // Steps until the door reports opened (0); the seconds that took.
    template <class Car>
    static double SecondsUntilOpened(Car& car)
    {
        int steps = 0;
        // The bound of 1000 steps (20 s) ends the loop for a door that never opens. The returned
        // time then reads 20.
        while (car.GetDoorState() != 0 && steps < 1000) {
            car.AdvanceTime();
            ++steps;
        }
        return steps * 0.02;
    }

    EngineTest::RuleTree tree;
    EngineTest::FakeWorld world;
};

} // namespace

TEST_F(DoorTest, BusDoorOpensOverOneAndAHalfSecondsThenWaitsFiveForThePassengers)
{
    auto bus = MakeBus();
    EXPECT_EQ(bus->GetDoorState(), 1);
    // A stop with a request lights the stop lamp and leaves a passenger to get off.
    bus->StartStop(1);
    EXPECT_TRUE(bus->IsBusStopLampOn());
    EXPECT_TRUE(bus->PassengerWhoGetOffExists({}));
    bus->OpenDoor();
    EXPECT_EQ(bus->GetDoorState(), 2);
    const double seconds = SecondsUntilOpened(*bus);
    // 1.5 s of opening plus a 5 s wait comes to about 6.5 s before the door reads open.
    EXPECT_GT(seconds, 6.5);
    EXPECT_LT(seconds, 6.6);
    // The wait cleared the alighting passenger.
    EXPECT_FALSE(bus->PassengerWhoGetOffExists({}));
    EXPECT_FALSE(bus->IsStopFinished());
    bus->TurnOffBusStopLamp();
    EXPECT_FALSE(bus->IsBusStopLampOn());
    // The stop finishes only when the lamp goes off.
    EXPECT_TRUE(bus->IsStopFinished());
    bus->RestoreLogic();
}

TEST_F(DoorTest, BusStopWithoutRequestEndsWhenTheDoorHasClosed)
{
    auto bus = MakeBus();
    bus->StartStop(0);
    EXPECT_FALSE(bus->IsBusStopLampOn());
    EXPECT_FALSE(bus->PassengerWhoGetOffExists({}));
    bus->OpenDoor();
    SecondsUntilOpened(*bus);
    bus->CloseDoor();
    // Closing takes 1.5 s, 75 steps: after 74 steps the door still reads moving, and after 76 it
    // reads closed and the stop is over.
    for (int i = 0; i < 74; ++i) {
        bus->AdvanceTime();
    }
    EXPECT_EQ(bus->GetDoorState(), 2);
    EXPECT_FALSE(bus->IsStopFinished());
    bus->AdvanceTime();
    bus->AdvanceTime();
    EXPECT_EQ(bus->GetDoorState(), 1);
    EXPECT_TRUE(bus->IsStopFinished());
}

TEST_F(DoorTest, BusDoorStandsStillUnderTheNormalRules)
{
    auto bus = MakeBus();
    // Without StartStop the door reads moving, but its opening stays at 0.
    bus->OpenDoor();
    for (int i = 0; i < 500; ++i) {
        bus->AdvanceTime();
    }
    EXPECT_EQ(bus->GetDoorState(), 2);
    EXPECT_DOUBLE_EQ(bus->GetDoorOpening(), 0.0);
}

TEST_F(DoorTest, ClosingKeepsTheTimeAlreadyRun)
{
    auto bus = MakeBus();
    bus->StartStop(1);
    bus->OpenDoor();
    for (int i = 0; i < 25; ++i) {
        bus->AdvanceTime();
    }
    // 25 steps are 0.5 s, a third of the 1.5 s opening.
    EXPECT_NEAR(bus->GetDoorOpening(), 0.5 / 1.5, 1e-9);
    // Half a second of opening already run: the closing has one second left.
    bus->CloseDoor();
    bus->AdvanceTime();
    // Closing counts on from the 0.5 s already run, so one step later the opening is 1 - 0.52/1.5.
    // The next 50 steps (1 s) then complete the close.
    EXPECT_NEAR(bus->GetDoorOpening(), 1.0 - 0.52 / 1.5, 1e-9);
    for (int i = 0; i < 50; ++i) {
        bus->AdvanceTime();
    }
    EXPECT_EQ(bus->GetDoorState(), 1);
}

TEST_F(DoorTest, ClosingAClosedDoorShowsItOpenAndClosesItOverOneAndAHalfSeconds)
{
    auto bus = MakeBus();
    bus->StartStop(0);
    // A door that was never opened starts closing from fully open, so one step gives 1 - 0.02/1.5.
    bus->CloseDoor();
    bus->AdvanceTime();
    EXPECT_NEAR(bus->GetDoorOpening(), 1.0 - 0.02 / 1.5, 1e-9);
    EXPECT_EQ(bus->GetDoorState(), 2);
}

TEST_F(DoorTest, TaxiVisitorWaitAndPassenger)
{
    auto taxi = MakeTaxi();
    EXPECT_TRUE(taxi->IsEmpty());
    // The limit lies at 2.0: exactly 2.0 gives false and 2.01 gives true.
    EXPECT_FALSE(taxi->CheckVisitorDistance(2.0));
    EXPECT_TRUE(taxi->CheckVisitorDistance(2.01));
    // Without a model the taxi has no door to swing, and so none to board by.
    EXPECT_EQ(taxi->GetDoorFootprint(), nullptr);
    taxi->OpenDoor();
    EXPECT_FALSE(taxi->CanTakePassenger());
    // A passenger can be taken even though no door could open.
    taxi->TakePassenger(CSharedPtr<Engine::CAmbientObject>(new Engine::CAmbientObject(nullptr)));
    EXPECT_FALSE(taxi->IsEmpty());
}

TEST_F(DoorTest, TaxiSwitchesBetweenItsTwoRuleSets)
{
    tree.AddRules("TaxiNormalMoves.txt", "actionAcceleration(1).");
    tree.AddRules("TaxiSpecialMoves.txt", "actionAcceleration(-1).");
    auto spec = tree.ReadSpec<GameData::CTaxiSpec>(std::string(commonSpec) + "\"DoorL\" \"DoorR\"",
                                                   "TaxiSpecialMoves.txt");
    CTaxi taxi(tree.Loader(), nullptr, *spec, "TaxiNormalMoves.txt", &world);
    taxi.SetSpeed(10.0);
    // The first step is a pass of the normal rules: 10 + 1.
    taxi.AdvanceTime();
    EXPECT_DOUBLE_EQ(taxi.GetSpeed(), 11.0);
    taxi.StartSpecialLogic();
    // The next pass falls on the 11th of these steps and applies the special rules' -1, which also
    // lights the brakes.
    for (int i = 0; i < 11; ++i) {
        taxi.AdvanceTime();
    }
    EXPECT_DOUBLE_EQ(taxi.GetSpeed(), 10.0);
    EXPECT_TRUE(taxi.IsBraking());
    taxi.RestoreLogic();
    // Back on the normal rules, the next pass adds 1 again.
    for (int i = 0; i < 11; ++i) {
        taxi.AdvanceTime();
    }
    EXPECT_DOUBLE_EQ(taxi.GetSpeed(), 11.0);
}

TEST_F(DoorTest, TruckWithoutModelsCarriesNothing)
{
    auto spec = tree.ReadSpec<GameData::CTruckSpec>(std::string(commonSpec) + "2 2 4 \"box.x\" \"Box\"");
    Engine::CTruck truck(tree.Loader(), nullptr, *spec, "DoorNormal.txt", &world);
    // With no models loaded the truck carries no container, and dropping adds nothing to the
    // world.
    EXPECT_FALSE(truck.IsCarrying());
    truck.DropContainer();
    EXPECT_TRUE(world.added.empty());
    EXPECT_EQ(truck.GetKind(), Engine::CCar::KindTruck);
}
