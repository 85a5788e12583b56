// The ripple's coordinate mapping: the geometry of the effect rectangle and,
// for the pixels of one row, their source positions.
#pragma once

#include <cstdint>

struct RippleGeometry {
    int32_t width, height;         // of the rectangle, in pixels
    double cx, cy;                 // centre
    double xMul, xDiv, yMul, yDiv; // map the inscribed ellipse onto a circle
    double radius, radius2;        // of that circle, and its square
    double top, bottom;            // source rows are clamped to these
    double halfWidth;              // largest distance of a column from cx
    bool xScaled, yScaled;         // false: both factors are 1 and are skipped
    bool rings;                    // false for ring width 0: every pixel is its own source
    const double* sine;            // the twist table
    const double* cosine;
};

// Columns cx - a and cx + a of a row lie at the same distance from the
// centre, so they share the interpolated twist: it is computed once per row
// for each a below kMirrorSteps.
enum { kMirrorSteps = 2048 };

// One row's offset from the centre and the twist of its columns, computed
// once per row.
struct RippleRow {
    int32_t y;
    double dy, dy2;
    // Columns with |x - cx| below insideLimit are inside the ellipse, with
    // their twist at index |x - cx|; when restOutside, all other columns are
    // outside it, otherwise the ones from kMirrorSteps on are not known.
    double insideLimit;
    bool restOutside;
    double sn[kMirrorSteps];
    double cs[kMirrorSteps];
};

// The radius of the circle the rectangle's inscribed ellipse is mapped onto:
// half the longer side. The twist table is built for it.
double RippleRadius(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The geometry of the inclusive rectangle, over the twist table built for
// its radius and the ring width.
void InitRippleGeometry(RippleGeometry* geometry, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, int32_t ringWidth, const double* sine,
                        const double* cosine);

void StartRippleRow(const RippleGeometry* geometry, int32_t y, RippleRow* row);

// Source positions of the count pixels of the row from column x on: turned
// inside the ellipse, their own position outside it; rows clamped to the
// rectangle, columns not. sx and sy have room for an even number of
// positions (count rounded up).
void MapRowPositions(const RippleGeometry* geometry, const RippleRow* row, int32_t x, int count,
                     double* sx, double* sy);
