// The preview's scaled copy (area averages, never enlarged, shape kept) and
// the effect rectangle mapped onto it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "edit/preview/preview_image.h"

namespace
{

Image MakeImage(int width, int height, int channels, const std::vector<uint8_t>& bytes)
{
    Image image = AllocateImage(width, height, channels);
    // The length comes from the image, not from the list, so the list must hold at least
    // image.Bytes() values: 8 for 4 x 2 with one channel, 12 for 2 x 2 with three.
    memcpy(image.pixels.get(), bytes.data(), image.Bytes());
    return image;
}

// Copies the pixels into a vector so that one EXPECT_EQ compares the number of bytes as well as
// their values.
std::vector<uint8_t> Bytes(const Image& image)
{
    return std::vector<uint8_t>(image.pixels.get(), image.pixels.get() + image.Bytes());
}

TEST(ScaledToFit, EachPixelIsTheRoundedMeanOfTheBlockItCovers)
{
    // Half size: 2 x 2 blocks.
    const Image half = ScaledToFit(MakeImage(4, 2, 1, {10, 20, 30, 40, 50, 60, 70, 82}), 2, 1);
    EXPECT_EQ(half.width, 2);
    EXPECT_EQ(half.height, 1);
    EXPECT_EQ(Bytes(half), (std::vector<uint8_t>{35, 56})); // 140 / 4; 222 / 4 rounds up
    // Two thirds: blocks of one and of two columns, every source pixel in one block.
    const Image third = ScaledToFit(MakeImage(3, 1, 1, {10, 20, 31}), 2, 1);
    // Column 0 stands alone and gives 10; columns 1 and 2 share the second pixel, where (20 + 31)
    // / 2 = 25.5 rounds up to 26.
    EXPECT_EQ(Bytes(third), (std::vector<uint8_t>{10, 26}));
    // Channels are averaged apart.
    const Image rgb =
        ScaledToFit(MakeImage(2, 2, 3, {255, 0, 1, 255, 0, 1, 0, 100, 1, 0, 100, 2}), 1, 1);
    // The sums over the four pixels are 510, 200 and 5; divided by 4 they are 127.5, 50 and 1.25,
    // which round to 128, 50 and 1.
    EXPECT_EQ(Bytes(rgb), (std::vector<uint8_t>{128, 50, 1}));
}

TEST(ScaledToFit, AnImageThatFitsIsCopiedAsItIs)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    // The first box is exactly the image's size, the second far larger; neither may change the
    // size or a byte.
    for (SIZE box : {SIZE{3, 2}, SIZE{300, 200}}) {
        const Image copy = ScaledToFit(MakeImage(3, 2, 1, bytes), box.cx, box.cy);
        EXPECT_EQ(copy.width, 3);
        EXPECT_EQ(copy.height, 2);
        EXPECT_EQ(Bytes(copy), bytes);
    }
}

TEST(ScaledToFit, TheShapeIsKept)
{
    struct Case {
        int width, height, boxWidth, boxHeight, scaledWidth, scaledHeight;
    };
    // The tighter side of the box sets the scale for both: 3000 x 4000 in 800 x 600 is held by the
    // height, 600 / 4000 = 0.15, so the width becomes 450.
    const Case cases[] = {
        {4000, 3000, 800, 600, 800, 600},
        {3000, 4000, 800, 600, 450, 600},
        {4000, 3000, 800, 800, 800, 600},
        {4000, 10, 800, 600, 800, 2},
        {10, 4000, 800, 600, 2, 600},
        {5000, 1, 100, 100, 100, 1}, // never thinner than one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Only the resulting size is compared, so the source pixels are left unfilled.
        const Image scaled =
            ScaledToFit(AllocateImage(c.width, c.height, 1), c.boxWidth, c.boxHeight);
        EXPECT_EQ(scaled.width, c.scaledWidth);
        EXPECT_EQ(scaled.height, c.scaledHeight);
    }
}

TEST(ScaledRect, CoversThePixelsThatShowTheRectangle)
{
    struct Case {
        int width, height, scaledWidth, scaledHeight;
        EffectRect rect, expected;
    };
    // Right and bottom are inclusive, so the whole of 4000 x 3000 ends at 3999, 2999. At a fifth
    // of the size, pixel 4 falls in copy pixel 0 and pixel 5 in copy pixel 1. In the 5 to 2 case
    // the copy's columns cover 0 to 1 and 2 to 4, so column 4 maps to 1, while rows 0 to 4 touch
    // both copy rows.
    const Case cases[] = {
        {4000, 3000, 800, 600, {0, 0, 3999, 2999}, {0, 0, 799, 599}},
        {4000, 3000, 800, 600, {1000, 750, 2999, 2249}, {200, 150, 599, 449}},
        {4000, 3000, 800, 600, {1, 1, 1, 1}, {0, 0, 0, 0}},           // one pixel stays one
        {4000, 3000, 800, 600, {4, 4, 5, 5}, {0, 0, 1, 1}},           // straddles two blocks
        {640, 480, 640, 480, {40, 30, 599, 449}, {40, 30, 599, 449}}, // unscaled: the same
        {5, 5, 2, 2, {4, 0, 4, 4}, {1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," +
                     std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom));
        // The two images only supply their sizes for the mapping; their pixels are not filled.
        const Image full = AllocateImage(c.width, c.height, 1);
        const Image scaled = AllocateImage(c.scaledWidth, c.scaledHeight, 1);
        const EffectRect r = ScaledRect(c.rect, full, scaled);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

} // namespace
