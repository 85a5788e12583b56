// How much of a render a picture keeps: the opacity and the mask that blend
// the effect's output with the picture it was rendered from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

// The weight of the effect at one pixel is opacity x mask weight, from 0
// (the source pixel) to kFullFade (the render's).
constexpr int32_t kFullOpacity = 100;
constexpr int32_t kFullMaskWeight = 255;
constexpr int32_t kFullFade = kFullOpacity * kFullMaskWeight;

struct EffectFade {
    int32_t opacity = kFullOpacity; // percent, 0 to 100
    std::vector<uint8_t> mask;      // one weight 0..255 a pixel, row by row; empty: all 255
};

// True when the fade keeps every rendered pixel as it is.
bool KeepsRender(const EffectFade& fade);

// The mask's weight of a pixel of the given channels (grey, RGB or RGBA):
// grey as it is, colour by its luma (299 R + 587 G + 114 B + 500) / 1000,
// and with alpha that weight times A / 255, rounded to the nearest, so that
// a transparent part of the mask leaves the picture alone.
uint8_t MaskWeight(const uint8_t* pixel, int channels);

// Throws the usage HostError of CheckInputPath, prefixed with "--mask: ",
// when the mask is a folder or does not exist; opens nothing.
void CheckMaskPath(const std::wstring& mask);

// Reads the mask file (ReadImage: shown upright) and gives its weights.
// Throws a usage HostError, prefixed with "--mask: ", when the file cannot be
// read, and one naming both files when its size is not width x height.
std::vector<uint8_t> ReadMaskWeights(const std::wstring& mask, const std::wstring& input, int width,
                                     int height);

// Blends the render with the source it was rendered from, byte by byte
// (each colour channel and alpha alike): with w = opacity x mask weight,
// out = (source x (kFullFade - w) + render x w + kFullFade / 2) / kFullFade.
// A pixel of weight 0 is copied from the source; one of full weight keeps
// the render. Both images have the same size and channels.
void FadeRender(const Image& source, Image& render, const EffectFade& fade);
