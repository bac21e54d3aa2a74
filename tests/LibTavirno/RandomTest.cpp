#include "LibTavirno/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<std::uint32_t> Draws(CRandomGFSR& generator, int count)
{
    std::vector<std::uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(generator.Next(0xFFFFFFFFu));
    return values;
}
} // namespace

TEST(RandomMT, MatchesTheReferenceGenerator)
{
    CRandomMT random(5489);
    EXPECT_EQ(random.Next(0xFFFFFFFFu), 3499211612u % 0xFFFFFFFFu);
    EXPECT_EQ(random.Next(0), 0u); // modulo zero gives 0 instead of a fault
}

TEST(RandomMT, AllObjectsShareOneState)
{
    CRandomMT a(1);
    CRandomMT b(1);
    std::uint32_t first = a.Next(1000000);
    b.Seed(1); // reseeds a as well
    EXPECT_EQ(a.Next(1000000), first);
}

TEST(RandomGFSR, EqualSeedsGiveEqualSequences)
{
    CRandomGFSR a(12345), b(12345);
    EXPECT_EQ(Draws(a, 600), Draws(b, 600)); // across a refill
}

TEST(RandomGFSR, OnlyTheParityOfTheSeedMatters)
{
    CRandomGFSR two(2), four(4), zero(0), one(1);
    EXPECT_EQ(Draws(two, 50), Draws(four, 50));
    EXPECT_EQ(Draws(zero, 50), Draws(one, 50));
    CRandomGFSR one2(1), two2(2);
    EXPECT_NE(Draws(one2, 50), Draws(two2, 50));
}

TEST(RandomGFSR, NextRealStaysBelowItsDivisor)
{
    CRandomGFSR generator(0);
    for (int i = 0; i < 1000; ++i) {
        double value = generator.NextReal(30);
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 0x7fffffff / 30.0);
    }
    EXPECT_EQ(generator.Next(0), 0u);
}

TEST(RandomGFSR, FirstDrawsAfterSeedingOne)
{
    // Pinned from an independent model of the seeding: three refills, then one more at the first draw.
    CRandomGFSR generator(1);
    EXPECT_EQ(generator.Next(0xFFFFFFFFu), 2199471399u);
    EXPECT_EQ(generator.Next(0xFFFFFFFFu), 1351702917u);
}
