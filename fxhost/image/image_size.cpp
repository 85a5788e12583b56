// The size checks of images, apart from their Win32 memory so that the
// parsers that use them also build natively, for fuzzing.
#include "image/image.h"

#include <climits>
#include <string>

#include "base/host_error.h"

// "W x H grey" of the numbers as written.
static std::string SizeText(const std::string& width, const std::string& height, int channels)
{
    return width + " x " + height + " " + ChannelsName(channels);
}

std::string ImageSizeText(uint64_t width, uint64_t height, int channels)
{
    return SizeText(std::to_string(width), std::to_string(height), channels);
}

size_t CheckedImageBytes(uint64_t width, uint64_t height, int channels)
{
    return CheckedImageBytes(width, height, channels, std::to_string(width),
                             std::to_string(height));
}

size_t CheckedImageBytes(uint64_t width, uint64_t height, int channels,
                         const std::string& writtenWidth, const std::string& writtenHeight)
{
    const std::string size = SizeText(writtenWidth, writtenHeight, channels);
    if (width == 0 || height == 0)
        FailInput("the image has no pixels (" + size + ")");
    // Compare by division, so that no product of the caller's values can wrap.
    const bool fits = width <= INT_MAX && height <= INT_MAX && width <= kMaxImageBytes / channels &&
                      height <= kMaxImageBytes / (width * channels);
    if (!fits)
        FailInput("the image (" + size + ") is too large for a 32-bit process: at most " +
                  std::to_string(kMaxImageBytes >> 20) + " MiB of pixels");
    return (size_t)(width * channels * height);
}

const char* ChannelsName(int channels)
{
    switch (channels) {
    case 1:
        return "grey";
    case 3:
        return "RGB";
    case 4:
        return "RGBA";
    default:
        return "unknown";
    }
}
