// The module's string table as the module loads it, and formatting an entry
// into a new block.
#include <gtest/gtest.h>

#include "expected_texts.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "iat_patch.h"
#include "module_library.h"
#include "resource_ids.h"
#include "text/string_resource.h"

namespace
{


TEST(LoadStringResource, EntriesOfTheStringTable)
{
    const struct {
        unsigned id;
        std::string text;
    } cases[] = {
        {IDS_PARMS_FORMAT, "%d %d %d %d"}, {IDS_MENU_ENTRY, "Distortion>Circular Ripple"},
        {IDS_CATEGORY, "Distortion"},      {IDS_HELP_CAPTION, "Circular Ripple"},
        {IDS_HELP_TEXT, kHelpText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        char buffer[1024];
        // The returned length leaves out the terminating zero: the format entry gives 11.
        EXPECT_EQ(LoadStringResource(c.id, buffer, sizeof buffer), (int)c.text.size());
        EXPECT_EQ(buffer, c.text);
    }
    const std::string help = kHelpText;
    // These two checks pin the expected text itself, so an accidental edit of kHelpText shows up
    // even if the resource was changed along with it.
    EXPECT_EQ(help.size(), 492u);
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 6);
}

TEST(LoadStringResource, MissingEntryLeavesAnEmptyText)
{
    // Old contents show that a missing entry still writes a terminating zero, so callers never see
    // stale text.
    char buffer[16] = "left over";
    EXPECT_EQ(LoadStringResource(12345, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(FormatStringResource, FormatsIntoABlockOfTheCapacity)
{
    char* text = FormatStringResource(128, IDS_PARMS_FORMAT, 1, -2, 3, -4);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "1 -2 3 -4");
    // GlobalSize reports the whole block, 16 bytes more than the capacity of 128 asked for.
    EXPECT_EQ(GlobalSize(GlobalHandle(text)), 144u);
    FreeModuleBlock(text);
}

TEST(FormatStringResource, MissingEntryOrNoMemoryGivesNull)
{
    GlobalMemoryWatch watch(GetModuleHandleA(nullptr));
    // The entry has to be loaded before the block is allocated; in the opposite order the count
    // below would not stay 0.
    EXPECT_EQ(FormatStringResource(128, 12345, 1), nullptr);
    EXPECT_EQ(watch.Allocations(), 0) << "a missing entry allocates nothing";
    for (bool failLock : {false, true}) {
        SCOPED_TRACE(failLock ? "lock fails" : "allocation fails");
        watch.FailAt(1, failLock);
        EXPECT_EQ(FormatStringResource(128, IDS_PARMS_FORMAT, 1, 2, 3, 4), nullptr);
        // After a failed lock the block taken for the text must have been given back.
        EXPECT_TRUE(watch.Outstanding().empty());
    }
}

} // namespace
