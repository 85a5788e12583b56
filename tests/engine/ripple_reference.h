// A plain, pixel-at-a-time model of the ripple, written from the effect's
// definition for the tests to compare the engine with.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine_fixture.h"

struct ReferenceParms {
    int degrees, clockwise, width, highQuality;
};

// The twist table for the signed twist, the ring width and the radius.
void ReferenceTwistTable(int twist, double width, double radius, double* sine, double* cosine);

// The model's geometry of one call: rectangle, centre, aspect factors, circle
// and twist table.
struct ReferenceGeometry {
    int left, top, right, bottom;
    int ringWidth;
    double cx, cy, xMul, xDiv, yMul, yDiv, R, R2;
    double ts[720], tc[720];
};

// The geometry for the signed twist, the ring width and the inclusive
// rectangle.
void MakeReferenceGeometry(int twist, int ringWidth, int left, int top, int right, int bottom,
                           ReferenceGeometry* geometry);

// The source position of destination pixel (x, y): turned inside the
// ellipse, its own position outside it, the row clamped to the rectangle.
void ReferenceSourcePosition(const ReferenceGeometry& geometry, int x, int y, double* sx,
                             double* sy);

// The index of the first of n doubles whose bits differ (so 0 differs from
// -0), or -1 when all agree bit for bit.
inline int FirstBitDifference(const double* a, const double* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (memcmp(a + i, b + i, sizeof *a) != 0)
            return i;
    return -1;
}

// Renders every row of the inclusive rectangle into the destination, or only
// rows top to lastRow when lastRow is smaller. Rows and pixels the frames do
// not have are skipped or read as the engine treats them: a destination row
// off the frame is skipped, a row reaching past the frame's right edge is cut
// there, a nearest or snapped read off the source frame takes the background,
// and a blended read off it counts as zero bytes.
void ReferenceRipple(const ReferenceParms& parms, int pixelType, int left, int top, int right,
                     int bottom, const uint8_t* background, TestFrame* source,
                     TestFrame* destination, long long lastRow = 0x7fffffffffffLL);
