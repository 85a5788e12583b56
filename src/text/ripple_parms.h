// The effect's parameter record, its defaults, its text form "%d %d %d %d"
// and the direction id derived from the degrees.
#pragma once

#include <cstdint>

struct RippleParms {
    int32_t degrees;       // twist in degrees
    int32_t clockwise;     // non-zero: clockwise first
    int32_t directionId;   // 216 to 223, derived from the degrees
    int32_t width;         // ring width
    int32_t highQuality;   // non-zero: bilinear resampling
};
static_assert(sizeof(RippleParms) == 20, "");

// Reads a parameter text (null: the defaults 90 1 100 0) into the record, or
// into a new BlockAlloc record when none is given. Null only when that
// allocation fails.
RippleParms* ParseRippleParms(const char* text, RippleParms* record);
// One of the direction ids 216 to 223 for the degrees.
int32_t DirectionIconId(int32_t degrees);
// Loads string-table entry id into the buffer (made empty first); the number
// of characters copied.
int LoadStringResource(unsigned id, char* buffer, int capacity);
// A new BlockAlloc text of capacity bytes: entry id formatted with the
// 32-bit values that follow; null when the entry is missing or empty or the
// memory cannot be had. The caller owns the text.
char* FormatStringResource(int capacity, unsigned id, ...);
