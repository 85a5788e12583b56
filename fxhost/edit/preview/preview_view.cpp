// The preview's geometry: the 100 % region, the split divider and drawn
// rectangles, all in whole pixels.
#include "edit/preview/preview_view.h"

#include <algorithm>
#include <cmath>

// The first of span pixels out of total whose middle is as near centre as
// the total allows.
static LONG SpanStart(LONG total, LONG span, LONG centre)
{
    return std::max(0L, std::min(centre - span / 2, total - span));
}

RECT ActualSizeRegion(SIZE picture, SIZE box, PicturePoint centre)
{
    const LONG width = std::max(1L, std::min(box.cx, picture.cx));
    const LONG height = std::max(1L, std::min(box.cy, picture.cy));
    const LONG left = SpanStart(picture.cx, width, centre.x);
    const LONG top = SpanStart(picture.cy, height, centre.y);
    return RECT{left, top, left + width, top + height};
}

PicturePoint PannedCentre(SIZE picture, SIZE box, PicturePoint centre, int dx, int dy)
{
    const RECT region = ActualSizeRegion(picture, box, centre);
    const LONG width = region.right - region.left, height = region.bottom - region.top;
    const LONG left = std::max(0L, std::min(region.left - dx, picture.cx - width));
    const LONG top = std::max(0L, std::min(region.top - dy, picture.cy - height));
    return PicturePoint{(int32_t)(left + width / 2), (int32_t)(top + height / 2)};
}

int SplitColumn(int width, double fraction)
{
    // The small allowance makes a whole percentage give width * P / 100
    // exactly, whatever the rounding of P / 100.
    const int column = (int)std::floor(fraction * width + 1e-6);
    return std::max(0, std::min(column, width));
}

// The first picture pixel of the block that copy pixel i averages (n
// picture pixels shown as m).
static int32_t BlockStart(int64_t i, LONG n, LONG m)
{
    return (int32_t)(i * n / m);
}

EffectRect DraggedRect(POINT from, POINT to, SIZE scaled, SIZE picture)
{
    auto clampX = [&](LONG x) { return std::max(0L, std::min(x, scaled.cx - 1)); };
    auto clampY = [&](LONG y) { return std::max(0L, std::min(y, scaled.cy - 1)); };
    const LONG left = clampX(std::min(from.x, to.x)), right = clampX(std::max(from.x, to.x));
    const LONG top = clampY(std::min(from.y, to.y)), bottom = clampY(std::max(from.y, to.y));
    return EffectRect{BlockStart(left, picture.cx, scaled.cx),
                      BlockStart(top, picture.cy, scaled.cy),
                      BlockStart(right + 1, picture.cx, scaled.cx) - 1,
                      BlockStart(bottom + 1, picture.cy, scaled.cy) - 1};
}
