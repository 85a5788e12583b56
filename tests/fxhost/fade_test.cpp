// The blend of a render with its source, in-process: each byte against a
// table worked out by hand from the rule that the README gives, a sweep
// against a reference written apart from fxhost's code, the mask's weights
// of grey, colour and alpha, and the mask file's checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/host_error.h"
#include "fxhost_run.h"
#include "image/image.h"
#include "run/effect_fade.h"
#include "test_images.h"

namespace
{

// A one-pixel image of the channels, every byte the value.
Image PixelImage(int channels, int value)
{
    Image image = AllocateImage(1, 1, channels);
    for (int b = 0; b < channels; ++b)
        image.Row(0)[b] = (uint8_t)value;
    return image;
}

// The source byte s and the render byte r at opacity P and mask weight m
// give out = nearest of s + (r - s) P m / 25500, halves up.
struct BlendCase {
    int source, render, opacity, mask, out;
};
const BlendCase kBlends[] = {
    {0, 255, 50, 255, 128},   // 127.5: the half goes up
    {255, 0, 50, 255, 128},   // 127.5 from above: up too
    {1, 0, 50, 255, 1},       // 0.5
    {0, 1, 50, 255, 1},       // 0.5
    {10, 20, 100, 255, 20},   // the whole effect
    {10, 20, 0, 255, 10},     // none of it
    {10, 20, 100, 0, 10},     // none of it through the mask
    {0, 255, 100, 128, 128},  // 128.0
    {0, 255, 1, 255, 3},      // 2.55
    {100, 200, 33, 255, 133}, // 133.0
    {100, 200, 33, 77, 110},  // 109.96...
    {200, 100, 25, 255, 175}, // 175.0
    {200, 100, 25, 2, 200},   // 199.80...
    {255, 0, 99, 254, 4},     // 3.54
    {0, 255, 100, 1, 1},      // 1.0
    {37, 37, 50, 100, 37},    // equal bytes stay
};

TEST(FxhostFade, EachByteAsTheTableGives)
{
    for (const BlendCase& c : kBlends) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.render) + " at " +
                     std::to_string(c.opacity) + " %, mask " + std::to_string(c.mask));
        // Every channel and alpha alike, whatever the pixel's size.
        for (int channels : {1, 3, 4}) {
            const Image source = PixelImage(channels, c.source);
            Image render = PixelImage(channels, c.render);
            EffectFade fade;
            fade.opacity = c.opacity;
            fade.mask.push_back((uint8_t)c.mask);
            FadeRender(source, render, fade);
            for (int b = 0; b < channels; ++b)
                EXPECT_EQ(c.out, render.Row(0)[b]) << channels << " channels, byte " << b;
        }
    }
}

// Every pair of bytes at weights across the range, against the rounding
// done in doubles on the rule's own terms: a value is a whole number over
// 25500, so the 1e-9 that lifts an exact half past a double's error is far
// from moving any other value across one.
TEST(FxhostFade, EveryPairOfBytesAtManyWeights)
{
    const int kOpacities[] = {0, 1, 17, 50, 63, 99, 100};
    const int kMasks[] = {0, 1, 64, 127, 128, 200, 254, 255};
    Image source = AllocateImage(256, 256, 1);
    Image render = AllocateImage(256, 256, 1);
    for (int s = 0; s < 256; ++s)
        for (int r = 0; r < 256; ++r) {
            source.Row(s)[r] = (uint8_t)s;
            render.Row(s)[r] = (uint8_t)r;
        }
    for (int opacity : kOpacities)
        for (int mask : kMasks) {
            Image out = CopyImage(render);
            EffectFade fade;
            fade.opacity = opacity;
            fade.mask.assign(256 * 256, (uint8_t)mask);
            FadeRender(source, out, fade);
            for (int s = 0; s < 256; ++s)
                for (int r = 0; r < 256; ++r) {
                    const double exact = s + (r - s) * (opacity * mask / 25500.0);
                    const int expected = (int)std::floor(exact + 0.5 + 1e-9);
                    ASSERT_EQ(expected, out.Row(s)[r]) << "source " << s << ", render " << r << ", "
                                                       << opacity << " %, mask " << mask;
                }
        }
}

