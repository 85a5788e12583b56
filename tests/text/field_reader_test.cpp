// The text field reader under a single-byte ANSI code page: fields, numbers,
// blanks and quotes, and no read past a text's terminating zero.
#include <gtest/gtest.h>

#include <windows.h>

#include "field_cases.h"
#include "text/field_reader.h"

namespace
{

// Checks the precondition of the other FieldReaderSingleByte tests: what they expect of bytes
// above 0x7F holds only where the ANSI code page has no lead bytes. A failed ASSERT ends just this
// test, so the others still run and may then fail for the same cause.
TEST(FieldReaderSingleByte, CodePageHasNoLeadBytes)
{
    CPINFO info;
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    ASSERT_EQ(info.MaxCharSize, 1u)
        << "this program must run under a single-byte code page, not " << GetACP();
    EXPECT_EQ(LeadByteTable.maxCharSize, 1u);
    EXPECT_FALSE(LeadByteTable.doubleByte);
    EXPECT_EQ(LeadByteTable.ranges[0], 0);
}

TEST(FieldReaderSingleByte, EveryByteIsOneCharacter)
{
    // Starts at 1 because a zero is the terminator, which NextChar does not step over.
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // The 'x' gives each byte a possible partner: if one were taken for a lead byte, NextChar
        // would land on text + 2.
        const char text[] = {(char)byte, 'x', 0};
        EXPECT_FALSE(IsLeadByte((unsigned char)byte));
        EXPECT_EQ(NextChar(text), text + 1);
        // The code must come back unsigned even where char is signed: byte 0x82 reads as 130, not
        // -126.
        EXPECT_EQ(GetChar(text), byte);
    }
}

TEST(FieldReaderSingleByte, FieldsTable)
{
    for (const FieldCase& c : AsciiFieldCases())
        CheckFieldCase(c);
    // Bytes that would be lead bytes elsewhere are single characters here:
    // the space after one separates fields, and a number ends before them.
    const FieldCase highBytes[] = {
        {"\x81 7", 1, true, 7, 2}, {"\x82\x54 5", 1, true, 5, 3}, {"12\x82\x54", 0, true, 12, 0},
        {"-\x82", 0, true, 0, 0},  {"7 \x82", 1, true, 0, 2},     {"7 \x82", 2, false, 0, -1},
    };
    // The first text shows the difference from code page 932: here the space at offset 1
    // separates, so field 1 is the 7 at offset 2, while there the same text has no field 1.
    for (const FieldCase& c : highBytes)
        CheckFieldCase(c);
}

TEST(FieldReaderSingleByte, EveryOperationStopsAtTheZero)
{
    const char* texts[] = {"",      " ",      "7",       "-",  "\"",
                           "\"a 1", "1 2 ",   "12-3",    "\t", "0 0 360 1 36 0",
                           "\x81",  "7 \x82", "\xff\xff"};
    for (const char* text : texts)
        CheckEveryOperationStopsAtZero(text);
}

// The zero of "ab" is at offset 2, so offset 3 is the first byte of the no-access page. The
// volatile access keeps the compiler from dropping a read whose result is unused.
TEST(FieldReader, GuardedTextFaultsAreCounted)
{
    // The over-read check itself: a read of the byte after the zero is seen.
    EXPECT_EQ(OverReads("ab", [](const char* text) { (void)*(volatile const char*)(text + 3); }),
              1);
    // The counterpart: reading the terminating zero itself is allowed and must not count.
    EXPECT_EQ(OverReads("ab", [](const char* text) { (void)*(volatile const char*)(text + 2); }),
              0);
}

// A null text differs from an empty one: GetField finds field 0 of "" at offset 0, but gives null
// for a null text.
TEST(FieldReader, NullPositionsAndTexts)
{
    EXPECT_EQ(NextChar(nullptr), nullptr);
    EXPECT_EQ(GetChar(nullptr), 0);
    EXPECT_EQ(SkipBlanks(nullptr), nullptr);
    EXPECT_EQ(FindChar(nullptr, ' '), nullptr);
    EXPECT_EQ(ParseInt(nullptr), 0);
    EXPECT_EQ(GetField(nullptr, 0), nullptr);
    int32_t found = -1;
    EXPECT_EQ(GetFieldInt(nullptr, 0, &found), 0);
    EXPECT_EQ(GetFieldInt(nullptr, 0, nullptr), 0);
}

TEST(FieldReader, SkipBlanksAndFindChar)
{
    const struct {
        const char* text;
        int afterBlanks; // offset SkipBlanks reaches
        int space;       // offset FindChar(' ') finds, -1 for none
        int quote;       // offset FindChar('"') finds, -1 for none
    } cases[] = {
        {"", 0, -1, -1},  {"   ", 3, 0, -1},      {"\x01\x1f!", 2, -1, -1}, {"ab c", 0, 2, -1},
        {" x", 1, 0, -1}, {"a\tb\"c d", 0, 5, 3}, {"\"", 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        // Control characters count as blanks here, so "\x01\x1f!" skips to offset 2; a text of
        // blanks alone ends at its zero.
        EXPECT_EQ(SkipBlanks(c.text) - c.text, c.afterBlanks);
        const char* space = FindChar(c.text, ' ');
        // FindChar matches the exact character: in a\tb"c d the tab at offset 1 is passed over and
        // the space is found at offset 5.
        EXPECT_EQ(space ? space - c.text : -1, c.space);
        const char* quote = FindChar(c.text, '"');
        EXPECT_EQ(quote ? quote - c.text : -1, c.quote);
    }
}

TEST(FieldReader, ParseIntStartsAtThePositionGiven)
{
    const char text[] = "ab 123 -4";
    // ParseInt does not search ahead for a number: the letter at the start ends it at once, giving
    // 0.
    EXPECT_EQ(ParseInt(text), 0);
    EXPECT_EQ(ParseInt(text + 3), 123);
    // Starting inside a number reads just the rest of it, and the space after it keeps the later
    // minus out.
    EXPECT_EQ(ParseInt(text + 4), 23);
    EXPECT_EQ(ParseInt(text + 7), -4);
}

// The "abc"/"abcd" and "abc"/"" pairs make sure that a text is not equal to one it merely begins
// with.
TEST(FieldReader, TextEqualNoCase)
{
    const struct {
        const char *a, *b;
        bool equal;
    } cases[] = {
        {"msctls_trackbar32", "MSCTLS_TRACKBAR32", true},
        {"Button", "button", true},
        {"", "", true},
        {"abc", "abd", false},
        {"abc", "abcd", false},
        {"abc", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(TextEqualNoCase(c.a, c.b), c.equal);
    }
}

} // namespace
