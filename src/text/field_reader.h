// Reader for short texts of blank-separated fields in the system's ANSI code
// page, aware of double-byte characters. It never writes, never allocates and
// never reads past a text's terminating zero.
#pragma once

#include <cstdint>

// Lead-byte information of the ANSI code page, set up once at load.
struct LeadByteInfo {
    uint8_t ranges[12];   // up to six inclusive (low, high) pairs; a low byte of 0 ends the list
    uint32_t maxCharSize; // largest number of bytes in one character
    int32_t doubleByte;   // true when maxCharSize > 1
};
extern LeadByteInfo LeadByteTable;

// Fills LeadByteTable from GetCPInfo(CP_ACP); on failure no ranges and not double-byte.
void SetupLeadByteTable();

// The platform's lead-byte test, false on a code page that is not double-byte.
bool IsLeadByte(unsigned char byte);
// The next character's position: two bytes on after a lead byte of the
// table's ranges, one otherwise. It never passes the terminating zero: at the
// zero it stays, and a lead byte just before the zero is one byte long.
// Null gives null.
const char* NextChar(const char* position);
// The character code at the position: a byte value, or lead byte | next byte << 8; null gives 0.
uint16_t GetChar(const char* position);
// The first character at or after the position that is not a blank (code
// <= 32: the space and every control character), or the terminating zero.
const char* SkipBlanks(const char* position);
// The first position at or after the given one holding the single-byte
// character; null when the text ends first (or the position is null or at the end).
const char* FindChar(const char* position, uint16_t character);
// The decimal number at the position, wrapping in 32 bits; 0 for null or an empty text.
int32_t ParseInt(const char* position);
// The start of field n (counted from 0), or null when the text has none.
const char* GetField(const char* text, int32_t n);
// ParseInt of field n, or 0 when it is missing; *found (if given) tells which.
int32_t GetFieldInt(const char* text, int32_t n, int32_t* found);
// Case-insensitive equality as the platform compares texts (lstrcmpiA).
bool TextEqualNoCase(const char* a, const char* b);
