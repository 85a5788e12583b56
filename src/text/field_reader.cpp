// The text field reader: characters, blanks, fields and numbers of short
// ANSI texts, with the code page's lead-byte ranges taken once at load.
#include "text/field_reader.h"

#include <windows.h>

#include <cstring>

LeadByteInfo LeadByteTable;

static const uint16_t kBlankMax = 32;       // blanks: the space and every control character
static const uint16_t kFirstPrintable = 32; // codes below it are skipped inside a number
static const uint16_t kSpace = 32;
static const uint16_t kQuote = 34;
static const uint16_t kMinus = 45;
static const uint16_t kDigit0 = 48;
static const uint16_t kDigit9 = 57;
static const int kRangePairs = 6;

void SetupLeadByteTable()
{
    CPINFO info;
    memset(&LeadByteTable, 0, sizeof LeadByteTable);
    if (!GetCPInfo(CP_ACP, &info))
        return;
    static_assert(sizeof info.LeadByte == sizeof LeadByteTable.ranges, "");
    memcpy(LeadByteTable.ranges, info.LeadByte, sizeof LeadByteTable.ranges);
    LeadByteTable.maxCharSize = info.MaxCharSize;
    LeadByteTable.doubleByte = info.MaxCharSize > 1;
}

bool IsLeadByte(unsigned char byte)
{
    return LeadByteTable.doubleByte && IsDBCSLeadByte(byte);
}

// The lead-byte test of NextChar: the table's ranges alone, not the flag.
static bool InLeadByteRange(unsigned char byte)
{
    const uint8_t* ranges = LeadByteTable.ranges;
    if (ranges[0] == 0 || byte < ranges[0])
        return false;
    for (int pair = 0; pair < kRangePairs; ++pair) {
        const uint8_t low = ranges[2 * pair];
        const uint8_t high = ranges[2 * pair + 1];
        if (low == 0)
            return false;
        if (low <= byte && byte <= high)
            return true;
    }
    return false;
}

const char* NextChar(const char* position)
{
    if (!position)
        return nullptr;
    const unsigned char byte = (unsigned char)*position;
    // Neither the terminating zero nor a lead byte right before it is ever
    // stepped over, so that no caller can be led past the end of the text.
    if (byte == 0)
        return position;
    if (InLeadByteRange(byte) && position[1] != 0)
        return position + 2;
    return position + 1;
}

uint16_t GetChar(const char* position)
{
    if (!position)
        return 0;
    const unsigned char byte = (unsigned char)position[0];
    if (!IsLeadByte(byte))
        return byte;
    // A lead byte is never the zero, so the byte after it is still part of the text.
    return (uint16_t)(byte | (unsigned char)position[1] << 8);
}

const char* SkipBlanks(const char* position)
{
    if (!position)
        return nullptr;
    while (*position != 0 && GetChar(position) <= kBlankMax)
        position = NextChar(position);
    return position;
}

const char* FindChar(const char* position, uint16_t character)
{
    if (!position)
        return nullptr;
    for (; *position != 0; position = NextChar(position)) {
        if (GetChar(position) == character)
            return position;
    }
    return nullptr;
}

int32_t ParseInt(const char* position)
{
    if (!position)
        return 0;
    // Unsigned arithmetic: the value wraps around in 32 bits, and negating
    // the most negative value is defined.
    uint32_t value = 0;
    bool negative = false;
    for (; *position != 0; position = NextChar(position)) {
        const uint16_t c = GetChar(position);
        if (c == kMinus)
            negative = true;
        else if (c >= kDigit0 && c <= kDigit9)
            value = value * 10u + (uint32_t)(c - kDigit0);
        else if (c >= kFirstPrintable)
            break;
    }
    return (int32_t)(negative ? 0u - value : value);
}

// The start of the field after the one at position, or null when there is none.
static const char* SkipField(const char* position)
{
    const char* delimiter;
    if (GetChar(position) == kQuote)
        delimiter = FindChar(NextChar(position), kQuote);
    else
        delimiter = FindChar(position, kSpace);
    if (!delimiter)
        return nullptr;
    return SkipBlanks(NextChar(delimiter));
}

const char* GetField(const char* text, int32_t n)
{
    if (!text)
        return nullptr;
    const char* position = SkipBlanks(text);
    for (int32_t field = 0; field < n && position; ++field)
        position = SkipField(position);
    return position;
}

int32_t GetFieldInt(const char* text, int32_t n, int32_t* found)
{
    const char* field = GetField(text, n);
    if (found)
        *found = field ? 1 : 0;
    return field ? ParseInt(field) : 0;
}

bool TextEqualNoCase(const char* a, const char* b)
{
    return lstrcmpiA(a, b) == 0;
}
