/*
 * Checks that actions looked up by exact name in the shared action table call only the operations
 * their receiver supports: a bus records both calls, while a taxi and a walker record none.
 */
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/SpecificAction.h"

#include <gtest/gtest.h>

using namespace CarLogic::LogicEngine;

TEST(SpecificAction, ActsOnlyOnObjectsThatCanCarryItOut)
{
    const CSpecificActionTable& table = CSpecificActionTable::Instance();
    const ISpecificAction* tapAsh = table.Find("tapAsh");
    const ISpecificAction* lampOff = table.Find("turnOffBusStopLamp");
    ASSERT_NE(tapAsh, nullptr);
    ASSERT_NE(lampOff, nullptr);
    // Lookup is exact, so a different letter case or a trailing space finds nothing.
    EXPECT_EQ(table.Find("TapAsh"), nullptr);
    EXPECT_EQ(table.Find("tapAsh "), nullptr);

    Fakes::FakeBus bus;
    bus.lampOn = true;
    tapAsh->Execute(&bus); // through the bus's own car operations
    lampOff->Execute(&bus);
    EXPECT_EQ(bus.calls, (std::vector<std::string>{"TapAsh()", "TurnOffBusStopLamp()"}));
    EXPECT_FALSE(bus.lampOn);

    Fakes::FakeTaxi taxi;
    // The taxi records no call, so an action its receiver cannot carry out is skipped rather than
    // failing.
    lampOff->Execute(&taxi);
    EXPECT_TRUE(taxi.calls.empty());

    Fakes::FakeWalker walker;
    tapAsh->Execute(&walker);
    EXPECT_TRUE(walker.calls.empty());
}
