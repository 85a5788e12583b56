// The ripple engine: the twist table, the nearest-neighbour frame reader, the
// bilinear sampler and the row loop that renders the effect rectangle.
#pragma once

#include <cstdint>

#include <fx/host_records.h>

#include "text/ripple_parms.h"

class CFrame;

enum { kTwistSteps = 720 };

// Renders the ripple over the context's rectangle from its source frame into
// its destination frame. 1 when every row was processed, 0 when the host
// cancelled through the progress callback or work memory was lacking.
int ApplyRipple(FXEffectContext* context, const RippleParms* parms);

// The signed twist in degrees, -359..359: the degrees, negated when clockwise
// is zero, then the remainder of the division by 360 (sign of the dividend).
int32_t SignedTwist(int32_t degrees, int32_t clockwise);

// Fills the two 720-entry arrays: sine and cosine parts (times 1000) of the
// twist angle at each radial step, for the signed twist and the ring width,
// with R the circle's radius. Ring width 0 has no rings and no twist
// (sine 0, cosine 1000 at every step).
void BuildTwistTable(int32_t twist, double width, double radius, double* sine, double* cosine);

// Nearest-neighbour reader over the effect rectangle, with the background
// values for pixels outside it.
struct FrameReader {
    CFrame* source;
    int32_t left, top, right, bottom;
    uint8_t background[FX_BACKGROUND_BLOCK_SIZE];
    int32_t currentRow;
};

// A BlockAlloc reader over the rectangle (inclusive), copying the 44-byte
// background block; null when the memory cannot be had.
FrameReader* CreateFrameReader(CFrame* source, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, const uint8_t* background);
// Writes the k-byte pixel (x, y) at the destination: 1 when it came from the
// frame, 0 when the background was written because (x, y) lies outside the
// rectangle (or, for a rectangle reaching past the frame, outside the frame).
int ReadClippedPixel1(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination);
int ReadClippedPixel3(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination);
int ReadClippedPixel4(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination);
// Frees the reader (null is ignored); returns 1.
int ReleaseFrameReader(FrameReader* reader);

// Writes one k-byte pixel at the destination, blended from the four source
// pixels around (sx, sy), or copied when both fractions are below 0.01 (the
// background when the frame does not have that pixel). Blended channels are
// rounded and clamped to 0..255.
void SampleBilinear1(FXEffectContext* context, uint8_t* destination, double sx, double sy);
void SampleBilinear3(FXEffectContext* context, uint8_t* destination, double sx, double sy);
void SampleBilinear4(FXEffectContext* context, uint8_t* destination, double sx, double sy);
