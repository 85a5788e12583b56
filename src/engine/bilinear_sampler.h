// The bilinear sampler's stretch form, for the engine's row loop.
#pragma once

#include <cstdint>

#include <fx/host_records.h>

// Writes count pixels of k bytes (1, 3 or 4), advance bytes apart from the
// destination on, each exactly as SampleBilinear for k writes it for the
// position (sx[i], sy[i]).
void SampleBilinearStretch(FXEffectContext* context, int k, const double* sx, const double* sy,
                           int count, uint8_t* destination, int advance);
