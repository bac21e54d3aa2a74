#include "Engine/FixedStepLoop.h"

#include <gtest/gtest.h>

#include <vector>

using Engine::CFixedStepLoop;

namespace {

constexpr double Step = 1.0 / 50.0;

struct Recorder {
    std::vector<double> lags;
    int before = 0;
    void Run(CFixedStepLoop& loop, double now)
    {
        loop.Advance(now, [this](double lag) { lags.push_back(lag); }, [this] { ++before; });
    }
};

TEST(FixedStepLoop, FirstCallOnlyTakesTheTimeAndRunsOneStep)
{
    CFixedStepLoop loop(Step);
    Recorder r;
    r.Run(loop, 12.5);
    ASSERT_EQ(r.lags.size(), 1u);
    EXPECT_EQ(r.lags[0], 0.0);
    EXPECT_EQ(r.before, 0);
    EXPECT_EQ(loop.GetAccumulated(), 0.0);
}

TEST(FixedStepLoop, StepsThatFitRunAndTheRestWaits)
{
    struct Case {
        double frame;
        std::size_t steps;
    };
    // A frame of exactly one step runs none: the test is strictly greater.
    const Case cases[] = {{Step, 0}, {Step * 1.5, 1}, {0.1 + 1e-9, 5}, {0.005, 0}, {0.0, 0}};
    for (const Case& c : cases) {
        CFixedStepLoop loop(Step);
        Recorder r;
        // Starting at one step keeps the frame of one step exact in floating point.
        r.Run(loop, Step);
        r.lags.clear();
        r.Run(loop, Step + c.frame);
        EXPECT_EQ(r.lags.size(), c.steps) << c.frame;
        EXPECT_EQ(r.before, static_cast<int>(c.steps));
        EXPECT_NEAR(loop.GetAccumulated(), c.frame - c.steps * Step, 1e-12);
    }
}

TEST(FixedStepLoop, LagsCountUpFromMinusTheAccumulatedTime)
{
    CFixedStepLoop loop(Step);
    Recorder r;
    r.Run(loop, 2.0);
    r.lags.clear();
    r.Run(loop, 2.07);
    ASSERT_EQ(r.lags.size(), 3u);
    EXPECT_NEAR(r.lags[0], -0.07, 1e-12);
    EXPECT_NEAR(r.lags[1], -0.05, 1e-12);
    EXPECT_NEAR(r.lags[2], -0.03, 1e-12);
    // The 0.01 left over joins the next frame's time.
    r.lags.clear();
    r.Run(loop, 2.085);
    EXPECT_EQ(r.lags.size(), 1u);
}

} // namespace
