// The preview's picture: a copy of the image scaled down to fit a box, and
// the effect rectangle mapped onto that copy.
#pragma once

#include "image.h"
#include "options.h"

// The scale that fits a width x height image into the box, never above 1.
double FitScale(int width, int height, int boxWidth, int boxHeight);
// A copy of the image scaled by FitScale, each pixel the average of the
// pixels it covers; an exact copy when the image fits the box.
Image ScaledToFit(const Image& image, int boxWidth, int boxHeight);
// The pixels of the scaled copy that show the full image's effect rectangle
// (inclusive); the same rectangle when the copy has the image's size.
EffectRect ScaledRect(const EffectRect& rect, const Image& full, const Image& scaled);
