// The parameter record: reading the parameter text, the direction id, the
// text FXGetParms gives the host, and what happens when memory runs out.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include <fx/module_exports.h>

#include "fenced_memory.h"
#include "iat_patch.h"
#include "module_library.h"
#include "text/ripple_parms.h"

namespace
{

// Expected record contents, filled by position. The parameter text has four numbers in the same
// order but without directionId, which is derived from degrees, so a case's third number in the
// text is its fourth value here.
struct Values {
    int32_t degrees, clockwise, directionId, width, highQuality;
};

void ExpectRecord(const RippleParms& r, const Values& v)
{
    EXPECT_EQ(r.degrees, v.degrees);
    EXPECT_EQ(r.clockwise, v.clockwise);
    EXPECT_EQ(r.directionId, v.directionId);
    EXPECT_EQ(r.width, v.width);
    EXPECT_EQ(r.highQuality, v.highQuality);
}

TEST(ParseRippleParms, TextsTable)
{
    // Rows combine the field reader's rules with the record's. "1\t0 abc 3 x" gives degrees 10,
    // because the tab is skipped inside the number, then 0 for abc, width 3 and 0 for x. A quoted
    // "45" reads 0, so its direction id is 222, that of 0 degrees. Fields past the fourth are
    // ignored. Only a null text yields the defaults.
    const struct {
        const char* text; // null: no text
        Values expected;
    } cases[] = {
        {nullptr, {90, 1, 219, 100, 0}},
        {"45 0 20 1", {45, 0, 221, 20, 1}},
        // Fields the text lacks read 0, not their defaults.
        {"180", {180, 0, 217, 0, 0}},
        {"", {0, 0, 222, 0, 0}},
        {"   ", {0, 0, 222, 0, 0}},
        {"-2147483648 -1 2147483647 7", {INT_MIN, -1, 222, INT_MAX, 7}},
        {"90 1 100 0 5 6", {90, 1, 219, 100, 0}},
        {"1\t0 abc 3 x", {10, 0, 222, 3, 0}},
        {"\"45\" 0 20 1", {0, 0, 222, 20, 1}},
        {"300 1 100", {300, 1, 223, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no text)");
        RippleParms record;
        // Fills the record with a nonzero pattern, so that a member ParseRippleParms failed to set
        // cannot pass as an expected 0.
        memset(&record, 0xCD, sizeof record);
        if (c.text) {
            const int overReads = OverReads(c.text, [&](const char* text) {
                EXPECT_EQ(ParseRippleParms(text, &record), &record);
            });
            EXPECT_EQ(overReads, 0);
        } else {
            // Null goes straight to the parser, since OverReads takes a std::string, which cannot
            // be built from a null pointer.
            EXPECT_EQ(ParseRippleParms(nullptr, &record), &record);
        }
        ExpectRecord(record, c.expected);
    }
}

// With a null record the parser allocates one and the caller owns it, releasing it with
// FreeModuleBlock.
TEST(ParseRippleParms, WithoutRecordTakesANewBlock)
{
    RippleParms* record = ParseRippleParms("45 0 20 1", nullptr);
    ASSERT_NE(record, nullptr);
    ExpectRecord(*record, {45, 0, 221, 20, 1});
    HGLOBAL handle = GlobalHandle(record);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalSize(handle), 32u);
    EXPECT_TRUE(FreeModuleBlock(record));
}

TEST(ParseRippleParms, FailedAllocationGivesNullAndKeepsNothing)
{
    GlobalMemoryWatch watch(GetModuleHandleA(nullptr));
    for (bool failLock : {false, true}) {
        SCOPED_TRACE(failLock ? "lock fails" : "allocation fails");
        // Armed again before each call, so that both the parsing path and the default path for a
        // null text meet the failure.
        watch.FailAt(1, failLock);
        EXPECT_EQ(ParseRippleParms("1 2 3 4", nullptr), nullptr);
        watch.FailAt(1, failLock);
        EXPECT_EQ(ParseRippleParms(nullptr, nullptr), nullptr);
        // Matters most when the lock fails: the block already exists by then and must be released
        // before null is returned.
        EXPECT_TRUE(watch.Outstanding().empty());
    }
    // A given record needs no memory.
    watch.FailAt(1);
    RippleParms record;
    EXPECT_EQ(ParseRippleParms("1 2 3 4", &record), &record);
    EXPECT_EQ(watch.Allocations(), 0);
}

// Each id covers a sector around a multiple of 45 degrees, and the rows test both sides of each
// border: 22 to 67 give 221, 68 to 112 give 219. The ids do not follow the angle's order. Angles
// from 360 up wrap, so 405 counts as 45 and gives 221. Negative angles do not wrap: -90 gives 222,
// not the 218 or 220 found near 270.
TEST(DirectionIconId, DegreesTable)
{
    const struct {
        int32_t degrees, id;
    } cases[] = {
        {0, 222},    {21, 222},      {22, 221},      {67, 221},  {68, 219},   {90, 219},
        {112, 219},  {113, 216},     {157, 216},     {158, 217}, {180, 217},  {202, 217},
        {203, 218},  {247, 218},     {248, 220},     {292, 220}, {293, 223},  {337, 223},
        {338, 222},  {359, 222},     {360, 222},     {405, 221}, {697, 223},  {698, 222},
        {720, 222},  {-1, 222},      {-45, 222},     {-90, 222}, {-180, 222}, {-270, 222},
        {-359, 222}, {INT_MIN, 222}, {INT_MAX, 216}, // 2147483647 = 360 * 5965232 + 127
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(DirectionIconId(c.degrees), c.id);
    }
}

TEST(FXGetParms, FormatsTheRecordAndReadsBackTheSame)
{
    const struct {
        Values record;
        const char* text;
    } cases[] = {
        {{90, 1, 219, 100, 0}, "90 1 100 0"},
        {{-30, 1, 219, 100, 0}, "-30 1 100 0"},
        {{INT_MIN, INT_MIN, 222, INT_MIN, INT_MIN},
         "-2147483648 -2147483648 -2147483648 -2147483648"},
        {{INT_MAX, 0, 216, -1, 1}, "2147483647 0 -1 1"},
        // The direction id never travels in the text, whatever it holds.
        {{45, 0, 98765, 20, 1}, "45 0 20 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RippleParms record = {c.record.degrees, c.record.clockwise, c.record.directionId,
                              c.record.width, c.record.highQuality};
        FXParmsContext context{};
        context.parameters = &record;
        char* text = FXGetParms(&context);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        // The longest possible text: four numbers of 11 characters, as in -2147483648, and three
        // spaces make 47. The INT_MIN row reaches it.
        EXPECT_LE(strlen(text), 47u);
        RippleParms back;
        ParseRippleParms(text, &back);
        // The id is expected from degrees, not from the original record: 98765 comes back as 221
        // for 45 degrees, and the -30 row's 219 comes back as 222.
        ExpectRecord(back, {c.record.degrees, c.record.clockwise, DirectionIconId(c.record.degrees),
                            c.record.width, c.record.highQuality});
        ASSERT_NE(GlobalHandle(text), nullptr);
        EXPECT_EQ(GlobalSize(GlobalHandle(text)), 144u);
        EXPECT_TRUE(FreeModuleBlock(text));
    }
}

TEST(FXGetParms, NoRecordOrNoMemoryGivesNull)
{
    GlobalMemoryWatch watch(GetModuleHandleA(nullptr));
    FXParmsContext context{};
    // The zero-initialized context has null parameters, which must be noticed before any block is
    // taken.
    EXPECT_EQ(FXGetParms(&context), nullptr);
    EXPECT_EQ(watch.Allocations(), 0) << "nothing is allocated without a record";

    RippleParms record = {90, 1, 219, 100, 0};
    context.parameters = &record;
    for (bool failLock : {false, true}) {
        SCOPED_TRACE(failLock ? "lock fails" : "allocation fails");
        watch.FailAt(1, failLock);
        EXPECT_EQ(FXGetParms(&context), nullptr);
        EXPECT_TRUE(watch.Outstanding().empty());
    }
}

} // namespace
