// The rendering loop: work memory, progress, one destination row at a time,
// source positions of a stretch of the row first, then the reads and writes.
#include "engine/ripple_engine.h"

#include <xmmintrin.h>

#include <cstddef>
#include <cstring>

#include <fx/orbfrm40.h>

#include "engine/bilinear_sampler.h"
#include "engine/clipped_read.h"
#include "engine/progress.h"
#include "engine/ripple_geometry.h"
#include "engine/truncate.h"
#include "engine/twist_table.h"
#include "host/block_alloc.h"

// Pixels whose source positions are computed in one pass (on the stack).
enum { kStretch = 256 };

// How the pixels of a row are read and how far the destination advances.
struct RowWriter {
    FXEffectContext* context;
    FrameReader* reader;
    bool highQuality;
    int bytes;   // 1, 3 or 4
    int advance; // bytes from one destination pixel to the next
};

// Nearest reads of a stretch in two passes: first the bytes of every pixel
// are found (and fetched toward the cache), then copied in order, so that
// many fetches are under way at once. The reads and writes happen in the same
// order as pixel by pixel; only the frame library's address calls come
// first, and an address it gives stays the pixel's own for the whole call.
static inline void ReadStretch(FrameReader* reader, const double* sx, const double* sy, int count,
                               uint8_t* p, int advance, int k)
{
    const uint8_t* from[kStretch];
    for (int i = 0; i < count; ++i) {
        int fromFrame;
        from[i] =
            LocateClippedPixel(reader, TruncateToInt(sx[i]), TruncateToInt(sy[i]), k, &fromFrame);
        _mm_prefetch((const char*)from[i], _MM_HINT_T0);
    }
    for (int i = 0; i < count; ++i, p += advance)
        memcpy(p, from[i], k);
}

// Reads the count pixels at the source positions and writes them from p on.
static void WriteStretch(const RowWriter* w, const double* sx, const double* sy, int count,
                         uint8_t* p)
{
    if (w->highQuality) {
        SampleBilinearStretch(w->context, w->bytes, sx, sy, count, p, w->advance);
        return;
    }
    switch (w->bytes) {
    case 1:
        ReadStretch(w->reader, sx, sy, count, p, w->advance, 1);
        break;
    case 3:
        ReadStretch(w->reader, sx, sy, count, p, w->advance, 3);
        break;
    default:
        ReadStretch(w->reader, sx, sy, count, p, w->advance, 4);
        break;
    }
}

// The first `pixels` pixels of row y, written from p on.
static void RenderRow(const RippleGeometry* g, const RowWriter* w, int32_t left, int32_t y,
                      int32_t pixels, uint8_t* p)
{
    RippleRow row;
    StartRippleRow(g, y, &row);
    double sx[kStretch];
    double sy[kStretch];
    int32_t x = left;
    for (int32_t remaining = pixels; remaining > 0; remaining -= kStretch) {
        const int count = remaining < kStretch ? (int)remaining : kStretch;
        MapRowPositions(g, &row, x, count, sx, sy);
        WriteStretch(w, sx, sy, count, p);
        p += (ptrdiff_t)count * w->advance;
        x = (int32_t)((uint32_t)x + (uint32_t)count);
    }
}

// Pixel size and destination advance for the pixel type; false for a type
// the engine does not write.
static bool ChoosePixelSize(int32_t pixelType, int32_t pixelStep, RowWriter* w)
{
    switch (pixelType) {
    case 0:
    case 1:
        w->bytes = 1;
        w->advance = pixelStep;
        return true;
    case 3:
        w->bytes = 3;
        w->advance = 3;
        return true;
    case 4:
        w->bytes = 4;
        w->advance = 4;
        return true;
    default:
        return false;
    }
}

// Every row from top to bottom; 0 when the host cancels.
static int RenderRows(FXEffectContext* context, const RippleGeometry* g, RowWriter* w)
{
    const int32_t left = context->left;
    const int32_t top = context->top;
    CFrame* destination = context->destination;
    for (int64_t y = top; y <= context->bottom; ++y) {
        if (ReportProgress(context, (int32_t)((uint32_t)y - (uint32_t)top), g->height, 1))
            return 0;
        const int32_t pixelStep = destination->m_pixelStep;
        int count = g->width;
        uint8_t* p = destination->BuildLine(left, (int32_t)y, 1, &count);
        if (!p || !ChoosePixelSize(context->pixelType, pixelStep, w))
            continue;
        // The library cuts the count to the pixels its row holds from left
        // on; a rectangle reaching past the frame is written only that far.
        RenderRow(g, w, left, (int32_t)y, count < g->width ? count : g->width, p);
    }
    return 1;
}

int ApplyRipple(FXEffectContext* context, const RippleParms* parms)
{
    double* sine = (double*)BlockAlloc(kTwistSteps * sizeof(double));
    if (!sine)
        return 0;
    double* cosine = (double*)BlockAlloc(kTwistSteps * sizeof(double));
    if (!cosine) {
        BlockFree(sine);
        return 0;
    }
    const int32_t twist = SignedTwist(parms->degrees, parms->clockwise);
    const double radius =
        RippleRadius(context->left, context->top, context->right, context->bottom);
    BuildTwistTable(twist, parms->width, radius, sine, cosine);
    RippleGeometry geometry;
    InitRippleGeometry(&geometry, context->left, context->top, context->right, context->bottom,
                       parms->width, sine, cosine);

    FrameReader* reader = CreateFrameReader(context->source, context->left, context->top,
                                            context->right, context->bottom, context->background);
    if (!reader) {
        BlockFree(cosine);
        BlockFree(sine);
        return 0;
    }
    RowWriter writer = {context, reader, parms->highQuality != 0, 0, 0};
    const int result = RenderRows(context, &geometry, &writer);
    ReleaseFrameReader(reader);
    BlockFree(cosine);
    BlockFree(sine);
    return result;
}
