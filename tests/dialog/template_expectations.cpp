// Expected contents of template 101 and the item checks of the template tests.
#include "template_expectations.h"

#include <gtest/gtest.h>

#include <cstring>

// Lists the nine controls expected in template 101 and checks that a finished template carries its
// resource's items unchanged. ExpectItemsMoved parses both buffers with ParseDialogTemplate, takes
// the shift from the first item and holds the others to it.
const ExpectedItem kExpectedItems[9] = {
    {30000, 0x0080, nullptr, L"Circular Ripple", 0x50010000, 13, 5, 80, 14},
    {65535, 0x0082, nullptr, L"Width", 0x50020000, 14, 25, 46, 8},
    {226, 0x0082, nullptr, L"100", 0x50020002, 78, 25, 15, 8},
    {225, 0, L"msctls_trackbar32", L"0 0 360 1 36 0", 0x50000005, 13, 35, 80, 12},
    {203, 0x0080, nullptr, L"Clockwise", 0x50000002, 28, 74, 50, 12},
    {65535, 0x0082, nullptr, L"Degrees", 0x50020000, 14, 49, 46, 8},
    {202, 0x0082, nullptr, L"360", 0x50020002, 78, 49, 15, 8},
    {200, 0, L"msctls_trackbar32", L"0 0 360 1 36 0", 0x50000005, 13, 59, 80, 12},
    {224, 0x0080, nullptr, L"High Quality", 0x50010002, 28, 88, 54, 12},
};

bool SameClassName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Adding 3 and clearing the two low bits rounds up to a multiple of 4: 25 becomes 28, while 24
// stays 24.
DWORD AlignUp4(DWORD offset)
{
    return (offset + 3) & ~3u;
}

void ExpectItemsMoved(const std::vector<BYTE>& resource, const BYTE* finished, DWORD finishedSize,
                      DWORD firstItemOffset)
{
    const ParsedTemplate before = ParseDialogTemplate(resource.data(), (DWORD)resource.size());
    const ParsedTemplate after = ParseDialogTemplate(finished, finishedSize);
    ASSERT_TRUE(before.ok && after.ok) << before.error << after.error;
    ASSERT_EQ(after.items.size(), before.items.size());
    ASSERT_FALSE(after.items.empty());
    EXPECT_EQ(after.items[0].offset, firstItemOffset);
    // Signed, because the items may also move towards the start, where a DWORD difference would
    // wrap.
    const long shift = (long)after.items[0].offset - (long)before.items[0].offset;
    for (size_t i = 0; i < before.items.size(); ++i) {
        SCOPED_TRACE(i);
        const TemplateItem& b = before.items[i];
        const TemplateItem& a = after.items[i];
        EXPECT_EQ((long)a.offset - (long)b.offset, shift);
        // Asserted before the memcmp, which takes its length from the resource's item and must not
        // run past the finished one.
        ASSERT_EQ(a.end - a.offset, b.end - b.offset);
        EXPECT_EQ(memcmp(finished + a.offset, resource.data() + b.offset, b.end - b.offset), 0);
    }
}
