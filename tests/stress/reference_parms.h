// An independent reading of parameter texts, by the rules the module's field
// reader follows, over a text's bytes with every access bounds-checked, and
// the text a record is written as. The stress parts compare the module's
// records and texts with them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "text/ripple_parms.h"

// What the ANSI code page of this process says about double-byte characters.
struct CodePageRules {
    UINT codePage;
    BYTE leadRanges[MAX_LEADBYTES];
    UINT maxCharSize;
    bool doubleByte;
};
const CodePageRules& AnsiRules();

// The record the module must make from the text (null: no text).
RippleParms ExpectedParms(const std::string* text);
int32_t ExpectedDirectionId(int32_t degrees);

// "d c w q": the parameter text the module makes from a record.
std::string ParmsText(const RippleParms& record);
