// Scaling by area averaging: each scaled pixel is the mean of a block of
// whole source pixels, so a 12-megapixel picture shrinks without aliasing.
#include "edit/preview/preview_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

SIZE FittedSize(int width, int height, int boxWidth, int boxHeight)
{
    const double scale =
        std::min(1.0, std::min((double)boxWidth / width, (double)boxHeight / height));
    // Rounding keeps the size within the box: width * scale <= boxWidth.
    return SIZE{std::max(1, std::min(width, (int)(width * scale + 0.5))),
                std::max(1, std::min(height, (int)(height * scale + 0.5)))};
}

// The first source index that scaled index i covers, of n source pixels
// shown as m (m <= n): blocks partition the source and none is empty.
static int BlockStart(int i, int n, int m)
{
    return (int)((int64_t)i * n / m);
}

// Adds source rows [first, last) into one running sum per row byte.
static void SumRows(const Image& image, int first, int last, std::vector<uint32_t>& sums)
{
    std::fill(sums.begin(), sums.end(), 0u);
    for (int y = first; y < last; ++y) {
        const uint8_t* row = image.Row(y);
        for (size_t i = 0; i < image.stride; ++i)
            sums[i] += row[i];
    }
}

Image ScaledToFit(const Image& image, int boxWidth, int boxHeight)
{
    const SIZE size = FittedSize(image.width, image.height, boxWidth, boxHeight);
    if (size.cx == image.width && size.cy == image.height)
        return CopyImage(image);
    const int width = size.cx, height = size.cy;
    Image scaled = AllocateImage(width, height, image.channels);
    const int channels = image.channels;
    std::vector<uint32_t> sums(image.stride);
    for (int y = 0; y < height; ++y) {
        const int top = BlockStart(y, image.height, height);
        const int bottom = BlockStart(y + 1, image.height, height);
        SumRows(image, top, bottom, sums);
        uint8_t* out = scaled.Row(y);
        for (int x = 0; x < width; ++x) {
            const int left = BlockStart(x, image.width, width);
            const int right = BlockStart(x + 1, image.width, width);
            const uint64_t count = (uint64_t)(right - left) * (bottom - top);
            for (int c = 0; c < channels; ++c) {
                uint64_t total = 0;
                for (int sx = left; sx < right; ++sx)
                    total += sums[(size_t)sx * channels + c];
                out[(size_t)x * channels + c] = (uint8_t)((total + count / 2) / count);
            }
        }
    }
    return scaled;
}

// The scaled index of source index i (n source pixels shown as m), rounded
// down, and the last scaled index that still covers source index i.
static int32_t ScaledStart(int64_t i, int n, int m)
{
    return (int32_t)(i * m / n);
}
static int32_t ScaledEnd(int64_t i, int n, int m)
{
    return (int32_t)(((i + 1) * m + n - 1) / n) - 1;
}

EffectRect ScaledRect(const EffectRect& rect, const Image& full, const Image& scaled)
{
    EffectRect result;
    result.left = ScaledStart(rect.left, full.width, scaled.width);
    result.top = ScaledStart(rect.top, full.height, scaled.height);
    result.right = ScaledEnd(rect.right, full.width, scaled.width);
    result.bottom = ScaledEnd(rect.bottom, full.height, scaled.height);
    result.right = std::max(result.left, std::min(result.right, scaled.width - 1));
    result.bottom = std::max(result.top, std::min(result.bottom, scaled.height - 1));
    return result;
}
