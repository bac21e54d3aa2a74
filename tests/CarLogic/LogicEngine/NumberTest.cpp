/*
 * Tests FormatNumber, NumbersPrintEqual and ReadDecimalPrefix. Numbers print with one decimal
 * exactly as "%.1f" does, keeping a minus sign on values that round to zero. Two numbers count as
 * equal when their printed forms match. Reading takes the longest plain decimal prefix, and any
 * text without one gives 0, all independent of the process's numeric locale.
 */
#include "CarLogic/LogicEngine/Number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

using namespace CarLogic::LogicEngine;

TEST(Number, PrintsWithOneDecimal)
{
    // -0.04 prints "-0.0" because the sign survives rounding to zero, and the float maximum prints
    // every integer digit.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {2, "2.0"}, {-3.5f, "-3.5"}, {0.04f, "0.0"}, {-0.04f, "-0.0"}, {2.06f, "2.1"}, {1e6f, "1000000.0"},
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.0"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value), c.text);
}

TEST(Number, PrintedEqualityMatchesTheCLibraryFormat)
{
    // A fixed seed keeps the 20000 pairs the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> small(-20.0f, 20.0f);
    auto printed = [](float value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
        return std::string(text);
    };
    for (int i = 0; i < 20000; ++i) {
        // b is a's next float upward when i % 3 is 0, a rounded to one decimal when it is 1, and
        // an independent draw otherwise.
        float a = small(random);
        // Neighbours on both sides of a rounding edge, and exact values.
        float b = i % 3 == 0 ? std::nextafter(a, 100.0f) : (i % 3 == 1 ? std::round(a * 10) / 10 : small(random));
        // NumbersPrintEqual must agree with comparing the two "%.1f" strings.
        EXPECT_EQ(NumbersPrintEqual(a, b), printed(a) == printed(b)) << a << " " << b;
        EXPECT_EQ(FormatNumber(a), printed(a));
    }
    EXPECT_TRUE(NumbersPrintEqual(2.0f, 2.04f));
    EXPECT_FALSE(NumbersPrintEqual(2.0f, 2.06f));
    EXPECT_TRUE(NumbersPrintEqual(0.04f, 0.0f));
    EXPECT_FALSE(NumbersPrintEqual(-0.04f, 0.0f)); // "-0.0" against "0.0"
    // Unlike float ==, two NaNs count as equal here.
    EXPECT_TRUE(NumbersPrintEqual(std::nanf(""), std::nanf("")));
}

TEST(Number, ReadsPlainDecimalsOnly)
{
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"2.5x", 2.5f}, {"abc", 0}, {"", 0}, {"  -12", -12}, {"+3", 3}, {".5", 0.5f}, {"5.", 5},
        {"1e2", 100}, {"1e", 1}, {"2E-1", 0.2f}, {"0x1A", 0}, {"inf", 0}, {"nan", 0}, {"-", 0}, {".", 0},
        {"1,5", 1},
    };
    // Reading stops at the first character that cannot continue a plain decimal. "1e" reads 1
    // because an exponent with no digits is dropped, and "0x1A", "inf" and "nan" read 0.
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimalPrefix(c.text), c.value) << c.text;
    // An out-of-range exponent gives infinity or 0 rather than failing.
    EXPECT_TRUE(std::isinf(ReadDecimalPrefix("1e999")));
    EXPECT_EQ(ReadDecimalPrefix("1e-999"), 0.0f);
}

TEST(Number, IgnoresTheProcessLocale)
{
    // The name is copied into a string because setlocale's returned pointer can be overwritten by
    // the next call.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    // A locale using a decimal comma is what would change printf and strtod results, so the test
    // is skipped without one.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed (tools/setup makes one)";
    EXPECT_EQ(FormatNumber(2.5f), "2.5");
    EXPECT_EQ(ReadDecimalPrefix("2.5"), 2.5f);
    // EXPECT failures do not abort, so the locale is always restored here.
    std::setlocale(LC_NUMERIC, saved.c_str());
}
