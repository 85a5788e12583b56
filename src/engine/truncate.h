// The engine's one conversion from double to integer: truncation toward zero.
#pragma once

#include <emmintrin.h>

#include <cstdint>

// Truncates toward zero. NaN and values outside the 32-bit range give
// INT32_MIN, the processor's own answer for them, so that no double reaching
// this conversion is undefined behaviour.
static inline int32_t TruncateToInt(double value)
{
    return _mm_cvttsd_si32(_mm_set_sd(value));
}
