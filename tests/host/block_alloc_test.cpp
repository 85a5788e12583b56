// BlockAlloc / BlockFree: rounding, locked moveable blocks, failures.
#include <gtest/gtest.h>

#include "host/block_alloc.h"
#include "iat_patch.h"

// The size is (request / 16 + 1) * 16, so an exact multiple still moves up a step: 15 gives 16, 16
// gives 32 and 1000 gives 62 * 16 + 16 = 1008. Even a request of 0 yields a real block of 16
// bytes.
TEST(BlockAlloc, RoundsToNextMultipleOf16StrictlyAbove)
{
    const struct { int request; SIZE_T size; } cases[] = {
        {0, 16}, {1, 16}, {15, 16}, {16, 32}, {20, 32}, {31, 32}, {128, 144}, {1000, 1008},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        void* block = BlockAlloc(c.request);
        ASSERT_NE(block, nullptr);
        HGLOBAL handle = GlobalHandle(block);
        ASSERT_NE(handle, nullptr);
        EXPECT_NE((void*)handle, block) << "a moveable block's handle is not its pointer";
        EXPECT_EQ(GlobalSize(handle), c.size);
        EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 1u);
        BlockFree(block);
    }
}

// Rounded strictly up, 0x7FFFFFFF would become 0x80000000, one past the largest int, and -16 would
// become 0. Both must end in null, not in a small block.
TEST(BlockAlloc, HugeRequestsFailWithoutWrapping)
{
    EXPECT_EQ(BlockAlloc(0x7FFFFFFF), nullptr);
    EXPECT_EQ(BlockAlloc(-16), nullptr);
}

TEST(BlockFree, NullIsIgnoredAndEveryBlockIsFreed)
{
    GlobalMemoryWatch watch(GetModuleHandleA(nullptr));
    BlockFree(nullptr);
    void* a = BlockAlloc(20);
    void* b = BlockAlloc(20);
    EXPECT_EQ(watch.Outstanding().size(), 2u);
    BlockFree(a);
    BlockFree(b);
    EXPECT_TRUE(watch.Outstanding().empty());
}

// FailAt(1) hits the next allocation, or with failLock the next lock. In the second case a block
// already exists, hence the check for leftovers.
TEST(BlockAlloc, FailedAllocationOrLockGivesNullAndKeepsNothing)
{
    GlobalMemoryWatch watch(GetModuleHandleA(nullptr));
    watch.FailAt(1);
    EXPECT_EQ(BlockAlloc(20), nullptr);
    watch.FailAt(1, /*failLock=*/true);
    EXPECT_EQ(BlockAlloc(20), nullptr);
    EXPECT_TRUE(watch.Outstanding().empty()) << "a block that could not be locked is freed again";
}
