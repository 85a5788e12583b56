// The engine's work memory: three blocks (sine and cosine arrays, reader),
// each failure giving result 0 with nothing written, reported or kept, and
// every block given back on every way out.
#include <gtest/gtest.h>

#include "engine/ripple_engine.h"
#include "engine_fixture.h"
#include "iat_patch.h"

namespace
{

// Runs ApplyRipple under a GlobalMemoryWatch and checks its result, the blocks it took and the
// blocks still held afterwards. One test makes a chosen block fail, the other lets the render
// finish or cancels it through the global progressLog. MakeContext resets that log, so cancelAt
// has to be set after the context is made.
struct MemoryCase {
    int failAt;
    bool failLock;
};

TEST(ApplyRippleMemory, EachFailedBlockGivesZeroAndLeavesNothingBehind)
{
    const MemoryCase cases[] = {{1, false}, {2, false}, {3, false},
                                {1, true},  {2, true},  {3, true}};
    for (const MemoryCase& c : cases)
        for (int hq = 0; hq <= 1; ++hq) {
            SCOPED_TRACE(testing::Message()
                         << "block " << c.failAt << (c.failLock ? " lock" : "") << " hq " << hq);
            // The untouched frame has the destination's fill start, 2, so equal bytes at the end
            // mean that nothing was written.
            TestFrame source(30, 20, 4, 4, 1), destination(30, 20, 4, 4, 2),
                untouched(30, 20, 4, 4, 2);
            FXEffectContext context = MakeContext(&source, &destination, 4, 2, 3, 27, 18);
            const RippleParms parms = {90, 1, 219, 20, hq};
            GlobalMemoryWatch watch(GetModuleHandleA(nullptr));
            watch.FailAt(c.failAt, c.failLock);
            EXPECT_EQ(ApplyRipple(&context, &parms), 0);
            EXPECT_EQ(watch.Allocations(), c.failAt) << "no block is taken after a failure";
            EXPECT_TRUE(watch.Outstanding().empty());
            EXPECT_TRUE(progressLog.calls.empty());
            EXPECT_EQ(destination.bytes, untouched.bytes);
        }
}

TEST(ApplyRippleMemory, CompletionAndCancellationGiveEveryBlockBack)
{
    for (int cancelAt : {-1, 0, 5})
        for (int pixelType : {0, 3, 4, 2}) {
            SCOPED_TRACE(testing::Message() << "cancel " << cancelAt << " type " << pixelType);
            TestFrame source(30, 20, 4, 4, 1), destination(30, 20, 4, 4, 2);
            FXEffectContext context = MakeContext(&source, &destination, pixelType, 2, 3, 27, 18);
            // Rows 3 to 18 give positions 0 to 15: 0 stops before the first row, 5 after five
            // rows, and -1 matches no position.
            progressLog.cancelAt = cancelAt;
            const RippleParms parms = {90, 1, 219, 20, 1};
            GlobalMemoryWatch watch(GetModuleHandleA(nullptr));
            EXPECT_EQ(ApplyRipple(&context, &parms), cancelAt < 0 ? 1 : 0);
            EXPECT_EQ(watch.Allocations(), 3);
            EXPECT_TRUE(watch.Outstanding().empty());
        }
}

} // namespace
