// ApplyRipple against the pixel-at-a-time model, over every pixel type, both
// qualities and rectangles of every shape, plus the row protocol: progress,
// cancellation, unsupported pixel types and rows the frame does not have.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <fx/module_exports.h>

#include "engine/ripple_engine.h"
#include "engine_fixture.h"
#include "ripple_reference.h"

ProgressLog progressLog;

int RecordProgress(int position, int range, int flag)
{
    progressLog.calls.push_back({position, range, flag});
    if (progressLog.check)
        progressLog.check(position);
    return position == progressLog.cancelAt ? 1 : 0;
}

namespace
{

struct PixelLayout {
    int pixelType;
    int size;            // bytes per pixel in both frames
    int sourceStep;      // bytes from pixel to pixel in the source frame
    int destinationStep; // and in the destination frame
};

// Type 1 and the 4-byte layout with gaps make the frame library copy its
// windows instead of pointing into the frame.
const PixelLayout kLayouts[] = {
    {0, 1, 1, 1}, {1, 1, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {4, 4, 6, 4},
};

struct Rectangle {
    int left, top, right, bottom;
};

struct Scene {
    std::unique_ptr<TestFrame> source, destination, expected;
    FXEffectContext context;
};

// Frames of frameWidth x frameHeight in the layout, the destination and its
// expected copy starting from the same bytes.
Scene MakeScene(const PixelLayout& layout, int frameWidth, int frameHeight, const Rectangle& r)
{
    Scene s;
    s.source.reset(new TestFrame(frameWidth, frameHeight, layout.size, layout.sourceStep, 7));
    s.destination.reset(
        new TestFrame(frameWidth, frameHeight, layout.size, layout.destinationStep, 99));
    s.expected.reset(
        new TestFrame(frameWidth, frameHeight, layout.size, layout.destinationStep, 99));
    s.context = MakeContext(s.source.get(), s.destination.get(), layout.pixelType, r.left, r.top,
                            r.right, r.bottom);
    return s;
}

// The first byte where the destination differs from the expected frame.
std::string FirstDifference(const TestFrame& actual, const TestFrame& expected)
{
    for (size_t i = 0; i < actual.bytes.size(); ++i) {
        if (actual.bytes[i] != expected.bytes[i]) {
            const size_t y = i / actual.stride, offset = i % actual.stride;
            return "first difference at row " + std::to_string(y) + ", byte " +
                   std::to_string(offset) + " (column " + std::to_string(offset / actual.step) +
                   "): " + std::to_string(actual.bytes[i]) + " instead of " +
                   std::to_string(expected.bytes[i]);
        }
    }
    return "";
}

// Renders with the engine and with the model; true when every byte agrees.
void ExpectMatchesReference(const PixelLayout& layout, int frameWidth, int frameHeight,
                            const Rectangle& r, const ReferenceParms& p)
{
    SCOPED_TRACE(testing::Message()
                 << "type " << layout.pixelType << " step " << layout.sourceStep << "/"
                 << layout.destinationStep << ", rect (" << r.left << "," << r.top << ")-("
                 << r.right << "," << r.bottom << "), degrees " << p.degrees << " clockwise "
                 << p.clockwise << " width " << p.width << " hq " << p.highQuality);
    Scene s = MakeScene(layout, frameWidth, frameHeight, r);
    const RippleParms parms = {p.degrees, p.clockwise, 219, p.width, p.highQuality};
    EXPECT_EQ(ApplyRipple(&s.context, &parms), 1);
    ReferenceRipple(p, layout.pixelType, r.left, r.top, r.right, r.bottom, s.context.background,
                    s.source.get(), s.expected.get());
    EXPECT_EQ(FirstDifference(*s.destination, *s.expected), "");
}

const ReferenceParms kParms[] = {
    {90, 1, 100, 0},  {359, 1, 100, 0}, {200, 0, 37, 0}, {-45, 1, 10, 0},
    {300, 0, 500, 0}, {720, 1, 50, 0},  {90, 1, 0, 0},   {-359, 0, 13, 0},
};

TEST(ApplyRipple, MatchesReferenceForEveryPixelTypeAndQuality)
{
    // Wide, tall and square rectangles with even and odd sides, not at the
    // frame's origin.
    const Rectangle rects[] = {
        {10, 10, 210, 110}, {0, 0, 200, 100}, {5, 3, 64, 140}, {20, 7, 99, 86}, {1, 2, 120, 60},
    };
    for (const PixelLayout& layout : kLayouts)
        for (int hq = 0; hq <= 1; ++hq)
            for (const Rectangle& r : rects)
                for (ReferenceParms p : kParms) {
                    p.highQuality = hq;
                    ExpectMatchesReference(layout, 230, 150, r, p);
                }
}

TEST(ApplyRipple, MatchesReferenceForThinAndTinyRectangles)
{
    const Rectangle rects[] = {
        {7, 9, 7, 9},   // one pixel
        {3, 4, 4, 5},   // two by two
        {0, 5, 49, 5},  // one row
        {6, 0, 6, 39},  // one column
        {2, 2, 3, 40},  // two columns
        {0, 0, 49, 39}, // the whole frame, last column and row included
    };
    for (const PixelLayout& layout : kLayouts)
        for (int hq = 0; hq <= 1; ++hq)
            for (const Rectangle& r : rects) {
                ExpectMatchesReference(layout, 50, 40, r, {359, 1, 10, hq});
                ExpectMatchesReference(layout, 50, 40, r, {-120, 1, 500, hq});
            }
}

// A row wider than the engine's per-row cache of twists (columns more than
// 2048 from the centre are computed on their own).
TEST(ApplyRipple, MatchesReferenceForRowsWiderThanTheTwistCache)
{
    for (const PixelLayout& layout : kLayouts)
        for (int hq = 0; hq <= 1; ++hq) {
            ExpectMatchesReference(layout, 4300, 5, {0, 1, 4299, 3}, {200, 1, 30, hq});
            ExpectMatchesReference(layout, 4300, 5, {3, 0, 4298, 4}, {-90, 1, 500, hq});
        }
}

// Rectangles the host should never give: rows and columns the frames do not
// have are skipped (destination) or read as background (source), without a
// write or a read outside the frames' memory.
TEST(ApplyRipple, RectanglesPartlyOutsideTheFramesTouchOnlyTheirPixels)
{
    const Rectangle rects[] = {
        {30, 20, 69, 59},   // past the right and bottom edges
        {-10, 5, 30, 35},   // negative left: every destination row is off the frame
        {5, -12, 40, 20},   // negative top: the first rows are off the frame
        {-20, -20, -5, -5}, // wholly off the frame
        {48, 38, 60, 45},   // a corner inside the frame
    };
    for (const PixelLayout& layout : kLayouts)
        for (int hq = 0; hq <= 1; ++hq)
            for (const Rectangle& r : rects)
                ExpectMatchesReference(layout, 50, 40, r, {270, 1, 40, hq});
}

// Renders the parameters and returns the destination's bytes.
std::vector<uint8_t> Render(const RippleParms& parms, const PixelLayout& layout)
{
    Scene s = MakeScene(layout, 120, 90, {3, 4, 110, 80});
    EXPECT_EQ(ApplyRipple(&s.context, &parms), 1);
    return s.destination->bytes;
}

TEST(ApplyRipple, TwistIsTakenModulo360WithTheSignOfTheDirection)
{
    const PixelLayout layout = kLayouts[3];
    for (int hq = 0; hq <= 1; ++hq) {
        SCOPED_TRACE(hq);
        const std::vector<uint8_t> plain = Render({90, 1, 219, 60, hq}, layout);
        EXPECT_EQ(Render({450, 1, 219, 60, hq}, layout), plain);
        EXPECT_EQ(Render({-450, 1, 219, 60, hq}, layout), Render({-90, 1, 219, 60, hq}, layout));
        EXPECT_EQ(Render({-90, 1, 219, 60, hq}, layout), Render({450, 0, 219, 60, hq}, layout));
        EXPECT_EQ(Render({-90, 1, 219, 60, hq}, layout), Render({90, 0, 219, 60, hq}, layout));
        EXPECT_NE(Render({-90, 1, 219, 60, hq}, layout), plain);
        // 0, 360 and 720 are the same no-twist rendering.
        const std::vector<uint8_t> none = Render({0, 1, 219, 60, hq}, layout);
        EXPECT_EQ(Render({360, 1, 219, 60, hq}, layout), none);
        EXPECT_EQ(Render({720, 0, 219, 60, hq}, layout), none);
    }
}

// The example rectangle of 201 x 101 pixels (centre (110, 60), R = 100.5),
// 359 degrees: the pixels (10, 55) to (10, 59) have source columns just left
// of 10, which truncate to 9 and so lie outside the rectangle.
TEST(ApplyRipple, SourceColumnsTruncateTowardZeroAndAreNotClamped)
{
    const RippleParms normal = {359, 1, 219, 100, 0};
    const PixelLayout layout = kLayouts[0];
    {
        Scene s = MakeScene(layout, 230, 150, {10, 10, 210, 110});
        ASSERT_EQ(ApplyRipple(&s.context, &normal), 1);
        for (int y = 55; y <= 59; ++y)
            EXPECT_EQ(*s.destination->Pixel(10, y), s.context.background[4]) << y;
    }
    {
        // The same rectangle at the origin: columns between -0.13 and 0
        // truncate to 0, so no pixel takes the background.
        Scene s = MakeScene(layout, 230, 150, {0, 0, 200, 100});
        s.context.background[4] = 0xEE;
        for (uint8_t& b : s.source->bytes)
            b = b == 0xEE ? 0xED : b;
        ASSERT_EQ(ApplyRipple(&s.context, &normal), 1);
        for (int y = 0; y <= 100; ++y)
            for (int x = 0; x <= 200; ++x)
                ASSERT_NE(*s.destination->Pixel(x, y), 0xEE) << x << "," << y;
    }
    {
        // In high quality those pixels blend columns 9 and 10 of the frame.
        Scene s = MakeScene(layout, 230, 150, {10, 10, 210, 110});
        for (int y = 0; y < 150; ++y) {
            *s.source->Pixel(9, y) = 200;
            *s.source->Pixel(10, y) = 100;
        }
        const RippleParms high = {359, 1, 219, 100, 1};
        ASSERT_EQ(ApplyRipple(&s.context, &high), 1);
        for (int y = 55; y <= 59; ++y) {
            EXPECT_GT(*s.destination->Pixel(10, y), 100) << y;
            EXPECT_LT(*s.destination->Pixel(10, y), 120) << y;
        }
    }
}

// The destination pixel (x, y) equals the source pixel (x, y).
bool IsOwnSource(Scene& s, int x, int y)
{
    return memcmp(s.destination->Pixel(x, y), s.source->Pixel(x, y), s.source->size) == 0;
}

TEST(ApplyRipple, CornersAndCentreAreTheirOwnSource)
{
    for (const PixelLayout& layout : kLayouts)
        for (int hq = 0; hq <= 1; ++hq) {
            SCOPED_TRACE(testing::Message() << layout.pixelType << " hq " << hq);
            Scene s = MakeScene(layout, 120, 90, {10, 5, 109, 84});
            const RippleParms parms = {359, 1, 219, 30, hq};
            ASSERT_EQ(ApplyRipple(&s.context, &parms), 1);
            const int points[][2] = {{10, 5}, {109, 5}, {10, 84}, {109, 84}, {12, 7}, {60, 45}};
            for (const auto& pt : points)
                EXPECT_TRUE(IsOwnSource(s, pt[0], pt[1])) << pt[0] << "," << pt[1];
        }
}

// The scene whose rows the progress check looks at.
Scene* watched;
const int kWatchedTop = 5;

// At the call for a row, that row is still untouched and the row before it
// is finished.
void CheckRowsAtProgress(int position)
{
    const int y = kWatchedTop + position;
    const size_t rowBytes = (size_t)watched->destination->stride;
    const uint8_t* actual = watched->destination->bytes.data();
    const uint8_t* original = watched->expected->bytes.data();
    EXPECT_EQ(memcmp(actual + y * rowBytes, original + y * rowBytes, rowBytes), 0) << y;
    if (position > 0) {
        // A ripple row differs from the untouched one.
        EXPECT_NE(memcmp(actual + (y - 1) * rowBytes, original + (y - 1) * rowBytes, rowBytes), 0)
            << y - 1;
    }
}

TEST(ApplyRipple, ReportsEveryRowBeforeWritingItAndNeverCompletion)
{
    Scene s = MakeScene(kLayouts[2], 60, 40, {2, kWatchedTop, 50, 14});
    watched = &s;
    const RippleParms parms = {90, 1, 219, 100, 0};
    progressLog.check = &CheckRowsAtProgress;
    ASSERT_EQ(ApplyRipple(&s.context, &parms), 1);
    progressLog.check = nullptr;
    ASSERT_EQ(progressLog.calls.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(progressLog.calls[i].position, i);
        EXPECT_EQ(progressLog.calls[i].range, 10);
        EXPECT_EQ(progressLog.calls[i].flag, 1);
    }
}

TEST(ApplyRipple, ProgressGoesThroughTheHostSpan)
{
    Scene s = MakeScene(kLayouts[2], 60, 40, {2, 5, 50, 8});
    FXProgressSpan span = {100, 200, 7};
    s.context.progressSpan = &span;
    const RippleParms parms = {90, 1, 219, 100, 0};
    ASSERT_EQ(ApplyRipple(&s.context, &parms), 1);
    ASSERT_EQ(progressLog.calls.size(), 4u);
    const int positions[] = {100, 125, 150, 175};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(progressLog.calls[i].position, positions[i]);
        EXPECT_EQ(progressLog.calls[i].range, 7);
    }
}

TEST(ApplyRipple, CancellingLeavesEarlierRowsWrittenAndLaterRowsUntouched)
{
    const Rectangle r = {3, 6, 70, 45};
    for (const PixelLayout& layout : kLayouts)
        for (int hq = 0; hq <= 1; ++hq)
            for (int cancelAt : {0, 1, 17, 39}) {
                SCOPED_TRACE(testing::Message()
                             << layout.pixelType << " hq " << hq << " cancel at " << cancelAt);
                Scene s = MakeScene(layout, 80, 60, r);
                progressLog.cancelAt = cancelAt;
                const RippleParms parms = {180, 1, 219, 40, hq};
                EXPECT_EQ(ApplyRipple(&s.context, &parms), 0);
                EXPECT_EQ(progressLog.calls.size(), (size_t)cancelAt + 1);
                ReferenceRipple({180, 1, 40, hq}, layout.pixelType, r.left, r.top, r.right,
                                r.bottom, s.context.background, s.source.get(), s.expected.get(),
                                r.top + cancelAt - 1);
                EXPECT_EQ(FirstDifference(*s.destination, *s.expected), "");
            }
}

// The whole road from the exports: the text's parameters reach the engine.
TEST(FXApplyEffect, RendersWithTheParametersOfTheEffectPhase)
{
    for (int hq = 0; hq <= 1; ++hq) {
        const PixelLayout& layout = kLayouts[4];
        const Rectangle r = {4, 6, 90, 70};
        Scene s = MakeScene(layout, 100, 80, r);
        EXPECT_EQ(FXApplyEffect(&s.context), 0) << "no effect phase yet";
        EXPECT_EQ(s.destination->bytes, s.expected->bytes);
        ASSERT_EQ(FXBeginEffect(&s.context, hq ? "-200 0 45 1" : "-200 0 45 0"), 1);
        EXPECT_EQ(FXApplyEffect(&s.context), 1);
        EXPECT_EQ(FXEndEffect(&s.context), 1);
        ReferenceRipple({-200, 0, 45, hq}, layout.pixelType, r.left, r.top, r.right, r.bottom,
                        s.context.background, s.source.get(), s.expected.get());
        EXPECT_EQ(FirstDifference(*s.destination, *s.expected), "") << hq;
    }
}

TEST(ApplyRipple, UnsupportedPixelTypesReportEveryRowAndWriteNothing)
{
    for (int pixelType : {2, -1, 5, 0x7fffffff}) {
        SCOPED_TRACE(pixelType);
        PixelLayout layout = {pixelType, 4, 4, 4};
        Scene s = MakeScene(layout, 40, 30, {1, 2, 38, 27});
        for (int hq = 0; hq <= 1; ++hq) {
            progressLog.calls.clear();
            const RippleParms parms = {90, 1, 219, 20, hq};
            EXPECT_EQ(ApplyRipple(&s.context, &parms), 1);
            EXPECT_EQ(progressLog.calls.size(), 26u);
            EXPECT_EQ(s.destination->bytes, s.expected->bytes);
        }
    }
}

TEST(ApplyRipple, EmptyRectangleMakesNoCallAndSucceeds)
{
    Scene s = MakeScene(kLayouts[3], 40, 30, {5, 20, 30, 19});
    const RippleParms parms = {90, 1, 219, 20, 0};
    EXPECT_EQ(ApplyRipple(&s.context, &parms), 1);
    EXPECT_TRUE(progressLog.calls.empty());
    EXPECT_EQ(s.destination->bytes, s.expected->bytes);
}

TEST(ApplyRipple, RingWidthZeroCopiesTheRectangle)
{
    for (const PixelLayout& layout : kLayouts)
        for (int hq = 0; hq <= 1; ++hq) {
            SCOPED_TRACE(testing::Message() << layout.pixelType << " hq " << hq);
            Scene s = MakeScene(layout, 40, 30, {2, 3, 37, 26});
            const RippleParms parms = {90, 1, 219, 0, hq};
            ASSERT_EQ(ApplyRipple(&s.context, &parms), 1);
            for (int y = 3; y <= 26; ++y)
                for (int x = 2; x <= 37; ++x)
                    ASSERT_TRUE(IsOwnSource(s, x, y)) << x << "," << y;
        }
}

} // namespace
