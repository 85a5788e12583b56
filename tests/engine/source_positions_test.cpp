// The engine's source positions and twist table against the model's doubles,
// bit for bit. A position one ulp off seldom changes a pixel (only when it
// lies within an ulp of a pixel boundary or of a blend weight's rounding
// edge), so comparing rendered bytes alone would hardly ever see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <memory>
#include <vector>

#include "engine/ripple_geometry.h"
#include "engine/twist_table.h"
#include "ripple_reference.h"

namespace
{

struct Shape {
    int left, top, right, bottom;
};

// Wide and tall (each aspect factor), odd and even sides, squares, a single
// pixel, row and column, two columns, rows wider than the mirrored twist
// reaches (with and without x-scaling) and rows just within and just beyond
// it, negative and large coordinates.
const Shape kShapes[] = {
    {10, 10, 210, 110}, {0, 0, 200, 100},   {5, 3, 64, 140},
    {20, 7, 99, 86},    {1, 2, 120, 60},    {7, 9, 7, 9},
    {3, 4, 4, 5},       {0, 5, 49, 5},      {6, 0, 6, 39},
    {2, 2, 3, 40},      {0, 1, 4299, 3},    {3, 0, 4298, 4},
    {0, 0, 99, 99},     {0, 0, 100, 100},   {-7, -3, 5000, 4000},
    {0, 0, 4200, 4500}, {0, 0, 4500, 4200}, {100, 50, 101, 3000},
    {0, 0, 300, 301},   {0, 0, 301, 300},   {-70001, 40000, -69000, 40400},
    {0, 0, 4094, 6},    {-1, 0, 4095, 8},
};

// Signed twists (0 included: its turn by cos 1000 * 0.001 need not give dx
// back exactly) and ring widths (0 for no rings, narrow and negative ones).
const int kTwists[] = {359, -359, 90, 1, 200, -1, 0};
const int kRingWidths[] = {10, 100, 37, 500, 0, 1, -50, 3};

// Rows are computed in stretches of this many pixels from the left edge: the
// engine's own stretch, and an odd one that moves where pairs and calls start.
const int kStretches[] = {256, 99};
const int kLongestStretch = 256;

// Short rectangles are compared row by row; of taller ones some rows evenly
// spaced (fewer the wider the rows), plus the edges and the rows around the
// centre.
const int kMostSampledRows = 24;
const int kLeastSampledRows = 8;
const int kSampledPixels = 40000;

std::vector<int> RowsToCompare(const Shape& s, int cy)
{
    const int w = s.right - s.left + 1, h = s.bottom - s.top + 1;
    const int sampled = std::max(kLeastSampledRows, std::min(kMostSampledRows, kSampledPixels / w));
    const int step = h <= 2 * sampled ? 1 : h / sampled;
    std::vector<int> rows;
    for (int y = s.top; y <= s.bottom; y += step)
        rows.push_back(y);
    for (int y : {cy - 1, cy, cy + 1, s.bottom})
        if (step > 1 && y >= s.top && y <= s.bottom)
            rows.push_back(y);
    return rows;
}

// Row y computed by the engine in stretches, against the model pixel by
// pixel; false, with a failure, at the first difference.
bool RowMatches(const RippleGeometry& g, const ReferenceGeometry& model, int y, int stretch,
                RippleRow* row)
{
    StartRippleRow(&g, y, row);
    // MapRowPositions fills an even number of positions.
    double sx[kLongestStretch + 1], sy[kLongestStretch + 1];
    double ex[kLongestStretch], ey[kLongestStretch];
    for (int x = model.left; x <= model.right; x += stretch) {
        const int count = std::min(stretch, model.right - x + 1);
        MapRowPositions(&g, row, x, count, sx, sy);
        for (int i = 0; i < count; ++i)
            ReferenceSourcePosition(model, x + i, y, &ex[i], &ey[i]);
        const int column = FirstBitDifference(sx, ex, count);
        const int line = FirstBitDifference(sy, ey, count);
        if (column < 0 && line < 0)
            continue;
        const int i = column < 0 ? line : line < 0 ? column : std::min(column, line);
        ADD_FAILURE() << "stretch " << stretch << ", pixel (" << x + i << ", " << y
                      << "): " << std::setprecision(17) << "(" << sx[i] << ", " << sy[i]
                      << ") instead of (" << ex[i] << ", " << ey[i] << ")";
        return false;
    }
    return true;
}

// Every compared row of the rectangle in every stretch length, up to the
// first difference.
void ExpectRowsMatch(const RippleGeometry& g, const ReferenceGeometry& model, const Shape& s,
                     RippleRow* row)
{
    for (int y : RowsToCompare(s, (int)model.cy))
        for (int stretch : kStretches)
            if (!RowMatches(g, model, y, stretch, row))
                return;
}

TEST(RippleGeometry, SourcePositionsAndTwistTableMatchTheModelBitForBit)
{
    std::unique_ptr<RippleRow> row(new RippleRow);
    std::unique_ptr<ReferenceGeometry> model(new ReferenceGeometry);
    double sine[kTwistSteps], cosine[kTwistSteps];
    for (const Shape& s : kShapes) {
        for (int twist : kTwists) {
            for (int ringWidth : kRingWidths) {
                SCOPED_TRACE(testing::Message()
                             << "rectangle (" << s.left << ", " << s.top << ")-(" << s.right << ", "
                             << s.bottom << "), twist " << twist << ", ring width " << ringWidth);
                // Set up as the engine does: the table for the rectangle's
                // radius first, then the geometry over it.
                BuildTwistTable(twist, ringWidth, RippleRadius(s.left, s.top, s.right, s.bottom),
                                sine, cosine);
                RippleGeometry g;
                InitRippleGeometry(&g, s.left, s.top, s.right, s.bottom, ringWidth, sine, cosine);
                MakeReferenceGeometry(twist, ringWidth, s.left, s.top, s.right, s.bottom,
                                      model.get());
                EXPECT_EQ(FirstBitDifference(sine, model->ts, kTwistSteps), -1);
                EXPECT_EQ(FirstBitDifference(cosine, model->tc, kTwistSteps), -1);
                ExpectRowsMatch(g, *model, s, row.get());
            }
        }
    }
}

} // namespace
