/*
 * Tests the cigarette pieces of a car. CCigaretteState cycles through smoking, waiting for an ash
 * tap, raising, holding and lowering the hand. The hand model's angles and position follow its
 * car, and the smoke's atlas frame advances on its own clock. A CNormalCar's rules tap the ash,
 * and a car without a hand model gets no cigarette state. The hand counts as one of the car's
 * parts unless the car is far.
 */
#include "Engine/FakeWorld.h"
#include "Engine/Roadside/CigaretteHand.h"
#include "Engine/Roadside/CigaretteSmoke.h"
#include "Engine/Roadside/CigaretteState.h"
#include "Engine/Vehicles/NormalCar.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::CCigaretteState;

TEST(CigaretteStateTest, CycleWaitsForTheTapAndRaisesAndLowersTheHand)
{
    CCigaretteState state;
    EXPECT_EQ(state.GetState(), CCigaretteState::Smoking);
    EXPECT_FALSE(state.NeedToTapAsh());
    state.TapAsh(); // nothing to tap yet
    EXPECT_EQ(state.GetState(), CCigaretteState::Smoking);
    // At most 1.3 s of smoking.
    for (int i = 0; i < 66 && !state.NeedToTapAsh(); ++i) {
        state.Advance(0.02);
    }
    ASSERT_TRUE(state.NeedToTapAsh());
    // Five hundred further 0.02 s steps (10 s) show that the need never lapses by itself and that
    // progress stays at 0 until TapAsh.
    for (int i = 0; i < 500; ++i) {
        state.Advance(0.02);
    }
    EXPECT_TRUE(state.NeedToTapAsh());
    EXPECT_DOUBLE_EQ(state.GetProgress(), 0.0);
    state.TapAsh();
    EXPECT_EQ(state.GetState(), CCigaretteState::Raising);
    EXPECT_TRUE(state.IsHandShown());
    double last = -1.0;
    while (state.GetState() == CCigaretteState::Raising) {
        // Progress never decreases while raising and is exactly 1.0 on entering Holding.
        EXPECT_GE(state.GetProgress(), last);
        last = state.GetProgress();
        state.Advance(0.02);
    }
    EXPECT_EQ(state.GetState(), CCigaretteState::Holding);
    EXPECT_DOUBLE_EQ(state.GetProgress(), 1.0);
    while (state.GetState() == CCigaretteState::Holding) {
        state.Advance(0.02);
    }
    EXPECT_EQ(state.GetState(), CCigaretteState::Lowering);
    while (state.GetState() == CCigaretteState::Lowering) {
        state.Advance(0.02);
    }
    EXPECT_EQ(state.GetState(), CCigaretteState::Smoking);
    EXPECT_FALSE(state.IsHandShown());
}

TEST(CigaretteHandTest, SwingsUpToThirtyDegreesAndBackToMinusFifteen)
{
    Engine::C2DObject car;
    Engine::CCigaretteHand hand(&car, nullptr, "hand.x", D3DXVECTOR3(-0.8f, 1.0f, 0.5f));
    const double degree = D3DX_PI / 180.0;
    // Swing runs linearly from -π at progress 0 to 0 at progress 1, so 0.25 gives -0.75π. Lift
    // peaks at 30° halfway and ends at -15°.
    const struct {
        double progress, swing, lift;
    } cases[] = {{0.0, -D3DX_PI, 0.0}, {0.25, -0.75 * D3DX_PI, 15.0 * degree}, {0.5, -0.5 * D3DX_PI, 30.0 * degree},
                 {1.0, 0.0, -15.0 * degree}};
    for (const auto& c : cases) {
        hand.SetProgress(c.progress);
        EXPECT_NEAR(hand.GetSwingAngle(), c.swing, 1e-6) << c.progress;
        EXPECT_NEAR(hand.GetLiftAngle(), c.lift, 1e-6) << c.progress;
    }
    car.SetPosition({-5.0, 100.0});
    // The offset's first and last components are added to the car's x and y: -5 - 0.8 = -5.8 and
    // 100 + 0.5 = 100.5. Its middle component does not enter the plane position.
    EXPECT_NEAR(hand.GetPosition().x, -5.8, 1e-6);
    EXPECT_NEAR(hand.GetPosition().y, 100.5, 1e-6);
}

TEST(CigaretteSmokeTest, ANewAtlasFrameEverySixteenthOfASecond)
{
    Engine::CCigaretteSmoke smoke(nullptr, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(smoke.GetFrameIndex(), 0);
    // 1/16 s plus a millisecond crosses exactly one frame boundary.
    smoke.Advance(1.0 / 16.0 + 0.001);
    EXPECT_EQ(smoke.GetFrameIndex(), 1);
    smoke.Advance(1.0);
    // The atlas repeats: 17 frames on is frame 1 again.
    EXPECT_EQ(smoke.GetFrameIndex(), 1);
    // Total time is now 3.001 s, or 48 whole frames, and 48 wraps to frame 0.
    smoke.Advance(2.0 - 1.0 / 16.0);
    EXPECT_EQ(smoke.GetFrameIndex(), 0);
}

TEST(CigaretteCarTest, TheRulesTapTheAshOfASmokingDriver)
{
    EngineTest::RuleTree tree;
    EngineTest::FakeWorld world;
    // The rule taps the ash whenever the state asks for it, so the hand should rise within 300
    // steps.
    tree.AddRules("Smoker.txt", "actionSpecific(tapAsh) :- needToTapAsh(Self).\n");
    auto spec = EngineTest::CarSpec(2.0, 4.0, 100.0, 50.0);
    spec.HandXFile = "hand.x";
    Engine::CNormalCar car(tree.Loader(), nullptr, spec, "Smoker.txt", &world);
    ASSERT_NE(car.GetCigaretteState(), nullptr);
    car.SetSmoking(true);
    bool raised = false;
    for (int i = 0; i < 300 && !raised; ++i) {
        car.AdvanceTime();
        raised = car.GetCigaretteState()->IsHandShown();
    }
    ASSERT_TRUE(raised);
    // The hand out of the window is a part of the car, but not of a distant one.
    int parts = 0;
    car.GetParts(parts);
    EXPECT_EQ(parts, 1);
    car.SetFar(true);
    car.GetParts(parts);
    EXPECT_EQ(parts, 0);
}

TEST(CigaretteCarTest, ACarWithoutAHandModelNeverSmokes)
{
    EngineTest::RuleTree tree;
    EngineTest::FakeWorld world;
    // These rules would tap at every chance, so only the missing HandXFile keeps this car from
    // smoking.
    tree.AddRules("NonSmoker.txt", "actionSpecific(tapAsh).\n");
    Engine::CNormalCar car(tree.Loader(), nullptr, EngineTest::CarSpec(2.0, 4.0, 100.0, 50.0), "NonSmoker.txt",
                           &world);
    car.SetSmoking(true);
    car.AdvanceTime();
    EXPECT_EQ(car.GetCigaretteState(), nullptr);
    EXPECT_FALSE(car.NeedToTapAsh());
}
