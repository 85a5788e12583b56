// The nearest-neighbour reader: pixels inside the rectangle from the frame,
// the background value from its own copy of the block outside it.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/frame_reader.h"
#include "engine_fixture.h"
#include "iat_patch.h"

namespace
{

// Creates readers over small frames and checks what the ReadClippedPixel functions return and
// write: 1 and the frame's bytes inside the rectangle, 0 and background bytes elsewhere. kForms
// lets one loop drive the three pixel sizes through the same table of coordinates. The last test
// watches memory, from creation through ReleaseFrameReader and with a forced allocation failure.
typedef int (*ReadFn)(FrameReader*, int32_t, int32_t, uint8_t*);

struct Form {
    int k;
    ReadFn read;
    int backgroundOffset;
};
// Pixel size, function and the offset of that size's value in the background block, so 3-byte
// pixels use bytes 8 to 10 and 4-byte pixels bytes 14 to 17.
const Form kForms[] = {
    {1, &ReadClippedPixel1, 4}, {3, &ReadClippedPixel3, 8}, {4, &ReadClippedPixel4, 14}};

TEST(FrameReader, ReadsInsideAndWritesTheBackgroundOutside)
{
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.k);
        // Pixels spaced wider than their size: only k bytes are copied.
        TestFrame frame(30, 20, form.k, form.k + 2, 5);
        uint8_t background[FX_BACKGROUND_BLOCK_SIZE];
        for (int i = 0; i < FX_BACKGROUND_BLOCK_SIZE; ++i)
            background[i] = (uint8_t)(0x40 + i);
        FrameReader* reader = CreateFrameReader(&frame.frame, 3, 4, 20, 15, background);
        ASSERT_NE(reader, nullptr);
        // The reader keeps its own copy of the block.
        memset(background, 0, sizeof background);

        // Both corners belong to the rectangle, 3 to 20 across and 4 to 15 down, so the cases step
        // one pixel past every edge: 2 and 21, 3 and 16.
        const struct {
            int x, y;
            bool inside;
        } cases[] = {
            {3, 4, true},   {20, 15, true}, {10, 9, true},   {2, 9, false},
            {21, 9, false}, {10, 3, false}, {10, 16, false}, {-5, -5, false},
            {3, 15, true},  {20, 4, true},  {10, 16, false}, {9, 9, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
            // Six bytes leave room after the widest pixel, 4 bytes, so out[k] still holds 0xAA
            // unless a read writes too far.
            uint8_t out[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
            EXPECT_EQ(form.read(reader, c.x, c.y, out), c.inside ? 1 : 0);
            if (c.inside) {
                EXPECT_EQ(memcmp(out, frame.Pixel(c.x, c.y), form.k), 0);
            } else {
                for (int i = 0; i < form.k; ++i)
                    EXPECT_EQ(out[i], 0x40 + form.backgroundOffset + i) << i;
            }
            EXPECT_EQ(out[form.k], 0xAA) << "wrote past the pixel";
        }
        EXPECT_EQ(ReleaseFrameReader(reader), 1);
    }
    EXPECT_EQ(ReleaseFrameReader(nullptr), 1);
}

// A rectangle reaching past the frame (a host breaking its contract): the
// pixels the frame does not have read as background.
TEST(FrameReader, PixelsOffTheFrameReadAsBackground)
{
    TestFrame frame(10, 10, 4, 4, 5);
    uint8_t background[FX_BACKGROUND_BLOCK_SIZE] = {};
    background[14] = 1, background[15] = 2, background[16] = 3, background[17] = 4;
    FrameReader* reader = CreateFrameReader(&frame.frame, -5, -5, 20, 20, background);
    ASSERT_NE(reader, nullptr);
    uint8_t out[4];
    // Column 10 lies inside the rectangle but one past the frame's last column, 9, so the
    // rectangle test alone would let it through.
    EXPECT_EQ(ReadClippedPixel4(reader, 10, 3, out), 0);
    EXPECT_EQ(memcmp(out, background + 14, 4), 0);
    EXPECT_EQ(ReadClippedPixel4(reader, 3, -1, out), 0);
    EXPECT_EQ(memcmp(out, background + 14, 4), 0);
    EXPECT_EQ(ReadClippedPixel4(reader, 9, 9, out), 1);
    EXPECT_EQ(memcmp(out, frame.Pixel(9, 9), 4), 0);
    ReleaseFrameReader(reader);
}

TEST(FrameReader, IsOneBlockThatReleaseGivesBack)
{
    GlobalMemoryWatch watch(GetModuleHandleA(nullptr));
    TestFrame frame(10, 10, 1, 1, 5);
    uint8_t background[FX_BACKGROUND_BLOCK_SIZE] = {};
    FrameReader* reader = CreateFrameReader(&frame.frame, 0, 0, 9, 9, background);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(watch.Allocations(), 1);
    ReleaseFrameReader(reader);
    EXPECT_TRUE(watch.Outstanding().empty());

    // One block was already taken under this watch, so the expected null needs FailAt to count
    // from this call on.
    watch.FailAt(1);
    EXPECT_EQ(CreateFrameReader(&frame.frame, 0, 0, 9, 9, background), nullptr);
    EXPECT_TRUE(watch.Outstanding().empty());
}

} // namespace
