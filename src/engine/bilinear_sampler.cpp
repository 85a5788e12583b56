// Bilinear sampling: one destination pixel blended, channel by channel, from
// the two by two source pixels around a position, or copied when the position
// lies (within a hundredth) on a pixel.
#include "engine/bilinear_sampler.h"

#include <emmintrin.h>

#include <cstdint>

#include <cstring>

#include <fx/orbfrm40.h>

#include "engine/clipped_read.h"
#include "engine/truncate.h"

static const double kSnapFraction = 0.01;

// What every sample of one call needs from the context.
struct SampleSource {
    CFrame* frame;
    int32_t right, bottom;
    const uint8_t* background;
};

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

// The 1-byte form: ((P01 w01 + P10 w10) + P11 w11) + P00 w00.
static inline void BlendSingle(const BilinearWeights& w, const uint8_t* p0, const uint8_t* p1,
                               int o, uint8_t* destination)
{
    const int p00 = p0[0], p10 = p0[o], p01 = p1[0], p11 = p1[o];
    destination[0] = RoundToByte(((p01 * w.w01 + p10 * w.w10) + p11 * w.w11) + p00 * w.w00);
}

// The four channel bytes of one pixel as doubles: [c0, c1] and [c2, c3].
static inline void Widen(__m128i bytes, __m128d* low, __m128d* high)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ints = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
    *low = _mm_cvtepi32_pd(ints);
    *high = _mm_cvtepi32_pd(_mm_shuffle_epi32(ints, 0xEE));
}

// The 3- and 4-byte forms, two channels per vector, each lane with the
// operations of its own channel in its own order:
//   channel 0:      ((P00 w00 + P11 w11) + P10 w10) + P01 w01
//   other channels: ((P10 w10 + P11 w11) + P01 w01) + P00 w00
// Returns the four rounded channels as bytes (the fourth is junk for k = 3).
static inline uint32_t BlendQuad(const BilinearWeights& w, __m128i q00, __m128i q10, __m128i q01,
                                 __m128i q11)
{
    __m128d a00, b00, a10, b10, a01, b01, a11, b11;
    Widen(q00, &a00, &b00);
    Widen(q10, &a10, &b10);
    Widen(q01, &a01, &b01);
    Widen(q11, &a11, &b11);
    const __m128d w00 = _mm_set1_pd(w.w00), w10 = _mm_set1_pd(w.w10);
    const __m128d w01 = _mm_set1_pd(w.w01), w11 = _mm_set1_pd(w.w11);
    // Channels 0 and 1: lane 0 takes channel 0's order, lane 1 the other one.
    // _mm_move_sd(h, l) is [l lane 0, h lane 1].
    __m128d lo = _mm_mul_pd(_mm_move_sd(a10, a00), _mm_move_sd(w10, w00));
    lo = _mm_add_pd(lo, _mm_mul_pd(a11, w11));
    lo = _mm_add_pd(lo, _mm_mul_pd(_mm_move_sd(a01, a10), _mm_move_sd(w01, w10)));
    lo = _mm_add_pd(lo, _mm_mul_pd(_mm_move_sd(a00, a01), _mm_move_sd(w00, w01)));
    // Channels 2 and 3.
    __m128d hi = _mm_mul_pd(b10, w10);
    hi = _mm_add_pd(hi, _mm_mul_pd(b11, w11));
    hi = _mm_add_pd(hi, _mm_mul_pd(b01, w01));
    hi = _mm_add_pd(hi, _mm_mul_pd(b00, w00));
    // + 0.5, truncated toward zero, then clamped to 0..255 by the two
    // saturating packs (a sum beyond the 32-bit range truncates to INT32_MIN,
    // as TruncateToInt gives it, and clamps to 0).
    const __m128d half = _mm_set1_pd(0.5);
    const __m128i ints = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(lo, half)),
                                            _mm_cvttpd_epi32(_mm_add_pd(hi, half)));
    const __m128i words = _mm_packs_epi32(ints, ints);
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(words, words));
}

static inline __m128i Load4(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return _mm_cvtsi32_si128((int)v);
}

// The 3-byte pixel at p and its right neighbour, read as the six bytes from
// p on in two overlapping 4-byte loads: every window is two columns wide, so
// they are always the window's own memory, even where the neighbour itself is
// not used. The left pixel's fourth byte (the neighbour's first) is its junk
// channel.
static inline void LoadPair3(const uint8_t* p, __m128i* left, __m128i* right)
{
    *left = Load4(p);
    *right = _mm_srli_epi32(Load4(p + 2), 8);
}

// Writes the three channels of a blended 3-byte pixel, and nothing beyond.
static inline void Store3(uint32_t v, uint8_t* destination)
{
    const uint16_t low = (uint16_t)v;
    memcpy(destination, &low, 2);
    destination[2] = (uint8_t)(v >> 16);
}

