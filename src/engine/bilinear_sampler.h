// The bilinear sampler: one source position blended from the four pixels
// around it, one pixel at a time or a stretch of a row at once.
#pragma once

#include <cstdint>

#include <fx/host_records.h>

// Writes one k-byte pixel at the destination, blended from the four source
// pixels around (sx, sy), or copied when both fractions are below 0.01 (the
// background when the frame does not have that pixel). Blended channels are
// rounded and clamped to 0..255.
void SampleBilinear1(FXEffectContext* context, uint8_t* destination, double sx, double sy);
void SampleBilinear3(FXEffectContext* context, uint8_t* destination, double sx, double sy);
void SampleBilinear4(FXEffectContext* context, uint8_t* destination, double sx, double sy);

// Writes count pixels of k bytes (1, 3 or 4), advance bytes apart from the
// destination on, each exactly as SampleBilinear for k writes it for the
// position (sx[i], sy[i]).
void SampleBilinearStretch(FXEffectContext* context, int k, const double* sx, const double* sy,
                           int count, uint8_t* destination, int advance);
