// Warnings about parameter texts that the module reads otherwise than a
// person may expect: no numbers, more than four fields, ring width 0 or
// below, degrees outside -360..360. fxhost still hands the text over; the
// warning says what the module makes of it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"

// The four numbers of a parameter text "D C W Q" as the module reads them.
struct ParameterValues {
    int32_t degrees = 0;
    int32_t clockwise = 0;
    int32_t width = 0;
    int32_t quality = 0;
};

// The reading of a plain text: fields of an optional minus and digits,
// each within 32 bits, between spaces, a missing field being 0. None for
// any other text, whose reading only the module can tell.
std::optional<ParameterValues> PlainReading(const std::string& text);

// The module's own reading of a text (in the ANSI code page); none when
// the module cannot tell it.
typedef std::function<std::optional<ParameterValues>(const std::string& text)> ModuleReading;

// Whether the module reads the ring width otherwise than it looks: 0 or
// below.
bool WidthIsUnusual(int32_t width);
// What the module makes of such a width, after "--width W " in every
// message that explains it: "makes no rings: the module leaves the picture
// unchanged", or for a negative one the rings of its magnitude, twisted the
// other way.
std::string WidthEffect(int32_t width);
// Whether the module turns the degrees into another twist: outside
// -360..360.
bool DegreesAreUnusual(int32_t degrees);
// What the module makes of such degrees, in the words of every message
// that explains them: "only the remainder of the division by 360 counts,
// so the module twists by 40 degrees" (the remainder keeps the sign).
std::string DegreesEffect(int32_t degrees);

// The warnings the options deserve, one line each, without a prefix. The
// module is asked (moduleReading) only for a --params text that is not
// plain.
std::vector<std::string> ParameterWarnings(const ApplyOptions& options,
                                           const ModuleReading& moduleReading);
