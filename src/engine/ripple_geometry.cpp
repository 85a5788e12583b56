// The ripple's coordinate mapping, apart from the row loop that reads and
// writes pixels. Two pixels at a time, lane by lane the same IEEE operations
// in the same order as one pixel at a time.
#include "engine/ripple_geometry.h"

#include <emmintrin.h>

#include "engine/twist_table.h"

static const double kLastStep = kTwistSteps - 1;
static const double kTableUnscale = 0.001;

// The 32-bit size of an inclusive span, wrapping rather than overflowing for
// a rectangle the host should never give.
static int32_t SpanSize(int32_t first, int32_t last)
{
    return (int32_t)((uint32_t)last - (uint32_t)first + 1u);
}

double RippleRadius(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t width = SpanSize(left, right);
    const int32_t height = SpanSize(top, bottom);
    const double longSide = width < height ? height : width;
    return longSide * 0.5;
}

void InitRippleGeometry(RippleGeometry* g, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t ringWidth, const double* sine, const double* cosine)
{
    g->width = SpanSize(left, right);
    g->height = SpanSize(top, bottom);
    g->cx = (int32_t)((uint32_t)left + (uint32_t)(g->width / 2));
    g->cy = (int32_t)((uint32_t)top + (uint32_t)(g->height / 2));
    if (g->width < g->height) {
        g->xMul = g->height;
        g->xDiv = g->width;
        g->yMul = 1;
        g->yDiv = 1;
    } else {
        g->xMul = 1;
        g->xDiv = 1;
        g->yMul = g->width;
        g->yDiv = g->height;
    }
    // Multiplying and dividing by exactly 1 changes no bit; equal factors
    // other than 1 (a square) are not skipped, as t * w / w need not be t.
    g->xScaled = !(g->xMul == 1 && g->xDiv == 1);
    g->yScaled = !(g->yMul == 1 && g->yDiv == 1);
    g->radius = RippleRadius(left, top, right, bottom);
    g->radius2 = g->radius * g->radius;
    g->top = top;
    g->bottom = bottom;
    g->halfWidth = g->width / 2;
    g->rings = HasRings(ringWidth);
    g->sine = sine;
    g->cosine = cosine;
}

// Table values of the pair's steps j (step j and the next one, the rim
// standing in for the step beyond it) as [lane 0, lane 1] vectors.
static inline void LoadSteps(const double* table, __m128i steps, __m128d* at, __m128d* next)
{
    const int32_t last = kTwistSteps - 1;
    int32_t j0 = _mm_cvtsi128_si32(steps);
    int32_t j1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(steps, 1));
    const int32_t n0 = j0 < last ? j0 + 1 : last;
    const int32_t n1 = j1 < last ? j1 + 1 : last;
    j0 = j0 < last ? j0 : last;
    j1 = j1 < last ? j1 : last;
    *at = _mm_loadh_pd(_mm_load_sd(table + j0), table + j1);
    *next = _mm_loadh_pd(_mm_load_sd(table + n0), table + n1);
}

// The interpolated twist for d2 inside the ellipse: with f = sqrt(d2) * 719 / R
// and j = f truncated, sn = TS[j] * (1 - g) + TS[j + 1] * g, cs likewise,
// g = f - j. At the rim (j = 719) g is 0, so TS[719] * 1 + TS[719] * 0 is
// TS[719] exactly, signed zeros included: no separate branch is needed.
// Lanes outside the ellipse compute from d2 = 0 and are not to be used.
static inline void TwistAt(const RippleGeometry* g, __m128d d2, __m128d inside, __m128d* sn,
                           __m128d* cs)
{
    const __m128d lastStep = _mm_set1_pd(kLastStep), one = _mm_set1_pd(1);
    const __m128d f = _mm_div_pd(_mm_mul_pd(_mm_sqrt_pd(_mm_and_pd(inside, d2)), lastStep),
                                 _mm_set1_pd(g->radius));
    const __m128i j = _mm_cvttpd_epi32(f);
    // f never exceeds 719; were it to, the rim value would be used as is.
    const __m128d rim = _mm_cmpge_pd(f, lastStep);
    const __m128d frac = _mm_andnot_pd(rim, _mm_sub_pd(f, _mm_cvtepi32_pd(j)));
    const __m128d rest = _mm_sub_pd(one, frac);
    __m128d at, next;
    LoadSteps(g->sine, j, &at, &next);
    *sn = _mm_add_pd(_mm_mul_pd(at, rest), _mm_mul_pd(next, frac));
    LoadSteps(g->cosine, j, &at, &next);
    *cs = _mm_add_pd(_mm_mul_pd(at, rest), _mm_mul_pd(next, frac));
}

// dx = (x - cx) * xMul / xDiv for the columns of the pair.
static inline __m128d ColumnOffset(const RippleGeometry* g, __m128d column)
{
    __m128d dx = _mm_sub_pd(column, _mm_set1_pd(g->cx));
    if (g->xScaled)
        dx = _mm_div_pd(_mm_mul_pd(dx, _mm_set1_pd(g->xMul)), _mm_set1_pd(g->xDiv));
    return dx;
}

