// Field-reader cases that hold under every ANSI code page (their texts are
// plain ASCII), and the checks that run one case on a guarded text.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fenced_memory.h"
#include "text/field_reader.h"

// Field n of text: whether it is found, what it reads, and where it starts
// (offset from the text's start; -1 when not checked).
struct FieldCase {
    std::string text;
    int32_t n;
    bool found;
    int32_t value;
    int start;
};

inline const std::vector<FieldCase>& AsciiFieldCases()
{
    static const std::vector<FieldCase> cases = {
        // A trackbar's set-up text: six fields, no seventh.
        {"0 0 360 1 36 0", 0, true, 0, 0},
        {"0 0 360 1 36 0", 1, true, 0, 2},
        {"0 0 360 1 36 0", 2, true, 360, 4},
        {"0 0 360 1 36 0", 3, true, 1, 8},
        {"0 0 360 1 36 0", 4, true, 36, 10},
        {"0 0 360 1 36 0", 5, true, 0, 13},
        {"0 0 360 1 36 0", 6, false, 0, -1},
        // The default parameter text.
        {"90 1 100 0", 0, true, 90, 0},
        {"90 1 100 0", 1, true, 1, 3},
        {"90 1 100 0", 2, true, 100, 5},
        {"90 1 100 0", 3, true, 0, 9},
        {"90 1 100 0", 4, false, 0, -1},
        // Leading blanks, empty texts, blanks at the end.
        {"   42", 0, true, 42, 3},
        {" \t\r\n 42", 0, true, 42, 5},
        {"", 0, true, 0, 0},
        {"", 1, false, 0, -1},
        {"    ", 0, true, 0, 4},
        {"    ", 1, false, 0, -1},
        {"1 2 ", 2, true, 0, 4},
        {"1 2 ", 3, false, 0, -1},
        {"1     2", 1, true, 2, 6},
        {"  8 9", -1, true, 8, 2},
        // Signs: every minus before the end counts, a plus ends the number.
        {"12-3", 0, true, -123, 0},
        {"--5", 0, true, -5, 0},
        {"-", 0, true, 0, 0},
        {"-0", 0, true, 0, 0},
        {"+7", 0, true, 0, 0},
        {"7+", 0, true, 7, 0},
        {"5x 6", 0, true, 5, 0},
        {"5x 6", 1, true, 6, 3},
        // Control characters are skipped inside a number and do not separate fields.
        {"1\t2 3", 0, true, 12, 0},
        {"1\t2 3", 1, true, 3, 4},
        {"1\t2", 1, false, 0, -1},
        {"1 \t2", 1, true, 2, 3},
        // Quotes group a field when fields are skipped; a quoted field reads 0.
        {"\"a b\" 7", 1, true, 7, 6},
        {"\"a b\"7", 1, true, 7, 5},
        {"\"5\"", 0, true, 0, 0},
        {"\"a 1", 1, false, 0, -1},
        {"\"", 1, false, 0, -1},
        {"\"a\" \"b c\" 9", 2, true, 9, 10},
        // 32-bit wrap-around, without an overflow check.
        {"2147483647", 0, true, INT_MAX, 0},
        {"2147483648", 0, true, INT_MIN, 0},
        {"-2147483648", 0, true, INT_MIN, 0},
        {"-2147483649", 0, true, INT_MAX, 0},
        {"4294967296", 0, true, 0, 0},
        {"4294967297", 0, true, 1, 0},
        {"99999999999", 0, true, 1215752191, 0}, // 99999999999 - 23 * 2^32
    };
    return cases;
}

// Runs GetField and GetFieldInt for the case on a guarded copy of its text.
inline void CheckFieldCase(const FieldCase& c)
{
    SCOPED_TRACE(testing::Message() << "field " << c.n << " of '" << c.text << "'");
    const int overReads = OverReads(c.text, [&](const char* text) {
        const char* field = GetField(text, c.n);
        EXPECT_EQ(field != nullptr, c.found);
        if (field && c.start >= 0) {
            EXPECT_EQ(field - text, c.start);
        }
        int32_t found = -7;
        EXPECT_EQ(GetFieldInt(text, c.n, &found), c.value);
        EXPECT_EQ(found, c.found ? 1 : 0);
        EXPECT_EQ(GetFieldInt(text, c.n, nullptr), c.value);
    });
    EXPECT_EQ(overReads, 0);
}

// Every operation of the reader on the guarded text: none may read past its zero.
inline void CheckEveryOperationStopsAtZero(const std::string& text)
{
    SCOPED_TRACE(testing::Message() << "text '" << text << "'");
    const int overReads = OverReads(text, [&](const char* guarded) {
        const char* end = guarded + text.size();
        const char* p = guarded;
        for (int steps = 0; *p != 0 && steps <= (int)text.size(); ++steps) {
            GetChar(p);
            IsLeadByte((unsigned char)*p);
            SkipBlanks(p);
            FindChar(p, ' ');
            FindChar(p, '"');
            ParseInt(p);
            p = NextChar(p);
        }
        EXPECT_EQ(p, end) << "stepping character by character ends at the zero";
        EXPECT_EQ(NextChar(end), end) << "the zero is never stepped over";
        EXPECT_EQ(GetChar(end), 0);
        EXPECT_EQ(SkipBlanks(end), end);
        EXPECT_EQ(FindChar(end, ' '), nullptr);
        EXPECT_EQ(ParseInt(end), 0);
        for (int32_t n = 0; n <= (int32_t)text.size() + 1; ++n)
            GetFieldInt(guarded, n, nullptr);
        EXPECT_TRUE(TextEqualNoCase(guarded, text.c_str()));
    });
    EXPECT_EQ(overReads, 0);
}
