// Bilinear sampling: one destination pixel blended, channel by channel, from
// the two by two source pixels around a position, or copied when the position
// lies (within a hundredth) on a pixel.
#include <cstring>

#include <orbfrm/orbfrm40.h>

#include "engine/ripple_engine.h"
#include "engine/truncate.h"

static const double kSnapFraction = 0.01;

struct BilinearWeights {
    double w00, w10, w01, w11;
};

// A blended sum rounded to the nearest byte; extrapolated weights (a position
// left of column 0) can take it outside 0..255, where it is clamped.
static inline uint8_t RoundToByte(double sum)
{
    const int32_t value = TruncateToInt(sum + 0.5);
    return (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Channel 0 of the 3- and 4-byte forms.
static inline uint8_t BlendFirst(const BilinearWeights& w, int p00, int p10, int p01, int p11)
{
    return RoundToByte(((p00 * w.w00 + p11 * w.w11) + p10 * w.w10) + p01 * w.w01);
}

// The other channels of the 3- and 4-byte forms.
static inline uint8_t BlendOther(const BilinearWeights& w, int p00, int p10, int p01, int p11)
{
    return RoundToByte(((p10 * w.w10 + p11 * w.w11) + p01 * w.w01) + p00 * w.w00);
}

// The 1-byte form.
static inline uint8_t BlendSingle(const BilinearWeights& w, int p00, int p10, int p01, int p11)
{
    return RoundToByte(((p01 * w.w01 + p10 * w.w10) + p11 * w.w11) + p00 * w.w00);
}

// Blends the k channels: p0 addresses (ix, iy), p1 (ix, y1), each right
// neighbour lies o bytes further on.
static inline void Blend(const BilinearWeights& w, const uint8_t* p0, const uint8_t* p1, int o,
                         uint8_t* destination, int k)
{
    if (k == 1) {
        destination[0] = BlendSingle(w, p0[0], p0[o], p1[0], p1[o]);
        return;
    }
    destination[0] = BlendFirst(w, p0[0], p0[o], p1[0], p1[o]);
    for (int c = 1; c < k; ++c)
        destination[c] = BlendOther(w, p0[c], p0[o + c], p1[c], p1[o + c]);
}

static inline void Sample(FXEffectContext* context, uint8_t* destination, double sx, double sy,
                          int k)
{
    const int32_t iy = TruncateToInt(sy);
    const int32_t ix = TruncateToInt(sx);
    const double fy = sy - iy;
    const double fx = sx - ix;
    BilinearWeights w;
    w.w11 = fx * fy;
    w.w01 = fy - w.w11;
    w.w10 = fx - w.w11;
    w.w00 = (1 - fy) - w.w10;

    CFrame* source = context->source;
    if (fx < kSnapFraction && fy < kSnapFraction) {
        int count = 1;
        memcpy(destination, source->BuildLine(ix, iy, 0, &count), k);
        return;
    }
    // The bottom row stands in for the row below it; the last column of the
    // rectangle for its right neighbour, which is never read.
    const int32_t y1 = iy < context->bottom ? iy + 1 : iy;
    const int o = ix >= context->right ? 0 : k;
    CFrameWindow window;
    const tagRECT rect = {ix, iy, (int32_t)((uint32_t)ix + 1u), y1};
    window.Create(source, &rect, true, false, (OFF_FRAME_MODE)0, false, 0, false, true, nullptr);
    unsigned char* p0;
    unsigned char* p1;
    (window.*window.LocatePixel)(&p0, 0, 0);
    (window.*window.LocatePixel)(&p1, 0, y1 - iy);
    Blend(w, p0, p1, o, destination, k);
}

void SampleBilinear1(FXEffectContext* context, uint8_t* destination, double sx, double sy)
{
    Sample(context, destination, sx, sy, 1);
}

void SampleBilinear3(FXEffectContext* context, uint8_t* destination, double sx, double sy)
{
    Sample(context, destination, sx, sy, 3);
}

void SampleBilinear4(FXEffectContext* context, uint8_t* destination, double sx, double sy)
{
    Sample(context, destination, sx, sy, 4);
}
