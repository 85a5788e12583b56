// SampleBilinear: weights, the snap to a pixel, the edges of the rectangle
// and the order in which each channel's four products are summed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/bilinear_sampler.h"
#include "engine_fixture.h"

namespace
{

typedef void (*SampleFn)(FXEffectContext*, uint8_t*, double, double);
const SampleFn kSamplers[5] = {nullptr, &SampleBilinear1, nullptr, &SampleBilinear3,
                               &SampleBilinear4};

struct Sampler {
    std::unique_ptr<TestFrame> frame, unused;
    FXEffectContext context;
    int k;

    Sampler(int k_, int left, int top, int right, int bottom, int step = 0) : k(k_)
    {
        frame.reset(new TestFrame(40, 30, k, step ? step : k, 3));
        unused.reset(new TestFrame(1, 1, k, k, 3));
        context = MakeContext(frame.get(), unused.get(), k == 1 ? 0 : k, left, top, right, bottom);
    }
    void Set(int x, int y, int value) { memset(frame->Pixel(x, y), value, k); }
    // The two by two pixels from (x, y): a b on row y, c d on the row below.
    void SetSquare(int x, int y, int a, int b, int c, int d)
    {
        Set(x, y, a);
        Set(x + 1, y, b);
        Set(x, y + 1, c);
        Set(x + 1, y + 1, d);
    }
    // The sample's k bytes (the byte after them must stay untouched).
    std::vector<int> At(double sx, double sy)
    {
        uint8_t out[5] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
        kSamplers[k](&context, out, sx, sy);
        EXPECT_EQ(out[k], 0x5A) << "wrote past the pixel";
        return std::vector<int>(out, out + k);
    }
};

std::vector<int> Same(int k, int value)
{
    return std::vector<int>(k, value);
}

TEST(SampleBilinear, BlendsTheFourNeighboursWithBilinearWeights)
{
    for (int k : {1, 3, 4}) {
        SCOPED_TRACE(k);
        Sampler s(k, 0, 0, 39, 29);
        s.SetSquare(12, 7, 10, 20, 30, 40);
        // Every weight 0.25: 25 + 0.5 truncates to 25.
        EXPECT_EQ(s.At(12.5, 7.5), Same(k, 25));
        // 10 * 0.75 + 20 * 0.25 = 12.5, rounded up to 13.
        EXPECT_EQ(s.At(12.25, 7), Same(k, 13));
        // Vertical only: 10 * 0.5 + 30 * 0.5 = 20.
        EXPECT_EQ(s.At(12, 7.5), Same(k, 20));
        // fx = 0.5 is not below 0.01, so a small fy still blends.
        EXPECT_EQ(s.At(12.5, 7.009), Same(k, 15));
    }
}

TEST(SampleBilinear, PositionsWithinAHundredthOfAPixelCopyIt)
{
    for (int k : {1, 3, 4}) {
        SCOPED_TRACE(k);
        // Also outside the rectangle: the snap path has no test against it.
        Sampler s(k, 5, 5, 20, 20);
        s.SetSquare(12, 7, 10, 250, 250, 250);
        s.Set(2, 3, 77);
        EXPECT_EQ(s.At(12.005, 7.009), Same(k, 10));
        EXPECT_EQ(s.At(12, 7), Same(k, 10));
        EXPECT_EQ(s.At(2.0099, 3), Same(k, 77));
        EXPECT_NE(s.At(12.02, 7), Same(k, 10));
    }
}

TEST(SampleBilinear, LastColumnAndBottomRowStandInForTheirNeighbours)
{
    for (int k : {1, 3, 4}) {
        SCOPED_TRACE(k);
        Sampler s(k, 2, 3, 12, 7);
        s.SetSquare(12, 5, 10, 255, 30, 255); // column 13 is right of it: never read
        EXPECT_EQ(s.At(12.5, 5.5), Same(k, 20));
        s.SetSquare(8, 7, 40, 60, 255, 255); // row 8 is below it: never read
        EXPECT_EQ(s.At(8.5, 7.5), Same(k, 50));
        // Both at once: the corner pixel alone.
        s.Set(12, 7, 90);
        EXPECT_EQ(s.At(12.7, 7.7), Same(k, 90));
    }
}

TEST(SampleBilinear, NeighboursAreOnePixelSizeApartWhateverTheFrameStep)
{
    Sampler s(1, 0, 0, 39, 29, /*step=*/3);
    s.SetSquare(4, 4, 100, 200, 100, 200);
    EXPECT_EQ(s.At(4.5, 4.5), Same(1, 150));
}

// Left of column 0 the weights extrapolate; sums outside 0..255 are clamped
// rather than wrapped.
TEST(SampleBilinear, ExtrapolatedSumsAreClampedToAByte)
{
    for (int k : {1, 3, 4}) {
        SCOPED_TRACE(k);
        Sampler s(k, 0, 0, 39, 29);
        s.SetSquare(0, 3, 0, 255, 0, 255);
        EXPECT_EQ(s.At(-0.5, 3.5), Same(k, 0)); // -127.5
        s.SetSquare(0, 3, 255, 0, 255, 0);
        EXPECT_EQ(s.At(-0.5, 3.5), Same(k, 255)); // 382.5
    }
}

double Order(int order, double p00, double p10, double p01, double p11, double w00, double w10,
             double w01, double w11)
{
    switch (order) {
    case 0:
        return ((p01 * w01 + p10 * w10) + p11 * w11) + p00 * w00; // 1-byte form
    case 1:
        return ((p00 * w00 + p11 * w11) + p10 * w10) + p01 * w01; // channel 0
    default:
        return ((p10 * w10 + p11 * w11) + p01 * w01) + p00 * w00; // other channels
    }
}

// Positions and pixels for which the three summation orders round to
// different bytes (about one in 5000) show that each channel uses its own
// order.
TEST(SampleBilinear, EachChannelSumsInItsOwnOrder)
{
    int distinguishing = 0;
    uint32_t state = 1;
    auto next = [&state]() { return state = state * 1664525u + 1013904223u; };
    for (int trial = 0; trial < 2000000 && distinguishing < 20; ++trial) {
        const int p[4] = {(int)(next() >> 24), (int)(next() >> 24), (int)(next() >> 24),
                          (int)(next() >> 24)};
        // Hundredths make sums land next to n + 0.5, where the order counts.
        const double sx = 3 + (1 + (next() >> 8) % 99) / 100.0;
        const double sy = 4 + (1 + (next() >> 8) % 99) / 100.0;
        const double fy = sy - 4, fx = sx - 3;
        const double w11 = fx * fy, w01 = fy - w11, w10 = fx - w11, w00 = (1 - fy) - w10;
        int rounded[3];
        for (int o = 0; o < 3; ++o)
            rounded[o] = (int)(Order(o, p[0], p[1], p[2], p[3], w00, w10, w01, w11) + 0.5);
        if (rounded[0] == rounded[1] && rounded[1] == rounded[2])
            continue;
        for (int k : {1, 3, 4}) {
            Sampler s(k, 0, 0, 39, 29);
            s.SetSquare(3, 4, p[0], p[1], p[2], p[3]);
            const std::vector<int> out = s.At(sx, sy);
            if (k == 1) {
                EXPECT_EQ(out[0], rounded[0]);
            } else {
                EXPECT_EQ(out[0], rounded[1]) << k;
                for (int c = 1; c < k; ++c)
                    EXPECT_EQ(out[c], rounded[2]) << k << " " << c;
            }
        }
        ++distinguishing;
    }
    EXPECT_EQ(distinguishing, 20) << "too few positions told the orders apart";
}

} // namespace
