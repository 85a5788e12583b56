// A plain, pixel-at-a-time model of the ripple, written from the effect's
// definition for the tests to compare the engine with.
#pragma once

#include <cstdint>

#include "engine_fixture.h"

struct ReferenceParms {
    int degrees, clockwise, width, highQuality;
};

// The twist table for the signed twist, the ring width and the radius.
void ReferenceTwistTable(int twist, double width, double radius, double* sine, double* cosine);

// Renders every row of the inclusive rectangle into the destination, or only
// rows top to lastRow when lastRow is smaller. Rows and pixels the frames do
// not have are skipped or read as the engine treats them: a destination row
// off the frame is skipped, a row reaching past the frame's right edge is cut
// there, a nearest or snapped read off the source frame takes the background,
// and a blended read off it counts as zero bytes.
void ReferenceRipple(const ReferenceParms& parms, int pixelType, int left, int top, int right,
                     int bottom, const uint8_t* background, TestFrame* source,
                     TestFrame* destination, long long lastRow = 0x7fffffffffffLL);
