// The opacity and mask blend of a render with its source.
#include "run/effect_fade.h"

#include <cstring>

#include "base/host_error.h"
#include "base/text_util.h"
#include "image/image_io.h"

// Turns a mask image into one weight per pixel and mixes a render, in place, with its source by
// opacity times that weight. ReadMaskWeights lays the weights out row by row without padding, the
// order in which FadeRender walks them. An empty mask means full weight everywhere, so with full
// opacity FadeRender returns before touching a pixel.
bool KeepsRender(const EffectFade& fade)
{
    return fade.opacity == kFullOpacity && fade.mask.empty();
}

uint8_t MaskWeight(const uint8_t* pixel, int channels)
{
    if (channels < 3)
        return pixel[0];
    // The factors sum to 1000, so white gives 255500 / 1000 = 255 and the result fits a byte
    // without clamping.
    const int32_t luma = (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2] + 500) / 1000;
    if (channels == 3)
        return (uint8_t)luma;
    return (uint8_t)((luma * pixel[3] + 127) / 255);
}

// Runs the read, saying that the failure is the mask's.
template <typename Read> static auto AsMask(Read read)
{
    try {
        return read();
    } catch (const HostError& error) {
        // Cancelling is not the mask's failure, so it passes through unprefixed; other HostErrors
        // keep their exit code.
        if (error.ExitCode() == kExitCancelled)
            throw;
        throw HostError(error.ExitCode(), std::string("--mask: ") + error.what());
    }
}

void CheckMaskPath(const std::wstring& mask)
{
    AsMask([&] { CheckInputPath(mask); });
}

std::vector<uint8_t> ReadMaskWeights(const std::wstring& mask, const std::wstring& input, int width,
                                     int height)
{
    const Image image = AsMask([&] {
        CheckInputPath(mask);
        return ReadImage(mask);
    });
    if (image.width != width || image.height != height)
        FailInput("--mask " + Quoted(mask) + " is " + std::to_string(image.width) + " x " +
                  std::to_string(image.height) + "; it must be the size of " + Quoted(input) +
                  ", " + std::to_string(width) + " x " + std::to_string(height));
    std::vector<uint8_t> weights((size_t)width * height);
    uint8_t* weight = weights.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* pixel = image.Row(y);
        for (int x = 0; x < width; ++x, pixel += image.channels)
            *weight++ = MaskWeight(pixel, image.channels);
    }
    return weights;
}

// One pixel's bytes blended at weight w, 0 < w < kFullFade. The largest
// numerator, 255 x kFullFade + kFullFade / 2, is far below 2^31.
static void BlendPixel(const uint8_t* source, uint8_t* render, int channels, int32_t w)
{
    // At opacity 50 and mask weight 255, w is 12750: source 100 and render 200 give 3837750 /
    // 25500 = 150.
    for (int c = 0; c < channels; ++c)
        render[c] =
            (uint8_t)((source[c] * (kFullFade - w) + render[c] * w + kFullFade / 2) / kFullFade);
}

void FadeRender(const Image& source, Image& render, const EffectFade& fade)
{
    if (KeepsRender(fade))
        return;
    const int channels = render.channels;
    const uint8_t* weight = fade.mask.empty() ? nullptr : fade.mask.data();
    for (int y = 0; y < render.height; ++y) {
        const uint8_t* from = source.Row(y);
        uint8_t* to = render.Row(y);
        for (int x = 0; x < render.width; ++x, from += channels, to += channels) {
            // The mask pointer must advance at every pixel, even one left unchanged, to stay in
            // step; a non-empty mask therefore needs width x height weights.
            const int32_t w = fade.opacity * (weight ? *weight++ : kFullMaskWeight);
            if (w == 0)
                memcpy(to, from, channels);
            else if (w < kFullFade)
                BlendPixel(from, to, channels, w);
        }
    }
}
