// The text field reader under a double-byte ANSI code page (932): lead bytes
// start two-byte characters, and a lead byte right before the terminating
// zero never leads a read past it.
#include <gtest/gtest.h>

#include <windows.h>

#include "field_cases.h"
#include "text/field_reader.h"

namespace
{

bool InCodePageRanges(const CPINFO& info, int byte)
{
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
        if (info.LeadByte[i] <= byte && byte <= info.LeadByte[i + 1])
            return true;
    }
    return false;
}

class FieldReaderDoubleByte : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 932u) << "this program must run under the Japanese code page";
        ASSERT_TRUE(GetCPInfo(CP_ACP, &info_));
        ASSERT_EQ(info_.MaxCharSize, 2u);
        ASSERT_NE(info_.LeadByte[0], 0) << "the code page reports lead-byte ranges";
    }
    CPINFO info_;
};

TEST_F(FieldReaderDoubleByte, TableHoldsTheCodePagesRanges)
{
    EXPECT_EQ(memcmp(LeadByteTable.ranges, info_.LeadByte, sizeof LeadByteTable.ranges), 0);
    EXPECT_EQ(LeadByteTable.maxCharSize, 2u);
    EXPECT_TRUE(LeadByteTable.doubleByte);
    // Code page 932 starts double-byte characters with 0x81 to 0x9F and 0xE0 to 0xFC.
    EXPECT_TRUE(InCodePageRanges(info_, 0x81));
    EXPECT_TRUE(InCodePageRanges(info_, 0xFC));
    EXPECT_FALSE(InCodePageRanges(info_, 0xA0));
    EXPECT_FALSE(InCodePageRanges(info_, 'A'));
}

TEST_F(FieldReaderDoubleByte, LeadBytesStartTwoByteCharacters)
{
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const bool lead = InCodePageRanges(info_, byte);
        const char text[] = {(char)byte, 'x', 0};
        EXPECT_EQ(IsLeadByte((unsigned char)byte), lead);
        EXPECT_EQ(NextChar(text), text + (lead ? 2 : 1));
        // The code has the lead byte low and the byte after it high.
        EXPECT_EQ(GetChar(text), lead ? (byte | 'x' << 8) : byte);
    }
}

TEST_F(FieldReaderDoubleByte, LeadByteBeforeTheZeroIsOneCharacter)
{
    const int overReads = OverReads("7\x82", [](const char* text) {
        const char* lead = text + 1;
        EXPECT_EQ(NextChar(lead), lead + 1) << "stops at the zero";
        EXPECT_EQ(GetChar(lead), 0x82) << "the zero adds nothing to the code";
        EXPECT_EQ(ParseInt(text), 7);
        EXPECT_EQ(FindChar(lead, ' '), nullptr);
    });
    EXPECT_EQ(overReads, 0);
}

TEST_F(FieldReaderDoubleByte, FieldsTable)
{
    for (const FieldCase& c : AsciiFieldCases())
        CheckFieldCase(c);
    // The byte after a lead byte belongs to its character whatever its value:
    // a space there separates nothing. A number ends before a double-byte
    // character (fullwidth digit five, 0x82 0x54).
    const FieldCase doubleByte[] = {
        {"\x81 7", 1, false, 0, -1},
        {"\x81  7", 1, true, 7, 3},
        {"\x82\x54 5", 1, true, 5, 3},
        {"12\x82\x54", 0, true, 12, 0},
        {"12\x82\x54"
         "5",
         0, true, 12, 0},
        {"\"\x82\x54 \" 9", 1, true, 9, 6},
        {"-\x82", 0, true, 0, 0},
        {"7 \x82", 1, true, 0, 2},
        {"7 \x82", 2, false, 0, -1},
        {"\x82", 0, true, 0, 0},
        {"\x82", 1, false, 0, -1},
        {"\"\x82", 1, false, 0, -1},
    };
    for (const FieldCase& c : doubleByte)
        CheckFieldCase(c);
}

TEST_F(FieldReaderDoubleByte, EveryOperationStopsAtTheZero)
{
    const char* texts[] = {"",          " ",      "7",      "\"a 1", "1 2 ",         "\x81",
                           "\x81\x20",  "7 \x82", "\"\x82", "-\x82", "\x82\x54\x82", "\xe0\xfc\xfc",
                           "12\x82\x54"};
    for (const char* text : texts)
        CheckEveryOperationStopsAtZero(text);
}

} // namespace
