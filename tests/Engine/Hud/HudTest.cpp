/*
 * Checks the HUD parts' derived values without drawing anything. The pointers, the dial and the
 * meters are built with a null first argument and asked for positions, angles, texts and digits,
 * and the cursor's vertex list is inspected row by row. Both pointers move across x 429 to 529.
 */
#include "Engine/Hud/Cursor.h"
#include "Engine/Hud/FPSMeter.h"
#include "Engine/Hud/Pointers.h"
#include "Engine/Hud/SpeedMeter.h"

#include <gtest/gtest.h>

namespace {

// The pointer's x is 429 plus 100 times position over total, held to 529 at most; 255 of 1000 is
// 25.5, which gives 454.
TEST(DistanceIndicator, PointerTravelsWithTheCoveredShare)
{
    Engine::CDistanceIndicator pointer(nullptr);
    EXPECT_EQ(pointer.GetX(), 429);
    // A course of length 0 keeps the pointer at the start.
    pointer.SetPosition(50.0);
    EXPECT_EQ(pointer.GetX(), 429);
    pointer.SetTotal(1000.0);
    pointer.SetPosition(255.0);
    EXPECT_EQ(pointer.GetX(), 429 + 25);
    // Never past the total.
    pointer.SetPosition(5000.0);
    EXPECT_EQ(pointer.GetX(), 529);
    // A damaged course with a negative length keeps the pointer at the start too.
    pointer.SetTotal(-100.0);
    pointer.SetPosition(50.0);
    EXPECT_EQ(pointer.GetX(), 429);
}

TEST(SpeedMeter, DialAnglesAndReadoutTexts)
{
    // The dial falls linearly from 220 at speed 0 to -10 at 60, 230 degrees over 60: speed 30
    // gives 220 - 115 = 105.
    Engine::CSpeedMeter meter(nullptr, 60.0, 100.0);
    EXPECT_DOUBLE_EQ(meter.GetAngle(0.0), 220.0);
    EXPECT_DOUBLE_EQ(meter.GetAngle(30.0), 105.0);
    EXPECT_DOUBLE_EQ(meter.GetAngle(60.0), -10.0);
    struct Case {
        double speed, position, goal, remaining, limit;
        const char *speedText, *distance, *time;
    };
    // The speed shows ten times the value in four zero-padded digits with the fraction dropped
    // (12.34 gives 0123, 99.99 gives 0999). Distances drop their fraction too (1999.5 shows 1999),
    // and times keep one decimal without rounding up (59.96 shows 59.9).
    const Case cases[] = {
        {12.34, 123.9, 750.0, 59.96, 120.0, "0123", " 123/ 750m", " 59.9/120.0s"},
        {0.0, 0.0, 0.0, 0.0, 0.0, "0000", "   0/   0m", "  0.0/  0.0s"},
        {99.99, 1999.5, 2000.0, 7.25, 90.5, "0999", "1999/2000m", "  7.2/ 90.5s"},
    };
    for (const Case& c : cases) {
        meter.SetSpeed(c.speed);
        meter.SetDistance(c.position, c.goal);
        meter.SetTime(c.remaining, c.limit);
        EXPECT_EQ(meter.GetSpeedText(), c.speedText);
        EXPECT_EQ(meter.GetDistanceText(), c.distance);
        EXPECT_EQ(meter.GetTimeText(), c.time);
    }
}

TEST(TimeLimit, PointerTravelsWithTheUsedTime)
{
    struct Case {
        double limit, remaining;
        int x;
    };
    // The x is 429 plus 100 times the used share: 60 left of 120 gives 479, and a limit of 0 stays
    // at 429.
    for (Case c : {Case{120, 120, 429}, Case{120, 0, 529}, Case{120, 60, 479}, Case{0, 10, 429}}) {
        Engine::CTimeLimit pointer(nullptr, c.limit);
        pointer.SetRemaining(c.remaining);
        EXPECT_EQ(pointer.GetX(), c.x) << c.limit << " " << c.remaining;
    }
}

TEST(FPSMeter, ShowsTwoDigitsCappedAt99)
{
    Engine::CFPSMeter meter(nullptr);
    // Before any SetValue the digits read 8 and 0.
    EXPECT_EQ(meter.GetDigit(0), 8);
    EXPECT_EQ(meter.GetDigit(1), 0);
    struct Case {
        double value;
        int tens, units;
    };
    // Values over 99 show 99, and fractions are dropped: 59.9 shows 59.
    for (Case c : {Case{123, 9, 9}, Case{7, 0, 7}, Case{59.9, 5, 9}, Case{60, 6, 0}}) {
        meter.SetValue(c.value);
        EXPECT_EQ(meter.GetDigit(0), c.tens) << c.value;
        EXPECT_EQ(meter.GetDigit(1), c.units) << c.value;
    }
}

// Vertices come in pairs, the left and right end of each row; a row counts as lit when both ends
// have 240 in the top byte of their colour.
int LitRows(const std::vector<Engine::CCursor::SVertex>& vertices)
{
    int lit = 0;
    for (std::size_t row = 0; row < vertices.size() / 2; ++row) {
        if ((vertices[row * 2].diffuse >> 24) == 240 && (vertices[row * 2 + 1].diffuse >> 24) == 240)
            ++lit;
    }
    return lit;
}

TEST(Cursor, ValueIsClampedAndLightsItsRows)
{
    Engine::CCursor cursor;
    // A value above 1 is stored as 1, which lights all 12 rows.
    cursor.SetValue(1.7);
    EXPECT_EQ(cursor.GetValue(), 1.0);
    EXPECT_EQ(LitRows(cursor.MakeVertices(0, 0)), 12);

    cursor.SetValue(0.5);
    std::vector<Engine::CCursor::SVertex> half = cursor.MakeVertices(100, 200);
    EXPECT_EQ(LitRows(half), 6);
    // Row 0 spans x ± 4 at the anchor; row 11 is 1 wide and 11 up; red to yellow.
    EXPECT_EQ(half[0].x, 96.0f);
    EXPECT_EQ(half[1].x, 104.0f);
    EXPECT_EQ(half[0].y, 200.0f);
    EXPECT_EQ(half[22].x, 99.0f);
    EXPECT_EQ(half[22].y, 189.0f);
    EXPECT_EQ(half[0].diffuse & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(half[22].diffuse & 0xFFFFFF, 0xFF1500u);

    // A small negative value lights one row in blue, and its rows are laid out downward: row 11
    // sits 11 below the anchor instead of above.
    cursor.SetValue(-0.01);
    std::vector<Engine::CCursor::SVertex> brake = cursor.MakeVertices(0, 0);
    EXPECT_EQ(LitRows(brake), 1);
    EXPECT_EQ(brake[0].diffuse & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(brake[22].y, 11.0f);

    cursor.SetValue(0.0);
    EXPECT_EQ(LitRows(cursor.MakeVertices(0, 0)), 0);
}

} // namespace
