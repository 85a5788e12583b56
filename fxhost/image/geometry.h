// Places in a picture: the effect rectangle and a pixel.
#pragma once

#include <cstdint>

struct EffectRect {
    int32_t left, top, right, bottom; // inclusive
};

struct PicturePoint {
    int32_t x, y; // picture pixels
};
