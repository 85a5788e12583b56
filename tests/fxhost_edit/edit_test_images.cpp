// Pattern images and their comparison for fxhost edit's tests.
#include "edit_test_images.h"

#include <cstring>

// Makes a repeatable test picture from a formula and finds the first pixel where two images
// differ. Each sum is cut to its low eight bits: x 10, y 0, channel 0 gives 370, stored as 114.
Image PatternImage(int width, int height)
{
    Image image = AllocateImage(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image.Row(y)[3 * x + c] = (uint8_t)(x * 37 + y * 11 + c * 83 + (x * y) % 7);
    return image;
}

std::string ImageDifference(const Image& expected, const Image& actual)
{
    if (expected.width != actual.width || expected.height != actual.height ||
        expected.channels != actual.channels)
        return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
               " x " + std::to_string(actual.channels) + " instead of " +
               std::to_string(expected.width) + " x " + std::to_string(expected.height) + " x " +
               std::to_string(expected.channels);
    // The size check above lets both images be walked by the measures of expected. Whole rows are
    // compared first, so the pixel search runs only in a row that differs.
    for (int y = 0; y < expected.height; ++y)
        if (memcmp(expected.Row(y), actual.Row(y), expected.stride) != 0)
            for (int x = 0; x < expected.width; ++x)
                if (memcmp(expected.Row(y) + x * 3, actual.Row(y) + x * 3, 3) != 0)
                    return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}
