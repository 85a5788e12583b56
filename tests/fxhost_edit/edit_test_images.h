// Pictures for fxhost edit's in-process tests, as fxhost's own images.
#pragma once

#include <string>

#include "image/image.h"

// An RGB image whose bytes differ from their neighbours' in a way that
// depends on the position and the channel.
Image PatternImage(int width, int height);
// The first place where two images differ, or empty when they are equal.
std::string ImageDifference(const Image& expected, const Image& actual);
