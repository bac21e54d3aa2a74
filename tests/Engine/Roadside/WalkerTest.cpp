/*
 * Tests CWalker, which the fixture builds from a spec string and a named rule file loaded through
 * a RuleTree. The walking factor set by Accelerate is the walker's whole velocity and speed.
 * Steering sets the heading from the arcsine of the amount, and an animation clock runs only while
 * walking. RunOut swaps in the run-out rule file, and Render turns the facing to match the last
 * movement.
 */
#include "Engine/FakeWorld.h"
#include "Engine/Roadside/Walker.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::CWalker;

namespace {

class WalkerTest : public ::testing::Test {
protected:
    std::unique_ptr<CWalker> MakeWalker(const std::string& ruleFile)
    {
        auto spec = tree.ReadSpec<GameData::CWalkerSpec>("18 0.6 1.7 0.6 5 5 \"\" \"\" \"\" \"\" \"\"", ruleFile);
        return std::make_unique<CWalker>(tree.Loader(), nullptr, *spec, &world);
    }

    EngineTest::RuleTree tree;
    EngineTest::FakeWorld world;
};

} // namespace

TEST_F(WalkerTest, WalkingFactorIsSetNotAddedAndIsTheVelocity)
{
    tree.AddRules("WalkerIdle.txt", "% standing\n");
    auto walker = MakeWalker("WalkerIdle.txt");
    EXPECT_EQ(walker->GetSpecialState(), 1);
    walker->Accelerate(0.5f);
    // The second call replaces 0.5 rather than adding to it, and the velocity points along +y.
    walker->Accelerate(0.8f);
    float x = 1, y = 0;
    walker->GetVelocity(x, y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.8f);
    walker->Accelerate(0.0f);
    walker->GetVelocity(x, y);
    EXPECT_FLOAT_EQ(y, 0.0f);
    // A walker's speed is its walking factor only.
    walker->SetSpeed(40.0);
    EXPECT_DOUBLE_EQ(walker->GetSpeed(), 0.0);
    EXPECT_NEAR(walker->GetMaxMovePerformance(), 1.3888888888888888 * 0.2, 1e-6);
}

TEST_F(WalkerTest, SteeringWithinTheReach)
{
    tree.AddRules("WalkerSteer.txt", "% standing\n");
    auto walker = MakeWalker("WalkerSteer.txt");
    // Side 1 turns to negative headings and side 0 to positive ones.
    walker->Steer(1, 0.5f);
    EXPECT_DOUBLE_EQ(walker->GetHeading(), -std::asin(0.5));
    walker->Steer(0, 0.5f);
    EXPECT_DOUBLE_EQ(walker->GetHeading(), std::asin(0.5));
    walker->Steer(0, 0.0f);
    EXPECT_DOUBLE_EQ(walker->GetHeading(), 0.0);
    // An amount of 3 is treated as 1, giving -π/2 instead of the NaN that asin(3) would yield.
    walker->Steer(1, 3.0f);
    EXPECT_DOUBLE_EQ(walker->GetHeading(), -std::asin(1.0));
}

TEST_F(WalkerTest, AnimationClockRunsOnlyWhileWalking)
{
    tree.AddRules("WalkerAnimate.txt", "actionAcceleration(1).");
    auto walker = MakeWalker("WalkerAnimate.txt");
    walker->AdvanceTime();
    walker->AdvanceTime();
    // At factor 1 the clock gains 30 per second: 2 × 0.02 × 30 = 1.2.
    EXPECT_NEAR(walker->GetAnimationClock(), 0.02 * 30.0 * 2.0, 1e-5);
    walker->Accelerate(0.0f);
    walker->AdvanceTime();
    // Stopping resets the clock to 0 rather than holding it at 1.2.
    EXPECT_FLOAT_EQ(static_cast<float>(walker->GetAnimationClock()), 0.0f);
}

TEST_F(WalkerTest, RunOutSwitchesToTheRunOutRulesEachTimeAfresh)
{
    tree.AddRules("WalkerCalm.txt", "actionAcceleration(0.1).");
    tree.AddRules(CWalker::RunOutRuleFile, "actionAcceleration(1).");
    auto walker = MakeWalker("WalkerCalm.txt");
    walker->AdvanceTime();
    EXPECT_NEAR(walker->GetAccelerator(), 0.1, 1e-6);
    walker->RunOut();
    // Calling RunOut twice still leaves a logic program loaded.
    walker->RunOut();
    EXPECT_NE(walker->GetLogicProgram(), nullptr);
    for (int i = 0; i < 11; ++i) {
        walker->AdvanceTime();
    }
    EXPECT_NEAR(walker->GetAccelerator(), 1.0, 1e-6);
}

TEST_F(WalkerTest, FacesTheWayItLastMoved)
{
    tree.AddRules("WalkerFacing.txt", "% standing\n");
    auto walker = MakeWalker("WalkerFacing.txt");
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    walker->Render(identity, true);
    EXPECT_FLOAT_EQ(walker->GetFacing().z, 1.0f);
    walker->SetHeading(1.0);
    walker->Render(identity, true);
    EXPECT_FLOAT_EQ(walker->GetFacing().x, 1.0f);
    walker->SetHeading(0.0);
    // With heading 0 the walker keeps facing +x, the way it last moved.
    walker->Render(identity, true);
    EXPECT_FLOAT_EQ(walker->GetFacing().x, 1.0f);
}
