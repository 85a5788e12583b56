// The effect's parameter record, its defaults, its text form "%d %d %d %d"
// and the direction id derived from the degrees.
#pragma once

#include <cstdint>

#include "text/string_resource.h"

struct RippleParms {
    int32_t degrees;   // twist in degrees
    int32_t clockwise; // non-zero: clockwise first
    // 216 to 223, derived from the degrees whenever a text is read. The
    // dialog never changes it, so it may disagree with degrees moved there:
    // the text form does not carry it.
    int32_t directionId;
    int32_t width;       // ring width
    int32_t highQuality; // non-zero: bilinear resampling
};
static_assert(sizeof(RippleParms) == 20, "");

// Reads a parameter text (null: the defaults 90 1 100 0) into the record, or
// into a new BlockAlloc record when none is given. Null only when that
// allocation fails.
RippleParms* ParseRippleParms(const char* text, RippleParms* record);
// One of the direction ids 216 to 223 for the degrees.
int32_t DirectionIconId(int32_t degrees);
