// The twist table: the sine and cosine parts of the twist angle at each
// radial step from the centre of the ellipse to its rim.
#pragma once

#include <cstdint>

enum { kTwistSteps = 720 };

// Ring width 0 has no rings: no step has a twist and every pixel is its own
// source. Both the table and the geometry ask this one question.
inline bool HasRings(double ringWidth)
{
    return ringWidth != 0;
}

// The signed twist in degrees, -359..359: the degrees, negated when clockwise
// is zero, then the remainder of the division by 360 (sign of the dividend).
int32_t SignedTwist(int32_t degrees, int32_t clockwise);

// Fills the two 720-entry arrays: sine and cosine parts (times 1000) of the
// twist angle at each radial step, for the signed twist and the ring width,
// with R the circle's radius. Without rings every step is sine 0, cosine 1000.
void BuildTwistTable(int32_t twist, double width, double radius, double* sine, double* cosine);
