// The ripple as its definition states it, one pixel at a time and with no
// shortcut: the tests' model of the engine.
#include "ripple_reference.h"

#include <cmath>
#include <cstring>

// Computes the expected ripple for the engine tests. ReferenceRipple reduces the twist, has
// MakeReferenceGeometry build the centre, axis scales and twist tables, then walks the rectangle:
// ReferenceSourcePosition maps a destination pixel back to a source position, and Nearest or
// Bilinear turns that into bytes. Results are compared byte for byte, so the order of the
// floating-point operations counts: regrouping a sum can change its rounding.
void ReferenceTwistTable(int twist, double width, double radius, double* sine, double* cosine)
{
    const double c720 = 1.0 / 720;
    const double c180 = 1.0 / 180;
    for (int i = 0; i < 720; ++i) {
        // Zero width would divide by zero below; sine 0 and cosine 1000 stand for no rotation.
        if (width == 0) {
            sine[i] = 0;
            cosine[i] = 1000;
            continue;
        }
        const double s = std::sin(i * 6.283185308 / width);
        // The twist amplitude falls with the index: for 90 degrees it is 90 at entry 0, 45 at 360
        // and 0.125 at 719.
        const double m = ((radius - (i * radius) * c720) * twist / radius) * 3.1415926;
        const double a = (s * m) * c180;
        sine[i] = std::sin(a) * 1000;
        cosine[i] = std::cos(a) * 1000;
    }
}

