// The preview's geometry: the 100 % region around a centre, panning, the
// split divider's column, and the picture rectangle a drag over the fitted
// copy draws.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "edit/preview/preview_view.h"

namespace
{

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string Text(const EffectRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

TEST(ActualSizeRegion, IsTheBoxCentredOnTheCentreInsideThePicture)
{
    struct Case {
        SIZE picture, box;
        PicturePoint centre;
        RECT expected;
    };
    const Case cases[] = {
        {{1000, 800}, {400, 300}, {500, 400}, {300, 250, 700, 550}},
        {{1000, 800}, {401, 301}, {500, 400}, {300, 250, 701, 551}},
        {{1000, 800}, {400, 300}, {10, 10}, {0, 0, 400, 300}},        // held at the corner
        {{1000, 800}, {400, 300}, {999, 799}, {600, 500, 1000, 800}}, // and at the other
        {{1000, 800}, {400, 300}, {0, 700}, {0, 500, 400, 800}},
        {{300, 200}, {400, 300}, {250, 20}, {0, 0, 300, 200}}, // smaller than the box: whole
        {{300, 800}, {400, 300}, {100, 400}, {0, 250, 300, 550}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.centre.x) + "," + std::to_string(c.centre.y));
        EXPECT_EQ(Text(ActualSizeRegion(c.picture, c.box, c.centre)), Text(c.expected));
    }
}

// The picture follows the pointer: a drag to the right shows what lies
// further left.
TEST(PannedCentre, MovesTheRegionAgainstTheDragAndStopsAtTheEdges)
{
    struct Case {
        PicturePoint centre;
        int dx, dy;
        RECT expected; // the region after the pan
    };
    const SIZE picture = {1000, 800}, box = {400, 300};
    const Case cases[] = {
        {{500, 400}, 50, -30, {250, 280, 650, 580}},
        {{500, 400}, -1000, 0, {600, 250, 1000, 550}},
        {{10, 10}, 100, 100, {0, 0, 400, 300}},
        {{10, 10}, -100, -100, {100, 100, 500, 400}}, // from the clamped place, not the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const PicturePoint centre = PannedCentre(picture, box, c.centre, c.dx, c.dy);
        EXPECT_EQ(Text(ActualSizeRegion(picture, box, centre)), Text(c.expected));
    }
}

TEST(SplitColumn, IsTheFractionOfTheWidthRoundedDownWithinThePicture)
{
    struct Case {
        int width;
        double fraction;
        int expected;
    };
    const Case cases[] = {
        {640, 0.5, 320}, {641, 0.5, 320}, {300, 0.33, 99}, {300, 0.29, 87},
        {300, 0, 0},     {300, 1, 300},   {100, 1.5, 100}, {100, -0.2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.fraction));
        EXPECT_EQ(SplitColumn(c.width, c.fraction), c.expected);
    }
}

// Copy pixel i of a copy of m pixels shows picture pixels i*n/m up to
// (i+1)*n/m - 1 (area averaging); the points are clamped to the copy.
TEST(DraggedRect, CoversThePicturePixelsTheCopyShowsBetweenThePoints)
{
    struct Case {
        POINT from, to;
        SIZE scaled, picture;
        EffectRect expected;
    };
    const Case cases[] = {
        {{30, 20}, {200, 150}, {300, 200}, {600, 400}, {60, 40, 401, 301}},
        {{200, 150}, {30, 20}, {300, 200}, {600, 400}, {60, 40, 401, 301}}, // either way
        {{250, 150}, {-50, 500}, {300, 200}, {600, 400}, {0, 300, 501, 399}},
        {{10, 10}, {10, 10}, {300, 200}, {600, 400}, {20, 20, 21, 21}},
        {{5, 6}, {9, 8}, {640, 480}, {640, 480}, {5, 6, 9, 8}}, // unscaled: the same
        {{1, 0}, {1, 1}, {2, 2}, {5, 5}, {2, 0, 4, 4}},         // blocks of 2 and 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " to " +
                     std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        EXPECT_EQ(Text(DraggedRect(c.from, c.to, c.scaled, c.picture)), Text(c.expected));
    }
}

} // namespace