// Opacity alone: each pixel of a picture at the same weight, and a pixel of
// weight 0 is the source's even where the render differs in every byte.
TEST(FxhostFade, OpacityWithoutAMaskAndPixelsOfNoEffect)
{
    Image source = AllocateImage(3, 2, 4);
    Image render = AllocateImage(3, 2, 4);
    for (size_t i = 0; i < source.Bytes(); ++i) {
        source.pixels[i] = (uint8_t)(i * 37);
        render.pixels[i] = (uint8_t)~source.pixels[i];
    }
    Image kept = CopyImage(render);
    FadeRender(source, kept, EffectFade());
    EXPECT_EQ(0, memcmp(render.pixels.get(), kept.pixels.get(), render.Bytes()));
    Image none = CopyImage(render);
    FadeRender(source, none, EffectFade{0, {}});
    EXPECT_EQ(0, memcmp(source.pixels.get(), none.pixels.get(), source.Bytes()));
    // The mask's 0s keep the source at 100 %, its 255s the render.
    Image masked = CopyImage(render);
    EffectFade fade;
    for (uint8_t weight : {0, 255, 0, 255, 255, 0})
        fade.mask.push_back(weight);
    FadeRender(source, masked, fade);
    for (int i = 0; i < 6; ++i) {
        const bool fromSource = i == 0 || i == 2 || i == 5;
        const uint8_t* want = fromSource ? source.pixels.get() : render.pixels.get();
        EXPECT_EQ(0, memcmp(want + i * 4, masked.pixels.get() + i * 4, 4)) << "pixel " << i;
    }
}

// A mask pixel's weight: grey as it is, colour by its Rec. 601 luma
// (299 R + 587 G + 114 B) / 1000 to the nearest, alpha multiplying.
TEST(FxhostFade, MaskWeightOfGreyColourAndAlpha)
{
    struct Case {
        std::vector<uint8_t> pixel;
        int weight;
    };
    const Case cases[] = {
        {{0}, 0},
        {{200}, 200},
        {{255}, 255},
        {{255, 255, 255}, 255},
        {{255, 0, 0}, 76},  // 76.245
        {{0, 255, 0}, 150}, // 149.685
        {{0, 0, 255}, 29},  // 29.07
        {{10, 20, 30}, 18}, // 18.15
        {{1, 1, 1}, 1},
        {{2, 0, 0}, 1}, // 0.598
        {{1, 0, 0}, 0}, // 0.299
        {{255, 255, 255, 255}, 255},
        {{255, 255, 255, 128}, 128},
        {{255, 255, 255, 0}, 0},
        {{100, 100, 100, 51}, 20},
        {{255, 0, 0, 128}, 38}, // 76 x 128 / 255 = 38.15
        {{0, 0, 0, 255}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.weight, MaskWeight(c.pixel.data(), (int)c.pixel.size()))
            << c.pixel.size() << " channels, first byte " << (int)c.pixel[0];
}

// The mask file read into weights, and refused when its size differs.
TEST(FxhostFade, MaskFileWeightsAndItsSize)
{
    ScratchFolder folder;
    Picture mask;
    mask.width = 3;
    mask.height = 2;
    mask.channels = 3;
    mask.pixels =
        std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    WriteNetpbm(folder.Path(L"mask.ppm"), mask, false);
    EXPECT_EQ(std::vector<uint8_t>({255, 0, 76, 150, 29, 18}),
              ReadMaskWeights(folder.Path(L"mask.ppm"), L"in.png", 3, 2));
    try {
        ReadMaskWeights(folder.Path(L"mask.ppm"), L"in.png", 2, 3);
        ADD_FAILURE() << "a mask of another size was taken";
    } catch (const HostError& error) {
        EXPECT_EQ(kExitUsage, error.ExitCode());
        EXPECT_EQ("--mask '" + Narrow(folder.Path(L"mask.ppm")) +
                      "' is 3 x 2; it must be the size of 'in.png', 2 x 3",
                  error.what());
    }
}

} // namespace