// Blends the k channels: p0 addresses (ix, iy), p1 (ix, y1), each right
// neighbour lies o bytes further on.
static inline void Blend(const BilinearWeights& w, const uint8_t* p0, const uint8_t* p1, int o,
                         uint8_t* destination, int k)
{
    if (k == 1) {
        BlendSingle(w, p0, p1, o, destination);
    } else if (k == 4) {
        const uint32_t v = BlendQuad(w, Load4(p0), Load4(p0 + o), Load4(p1), Load4(p1 + o));
        memcpy(destination, &v, 4);
    } else {
        __m128i q00, q10, q01, q11;
        LoadPair3(p0, &q00, &q10);
        LoadPair3(p1, &q01, &q11);
        if (!o) {
            q10 = q00;
            q11 = q01;
        }
        Store3(BlendQuad(w, q00, q10, q01, q11), destination);
    }
}

// Copies the source pixel (ix, iy) without a test against the rectangle; a
// pixel the frame does not have (null from the library) takes the background.
static inline void CopyPixel(const SampleSource& s, int32_t ix, int32_t iy, uint8_t* destination,
                             int k)
{
    int count = 1;
    const uint8_t* pixel = s.frame->BuildLine(ix, iy, 0, &count);
    memcpy(destination, pixel ? pixel : s.background + FXBackgroundOffset(k), k);
}

// Where a blended sample found its two source rows, for guessing where later
// samples will find theirs.
struct SampleTrail {
    uintptr_t p0;      // address of pixel (ix, iy) as the window gave it
    intptr_t rowBytes; // from row iy to row iy + 1, or 0 when not known
    int32_t ix, iy;
};

__attribute__((always_inline)) static inline void
Sample(const SampleSource& s, uint8_t* destination, double sx, double sy, int k, SampleTrail* trail)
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
    if (fx < kSnapFraction && fy < kSnapFraction) {
        CopyPixel(s, ix, iy, destination, k);
        return;
    }
    // The bottom row stands in for the row below it; the last column of the
    // rectangle for its right neighbour, which is never read.
    const int32_t y1 = iy < s.bottom ? iy + 1 : iy;
    const int o = ix >= s.right ? 0 : k;
    CFrameWindow window;
    const tagRECT rect = {ix, iy, (int32_t)((uint32_t)ix + 1u), y1};
    window.Create(s.frame, &rect, true, false, (OFF_FRAME_MODE)0, false, 0, false, true, nullptr);
    unsigned char* p0;
    unsigned char* p1;
    (window.*window.LocatePixel)(&p0, 0, 0);
    (window.*window.LocatePixel)(&p1, 0, y1 - iy);
    Blend(w, p0, p1, o, destination, k);
    if (trail) {
        trail->p0 = (uintptr_t)p0;
        trail->rowBytes = y1 != iy ? (intptr_t)(p1 - p0) : trail->rowBytes;
        trail->ix = ix;
        trail->iy = iy;
    }
}

// A hint only: asks the processor to fetch the two rows where the sample at
// (sx, sy) would lie if the source rows were spaced as in the last window.
// A wrong guess costs a wasted fetch, never a wrong pixel; prefetching never
// faults, whatever the address.
static inline void PrefetchGuess(const SampleTrail& trail, double sx, double sy, int k)
{
    if (!trail.rowBytes)
        return;
    const uintptr_t guess =
        trail.p0 + (uintptr_t)(intptr_t)(TruncateToInt(sy) - trail.iy) * (uintptr_t)trail.rowBytes +
        (uintptr_t)(intptr_t)(TruncateToInt(sx) - trail.ix) * (uintptr_t)k;
    _mm_prefetch((const char*)guess, _MM_HINT_T0);
    _mm_prefetch((const char*)(guess + (uintptr_t)trail.rowBytes), _MM_HINT_T0);
}

static inline SampleSource SourceOf(const FXEffectContext* context)
{
    return {context->source, context->right, context->bottom, context->background};
}

void SampleBilinear1(FXEffectContext* context, uint8_t* destination, double sx, double sy)
{
    Sample(SourceOf(context), destination, sx, sy, 1, nullptr);
}

void SampleBilinear3(FXEffectContext* context, uint8_t* destination, double sx, double sy)
{
    Sample(SourceOf(context), destination, sx, sy, 3, nullptr);
}

void SampleBilinear4(FXEffectContext* context, uint8_t* destination, double sx, double sy)
{
    Sample(SourceOf(context), destination, sx, sy, 4, nullptr);
}

// One loop per pixel size, so that each inlines its own form.
__attribute__((always_inline)) static inline void SampleStretch(const SampleSource& s,
                                                                const double* sx, const double* sy,
                                                                int count, uint8_t* p, int advance,
                                                                int k)
{
    enum { kAhead = 8 };
    SampleTrail trail = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i, p += advance) {
        if (i + kAhead < count)
            PrefetchGuess(trail, sx[i + kAhead], sy[i + kAhead], k);
        Sample(s, p, sx[i], sy[i], k, &trail);
    }
}

void SampleBilinearStretch(FXEffectContext* context, int k, const double* sx, const double* sy,
                           int count, uint8_t* destination, int advance)
{
    const SampleSource s = SourceOf(context);
    switch (k) {
    case 1:
        SampleStretch(s, sx, sy, count, destination, advance, 1);
        break;
    case 3:
        SampleStretch(s, sx, sy, count, destination, advance, 3);
        break;
    default:
        SampleStretch(s, sx, sy, count, destination, advance, 4);
        break;
    }
}
