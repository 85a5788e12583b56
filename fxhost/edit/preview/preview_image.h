// The preview's picture: a copy of the image scaled down to fit a box, and
// the effect rectangle mapped onto that copy.
#pragma once

#include <windows.h>

#include "image/image.h"

// The size of a width x height picture scaled to fit the box: the shape
// kept, never enlarged, at least one pixel each way.
SIZE FittedSize(int width, int height, int boxWidth, int boxHeight);
// A copy of the image at its FittedSize, each pixel the average of the
// pixels it covers; an exact copy when the image fits the box.
Image ScaledToFit(const Image& image, int boxWidth, int boxHeight);
// The pixels of the scaled copy that show the full image's effect rectangle
// (inclusive); the same rectangle when the copy has the image's size.
EffectRect ScaledRect(const EffectRect& rect, const Image& full, const Image& scaled);