void StartRippleRow(const RippleGeometry* g, int32_t y, RippleRow* row)
{
    row->y = y;
    row->dy = y - g->cy;
    if (g->yScaled)
        row->dy = row->dy * g->yMul / g->yDiv;
    row->dy2 = row->dy * row->dy;
    row->insideLimit = 0;
    row->restOutside = false;
    if (!g->rings)
        return;
    // The twist for a = 0, 1, ... while inside: d2 grows with a, so the
    // first a outside the ellipse ends the inside columns.
    const int32_t steps =
        g->halfWidth < kMirrorSteps ? (int32_t)g->halfWidth + 1 : (int32_t)kMirrorSteps;
    const __m128d dy2 = _mm_set1_pd(row->dy2), radius2 = _mm_set1_pd(g->radius2);
    for (int32_t a = 0; a < steps; a += 2) {
        __m128d dx = _mm_set_pd(a + 1, a);
        if (g->xScaled)
            dx = _mm_div_pd(_mm_mul_pd(dx, _mm_set1_pd(g->xMul)), _mm_set1_pd(g->xDiv));
        const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), dy2);
        const __m128d inside = _mm_cmple_pd(d2, radius2);
        __m128d sn, cs;
        TwistAt(g, d2, inside, &sn, &cs);
        _mm_storeu_pd(row->sn + a, sn);
        _mm_storeu_pd(row->cs + a, cs);
        const int lanes = _mm_movemask_pd(inside);
        if (lanes != 3) {
            row->insideLimit = (lanes & 1) ? a + 1 : a;
            row->restOutside = true;
            return;
        }
    }
    row->insideLimit = steps;
    row->restOutside = steps > g->halfWidth;
}

// Source positions of the pair from its twist: X = (cs * dx + sn * dy) * 0.001,
// Y = (cs * dy) * 0.001 - (sn * dx) * 0.001, sx = X * xDiv / xMul + cx and
// sy = Y * yDiv / yMul + cy; lanes outside the ellipse keep their own column
// and row. Rows are clamped, columns are not.
static inline void Place(const RippleGeometry* g, const RippleRow* row, __m128d column, __m128d dx,
                         __m128d inside, __m128d sn, __m128d cs, double* sx, double* sy)
{
    const __m128d dy = _mm_set1_pd(row->dy), unscale = _mm_set1_pd(kTableUnscale);
    __m128d X = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(cs, dx), _mm_mul_pd(sn, dy)), unscale);
    __m128d Y = _mm_sub_pd(_mm_mul_pd(_mm_mul_pd(cs, dy), unscale),
                           _mm_mul_pd(_mm_mul_pd(sn, dx), unscale));
    if (g->xScaled)
        X = _mm_div_pd(_mm_mul_pd(X, _mm_set1_pd(g->xDiv)), _mm_set1_pd(g->xMul));
    if (g->yScaled)
        Y = _mm_div_pd(_mm_mul_pd(Y, _mm_set1_pd(g->yDiv)), _mm_set1_pd(g->yMul));
    const __m128d px = _mm_or_pd(_mm_and_pd(inside, _mm_add_pd(X, _mm_set1_pd(g->cx))),
                                 _mm_andnot_pd(inside, column));
    __m128d py = _mm_or_pd(_mm_and_pd(inside, _mm_add_pd(Y, _mm_set1_pd(g->cy))),
                           _mm_andnot_pd(inside, _mm_set1_pd(row->y)));
    // Operand order keeps the value itself when it equals an edge, as the
    // comparisons sy < top and sy > bottom do.
    py = _mm_min_pd(_mm_set1_pd(g->bottom), _mm_max_pd(_mm_set1_pd(g->top), py));
    _mm_storeu_pd(sx, px);
    _mm_storeu_pd(sy, py);
}

// The pair computed from scratch.
static inline void MapPair(const RippleGeometry* g, const RippleRow* row, __m128d column,
                           double* sx, double* sy)
{
    const __m128d dx = ColumnOffset(g, column);
    const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_set1_pd(row->dy2));
    const __m128d inside = _mm_cmple_pd(d2, _mm_set1_pd(g->radius2));
    __m128d sn, cs;
    TwistAt(g, d2, inside, &sn, &cs);
    Place(g, row, column, dx, inside, sn, cs, sx, sy);
}

void MapRowPositions(const RippleGeometry* g, const RippleRow* row, int32_t x, int count,
                     double* sx, double* sy)
{
    if (!g->rings) {
        for (int i = 0; i < count; ++i) {
            sx[i] = (int32_t)((uint32_t)x + (uint32_t)i);
            sy[i] = row->y;
        }
        return;
    }
    const __m128d cx = _mm_set1_pd(g->cx), two = _mm_set1_pd(2);
    const __m128d limit = _mm_set1_pd(row->insideLimit);
    const __m128d allOnes = _mm_castsi128_pd(_mm_set1_epi32(-1));
    const __m128d noSign = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    __m128d column = _mm_set_pd((double)x + 1, (double)x); // exact for any 32-bit x
    for (int i = 0; i < count; i += 2, column = _mm_add_pd(column, two)) {
        // |x - cx| is exact: both are integers.
        const __m128d a = _mm_and_pd(noSign, _mm_sub_pd(column, cx));
        const int cached = _mm_movemask_pd(_mm_cmplt_pd(a, limit));
        if (cached == 3) {
            const __m128i steps = _mm_cvttpd_epi32(a);
            const int32_t a0 = _mm_cvtsi128_si32(steps);
            const int32_t a1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(steps, 1));
            const __m128d sn = _mm_loadh_pd(_mm_load_sd(row->sn + a0), row->sn + a1);
            const __m128d cs = _mm_loadh_pd(_mm_load_sd(row->cs + a0), row->cs + a1);
            Place(g, row, column, ColumnOffset(g, column), allOnes, sn, cs, sx + i, sy + i);
        } else if (cached == 0 && row->restOutside) {
            // Both outside: their own position (the row needs no clamp).
            _mm_storeu_pd(sx + i, column);
            _mm_storeu_pd(sy + i, _mm_set1_pd(row->y));
        } else {
            MapPair(g, row, column, sx + i, sy + i);
        }
    }
}
