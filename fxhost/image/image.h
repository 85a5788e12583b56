// Images in memory, and places in them: packed rows of 8-bit channels in
// file order (grey; R,G,B; R,G,B,A), with the size limits of a 32-bit
// process checked before any allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct ImageMetadata;

// Places in a picture: the effect rectangle and a pixel.
struct EffectRect {
    int32_t left, top, right, bottom; // inclusive
};

struct PicturePoint {
    int32_t x, y; // picture pixels
};

// Pixel memory comes whole pages at a time from the system, so that a writer
// done with the first rows of a picture can give their memory back while it
// still reads the rest (DiscardRows).
struct PixelMemoryRelease {
    void operator()(uint8_t* pixels) const;
};
using PixelBuffer = std::unique_ptr<uint8_t[], PixelMemoryRelease>;
// Bytes of pixel memory, uninitialised; null when the memory cannot be had.
PixelBuffer AllocatePixels(size_t bytes);

// Largest pixel buffer of one image: a render holds a source and a
// destination, and both must fit a 32-bit address space beside the program.
constexpr uint64_t kMaxImageBytes = 1ull << 30;

struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 grey, 3 RGB, 4 RGB with alpha
    size_t stride = 0; // bytes from one row to the next (width * channels)
    PixelBuffer pixels;
    // What the file said besides the pixels (profile, EXIF, resolution...),
    // for the output; null when nothing.
    std::shared_ptr<const ImageMetadata> metadata;

    uint8_t* Row(int y) { return pixels.get() + (size_t)y * stride; }
    const uint8_t* Row(int y) const { return pixels.get() + (size_t)y * stride; }
    size_t Bytes() const { return stride * (size_t)height; }
};

// Bytes of a width x height image of the given channels; throws a HostError
// naming the problem when the size is zero or too large for this process.
// Works on 64-bit values, so no product wraps.
size_t CheckedImageBytes(uint64_t width, uint64_t height, int channels);
// The same for a size read as text, whose messages show the numbers as
// the file writes them (a number too large to hold is not shown clamped).
size_t CheckedImageBytes(uint64_t width, uint64_t height, int channels,
                         const std::string& writtenWidth, const std::string& writtenHeight);
// "W x H grey", "W x H RGB" or "W x H RGBA", for messages.
std::string ImageSizeText(uint64_t width, uint64_t height, int channels);
// A new image with uninitialised pixels; throws a HostError when the size is
// refused or the memory cannot be had.
Image AllocateImage(uint64_t width, uint64_t height, int channels);
// Gives the memory of the image's rows before row `end` back to the system,
// from the first page that `done` rows left partly in use: the pixels there
// are gone, and the rows from `end` on keep theirs. For a writer whose
// caller has no further use for the image, whose encoder holds what it took
// of each row in a form of its own.
void DiscardRows(Image& image, int done, int end);
// A new image holding the same pixels and metadata.
Image CopyImage(const Image& image);
// "grey", "RGB" or "RGBA".
const char* ChannelsName(int channels);
