// The signed twist and the 720-step twist table.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>

#include "engine/twist_table.h"
#include "ripple_reference.h"

namespace
{

// The remainder by 360 comes first and the direction second: 1000 leaves 280, and any nonzero
// clockwise, such as 7, keeps the sign while 0 flips it. INT_MIN leaves -128, which can be
// negated; INT_MIN itself can't be without overflow.
TEST(SignedTwist, RemainderKeepsTheSignOfTheDividend)
{
    const struct {
        int degrees, clockwise, twist;
    } cases[] = {
        {90, 1, 90},        {90, 0, -90},      {450, 1, 90},      {-450, 1, -90},
        {720, 1, 0},        {360, 0, 0},       {359, 1, 359},     {-359, 0, 359},
        {0, 0, 0},          {1000, 7, 280},    {INT_MAX, 1, 127}, {INT_MAX, 0, -127},
        {INT_MIN, 1, -128}, {INT_MIN, 0, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignedTwist(c.degrees, c.clockwise), c.twist) << c.degrees << " " << c.clockwise;
}

TEST(BuildTwistTable, KnownValuesForNinetyDegreesWidth100)
{
    double ts[kTwistSteps], tc[kTwistSteps];
    // The same numbers are expected at all three radii, so at this width the table must not vary
    // with the radius.
    for (double radius : {100.5, 2000.0, 7.0}) {
        SCOPED_TRACE(radius);
        BuildTwistTable(90, 100, radius, ts, tc);
        EXPECT_EQ(ts[0], 0);
        EXPECT_EQ(tc[0], 1000);
        // The values fit an angle of 90 * (1 - i / 720) * sin(2 * pi * i / 100) degrees. Step 25
        // is a crest: 90 * 695 / 720 = 86.875 degrees, whose sine times 1000 is 998.513. Step 75
        // is the trough, at -80.625 degrees.
        EXPECT_NEAR(ts[25], 998.513, 0.0005);
        EXPECT_NEAR(tc[25], 54.515, 0.0005);
        EXPECT_NEAR(ts[75], -986.643, 0.0005);
        EXPECT_NEAR(tc[75], 162.895, 0.0005);
        EXPECT_NEAR(ts[719], 2.028, 0.0005);
    }
    // Counter-clockwise: the sine parts change sign, the cosine parts stay.
    double ccs[kTwistSteps], ccc[kTwistSteps];
    BuildTwistTable(-90, 100, 100.5, ccs, ccc);
    BuildTwistTable(90, 100, 100.5, ts, tc);
    for (int i = 0; i < kTwistSteps; ++i) {
        // EXPECT_EQ compares by value, so the -0 that negating ts[0] gives still equals 0.
        EXPECT_EQ(ccs[i], -ts[i]) << i;
        EXPECT_EQ(ccc[i], tc[i]) << i;
    }
}

// The table and the model compute the same operations with the same sine and
// cosine, so they agree bit for bit.
TEST(BuildTwistTable, MatchesTheModelBitForBit)
{
    const struct {
        int twist;
        double width, radius;
    } cases[] = {
        {90, 100, 100.5}, {-359, 10, 2000}, {200, 500, 33}, {1, 37, 0.5},
        {-1, 13, 1e4},    {359, 1, 2500},   {45, 3, 1.5},   {-90, -50, 100.5},
    };
    double ts[kTwistSteps], tc[kTwistSteps], rs[kTwistSteps], rc[kTwistSteps];
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.twist << " " << c.width << " " << c.radius);
        BuildTwistTable(c.twist, c.width, c.radius, ts, tc);
        ReferenceTwistTable(c.twist, c.width, c.radius, rs, rc);
        const int sine = FirstBitDifference(ts, rs, kTwistSteps);
        // The streamed operands are evaluated only when the check fails, so an index of -1 is
        // never used to read the tables. Seventeen digits tell neighbouring doubles apart.
        EXPECT_EQ(sine, -1) << std::setprecision(17) << ts[sine] << " " << rs[sine];
        const int cosine = FirstBitDifference(tc, rc, kTwistSteps);
        EXPECT_EQ(cosine, -1) << std::setprecision(17) << tc[cosine] << " " << rc[cosine];
        // Every entry is a point of the circle of radius 1000.
        for (int i = 0; i < kTwistSteps; ++i)
            EXPECT_NEAR(std::hypot(ts[i], tc[i]), 1000, 1e-9) << i;
    }
}

TEST(BuildTwistTable, NoTwistOrNoRingsGiveTheIdentityTurn)
{
    double ts[kTwistSteps], tc[kTwistSteps];
    for (double width : {100.0, 0.0}) {
        // Each pass removes one cause of turning: width 100 runs with twist 0, and width 0 keeps a
        // twist of 90, so only the missing rings can flatten the table.
        BuildTwistTable(width == 0 ? 90 : 0, width, 100.5, ts, tc);
        for (int i = 0; i < kTwistSteps; ++i) {
            EXPECT_EQ(ts[i], 0) << width << " " << i;
            EXPECT_EQ(tc[i], 1000) << width << " " << i;
        }
    }
}

} // namespace