namespace
{

const int kBackgroundOffset[5] = {4, 4, 0, 8, 14};

struct Rect {
    int left, top, right, bottom;
};

void Background(const uint8_t* background, int k, uint8_t* out)
{
    memcpy(out, background + kBackgroundOffset[k], k);
}

void Nearest(int k, TestFrame* source, const Rect& r, const uint8_t* background, double sx,
             double sy, uint8_t* out)
{
    // The bounds are tested after truncation: with left = 10, 9.9 becomes 9 and gives the
    // background, while with left = 0, -0.13 becomes 0 and stays inside.
    const int x = (int)sx; // truncates toward zero
    const int y = (int)sy;
    if (y < r.top || y > r.bottom || x < r.left || x > r.right) {
        Background(background, k, out);
        return;
    }
    const uint8_t* pixel = source->Pixel(x, y);
    if (pixel)
        memcpy(out, pixel, k);
    else
        Background(background, k, out);
}

int Channel(TestFrame* source, int x, int y, int c)
{
    const uint8_t* pixel = source->Pixel(x, y);
    return pixel ? pixel[c] : 0;
}

uint8_t Round(double sum)
{
    const int value = (int)(sum + 0.5);
    return (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
}

void Bilinear(int k, TestFrame* source, const Rect& r, const uint8_t* background, double sx,
              double sy, uint8_t* out)
{
    const int iy = (int)sy;
    const int ix = (int)sx;
    const double fy = sy - iy;
    const double fx = sx - ix;
    // The weights add up to 1: fx = 0.25 and fy = 0.5 give w11 = 0.125, w01 = 0.375, w10 = 0.125
    // and w00 = 0.375.
    const double w11 = fx * fy;
    const double w01 = fy - w11;
    const double w10 = fx - w11;
    const double w00 = (1 - fy) - w10;
    if (fx < 0.01 && fy < 0.01) {
        const uint8_t* pixel = source->Pixel(ix, iy);
        if (pixel)
            memcpy(out, pixel, k);
        else
            Background(background, k, out);
        return;
    }
    // At the right and bottom edges the pixel serves as its own neighbour, so the blend takes
    // nothing from beyond them.
    const int y1 = iy < r.bottom ? iy + 1 : iy;
    const int x1 = ix >= r.right ? ix : ix + 1;
    for (int c = 0; c < k; ++c) {
        const int p00 = Channel(source, ix, iy, c);
        const int p10 = Channel(source, x1, iy, c);
        const int p01 = Channel(source, ix, y1, c);
        const int p11 = Channel(source, x1, y1, c);
        double sum;
        if (k == 1)
            sum = ((p01 * w01 + p10 * w10) + p11 * w11) + p00 * w00;
        else if (c == 0)
            sum = ((p00 * w00 + p11 * w11) + p10 * w10) + p01 * w01;
        else
            sum = ((p10 * w10 + p11 * w11) + p01 * w01) + p00 * w00;
        out[c] = Round(sum);
    }
}

} // namespace

void MakeReferenceGeometry(int twist, int ringWidth, int left, int top, int right, int bottom,
                           ReferenceGeometry* g)
{
    g->left = left, g->top = top, g->right = right, g->bottom = bottom;
    g->ringWidth = ringWidth;
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    g->cx = left + w / 2;
    g->cy = top + h / 2;
    double longSide;
    // The shorter side is stretched to the longer, which turns the ellipse into a circle: 201 x
    // 101 pixels scale dy by 201/101 and give R = 100.5.
    if (w < h) {
        g->xMul = h, g->xDiv = w, g->yMul = 1, g->yDiv = 1, longSide = h;
    } else {
        g->xMul = 1, g->xDiv = 1, g->yMul = w, g->yDiv = h, longSide = w;
    }
    g->R = longSide * 0.5;
    g->R2 = g->R * g->R;
    ReferenceTwistTable(twist, ringWidth, g->R, g->ts, g->tc);
}

void ReferenceSourcePosition(const ReferenceGeometry& g, int x, int y, double* sxOut, double* syOut)
{
    const double dy = (y - g.cy) * g.yMul / g.yDiv;
    const double dy2 = dy * dy;
    const double dx = (x - g.cx) * g.xMul / g.xDiv;
    const double d2 = dx * dx + dy2;
    double sx, sy;
    if (g.ringWidth != 0 && d2 <= g.R2) {
        const double f = std::sqrt(d2) * 719 / g.R;
        const int j = (int)f;
        double sn, cs;
        // At half the radius f = 359.5, so entries 359 and 360 count half each; at the rim f = 719
        // and there is no next entry to blend with.
        if (j < 719) {
            const double gj = f - j;
            const double u = 1 - gj;
            sn = g.ts[j] * u + g.ts[j + 1] * gj;
            cs = g.tc[j] * u + g.tc[j + 1] * gj;
        } else {
            sn = g.ts[719];
            cs = g.tc[719];
        }
        const double X = (cs * dx + sn * dy) * 0.001;
        const double Y = (cs * dy) * 0.001 - (sn * dx) * 0.001;
        sx = X * g.xDiv / g.xMul + g.cx;
        sy = Y * g.yDiv / g.yMul + g.cy;
    } else {
        sx = x;
        sy = y;
    }
    // Rows are clamped but columns are not, so a column left of the rectangle can reach Nearest
    // and Bilinear.
    if (sy < g.top)
        sy = g.top;
    else if (sy > g.bottom)
        sy = g.bottom;
    *sxOut = sx;
    *syOut = sy;
}

void ReferenceRipple(const ReferenceParms& parms, int pixelType, int left, int top, int right,
                     int bottom, const uint8_t* background, TestFrame* source,
                     TestFrame* destination, long long lastRow)
{
    // Widened before negation so that INT_MIN does not overflow; % keeps the sign, so -450 becomes
    // -90.
    long long signedTwist = parms.clockwise ? (long long)parms.degrees : -(long long)parms.degrees;
    const int twist = (int)(signedTwist % 360);
    ReferenceGeometry geometry;
    MakeReferenceGeometry(twist, parms.width, left, top, right, bottom, &geometry);
    const int w = right - left + 1;

    int k, advance;
    switch (pixelType) {
    case 0:
    case 1:
        k = 1, advance = destination->step;
        break;
    case 3:
        k = 3, advance = 3;
        break;
    case 4:
        k = 4, advance = 4;
        break;
    default:
        return;
    }
    const Rect rect = {left, top, right, bottom};
    for (long long y = top; y <= bottom && y <= lastRow; ++y) {
        // The row's first pixel decides: a negative left skips the whole row, even columns that
        // lie on the frame.
        uint8_t* p = destination->Pixel(left, (int)y);
        if (!p)
            continue;
        // Clipped on the right: left 30, right 69 and a frame width of 50 give 20 pixels, not 40.
        const int count = w < destination->width - left ? w : destination->width - left;
        for (int x = left; x < left + count; ++x, p += advance) {
            double sx, sy;
            ReferenceSourcePosition(geometry, x, (int)y, &sx, &sy);
            if (parms.highQuality)
                Bilinear(k, source, rect, background, sx, sy, p);
            else
                Nearest(k, source, rect, background, sx, sy, p);
        }
    }
}
