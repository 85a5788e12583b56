// The direction bitmaps 216 to 223 as the module holds them: 32 x 32 pixels
// of 16 colours, a dark-grey triangle with a black edge on a light-grey
// ground, pointing in the direction its id names.
#include <gtest/gtest.h>

#include <cmath>

#include "controls_support.h"
#include "module_library.h"
#include "resource_ids.h"

namespace {

// Checks eight bitmap resources by header, by colour and by the direction their shape points. The
// table kDirections drives all three checks, so an id and its expected direction are paired in one
// place. The header check reads the raw resource through a module handle, which lets it serve both
// the running program and the module file loaded from disk. The pixel checks decode the running
// program's copy with BitmapResourcePixels.
const COLORREF kGround = RGB(192, 192, 192);
const COLORREF kTriangle = RGB(128, 128, 128);
const COLORREF kEdge = RGB(0, 0, 0);

struct Direction {
    int id;
    const char* name;
    int dx, dy; // where the triangle points (y down)
};

const Direction kDirections[] = {
    {IDB_DOWN_RIGHT, "down right", 1, 1}, {IDB_DOWN, "down", 0, 1},
    {IDB_DOWN_LEFT, "down left", -1, 1},  {IDB_RIGHT, "right", 1, 0},
    {IDB_LEFT, "left", -1, 0},            {IDB_UP_RIGHT, "up right", 1, -1},
    {IDB_UP, "up", 0, -1},                {IDB_UP_LEFT, "up left", -1, -1},
};

// The resources of one module: the test program's own, and the built module.
void ExpectSixteenColourSquares(HMODULE module)
{
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(d.name);
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(d.id), (LPCSTR)RT_BITMAP);
        ASSERT_NE(found, nullptr);
        // An RT_BITMAP resource has no file header, so the locked data begins directly with the
        // BITMAPINFOHEADER.
        const auto* header = (const BITMAPINFOHEADER*)LockResource(LoadResource(module, found));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biWidth, 32);
        // The height is negative when the rows are stored top-down, so the sign is dropped and
        // either row order passes.
        EXPECT_EQ(std::abs(header->biHeight), 32);
        EXPECT_EQ(header->biPlanes, 1);
        EXPECT_EQ(header->biBitCount, 4);
        EXPECT_EQ(header->biCompression, (DWORD)BI_RGB);
    }
}

TEST(DirectionBitmaps, AreSixteenColour32By32)
{
    ExpectSixteenColourSquares(GetModuleHandleA(nullptr));
}

TEST(DirectionBitmaps, AreInTheBuiltModule)
{
    // Loading as a data file is enough to find resources and runs none of the module's code.
    const ModuleLibrary module(kModuleFile, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module.handle(), nullptr);
    ExpectSixteenColourSquares(module.handle());
}

TEST(DirectionBitmaps, ShowAnEdgedTriangleOnTheGround)
{
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(d.name);
        const Image image = BitmapResourcePixels(GetModuleHandleA(nullptr), d.id);
        ASSERT_EQ(image.width, 32);
        int triangle = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint32_t p = image.At(x, y);
                ASSERT_TRUE(p == ToPixel(kGround) || p == ToPixel(kTriangle) ||
                            p == ToPixel(kEdge))
                    << x << "," << y;
                if (p != ToPixel(kTriangle))
                    continue;
                ++triangle;
                // The black edge separates the triangle from the ground.
                const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : neighbours)
                    EXPECT_NE(image.At(n[0], n[1]), ToPixel(kGround)) << x << "," << y;
            }
        }
        // An image of plain ground would pass the loop above without meeting a triangle pixel;
        // this minimum rules it out.
        EXPECT_GE(triangle, 40);
        for (int corner : {0, 31})
            EXPECT_EQ(image.At(corner, corner), ToPixel(kGround));
    }
}

// A triangle reaches twice as far from its centroid toward its apex as toward
// its base.
TEST(DirectionBitmaps, PointInTheirDirection)
{
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(d.name);
        const Image image = BitmapResourcePixels(GetModuleHandleA(nullptr), d.id);
        ASSERT_EQ(image.width, 32);
        double sumX = 0, sumY = 0;
        int count = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (image.At(x, y) != ToPixel(kGround)) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
        ASSERT_GT(count, 0);
        const double cx = sumX / count, cy = sumY / count;
        const double length = std::sqrt(double(d.dx * d.dx + d.dy * d.dy));
        // Both start below any distance possible in a 32 x 32 image, so the first pixel replaces
        // them.
        double ahead = -1e9, behind = -1e9;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (image.At(x, y) != ToPixel(kGround)) {
                    // The offset from the centroid is projected on the unit direction: for down
                    // right, a pixel 3 right of and 3 below the centroid lies 6 / 1.414 = 4.24
                    // ahead.
                    const double along = ((x - cx) * d.dx + (y - cy) * d.dy) / length;
                    ahead = std::max(ahead, along);
                    behind = std::max(behind, -along);
                }
        // The ideal ratio is 2, and 1.5 leaves room for pixel rounding. With 12 ahead and 6
        // behind, 12 > 9 passes; the same shape turned round gives 6 > 18 and fails.
        EXPECT_GT(ahead, 1.5 * behind) << "ahead " << ahead << ", behind " << behind;
    }
}

} // namespace
