// The twist profile: sine and cosine parts of the twist angle at each of the
// 720 radial steps from the centre to the rim.
#include "engine/twist_table.h"

#include <cmath>

// These two are the effect's own values, not rounded forms of the library's
// pi: every table entry, and so every twisted pixel, depends on them as they
// stand. A more exact pi would move pixels.
static const double kTwoPi = 6.283185308;
static const double kPi = 3.1415926;
static const double kPerStep = 1.0 / 720;   // a multiplication, not a division by 720
static const double kPerDegree = 1.0 / 180; // degrees times pi to radians
static const double kTableScale = 1000;

int32_t SignedTwist(int32_t degrees, int32_t clockwise)
{
    // In 64 bits, so that negating INT32_MIN cannot overflow.
    const int64_t twist = clockwise ? (int64_t)degrees : -(int64_t)degrees;
    return (int32_t)(twist % 360);
}

void BuildTwistTable(int32_t twist, double width, double radius, double* sine, double* cosine)
{
    if (!HasRings(width)) {
        for (int i = 0; i < kTwistSteps; ++i) {
            sine[i] = 0;
            cosine[i] = kTableScale;
        }
        return;
    }
    const double t = twist;
    for (int i = 0; i < kTwistSteps; ++i) {
        const double s = sin(i * kTwoPi / width);
        const double m = ((radius - (i * radius) * kPerStep) * t / radius) * kPi;
        const double a = (s * m) * kPerDegree;
        sine[i] = sin(a) * kTableScale;
        cosine[i] = cos(a) * kTableScale;
    }
}
