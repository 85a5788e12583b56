// Allocation of images with their size checks.
#include "image/image.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/host_error.h"

// Gets pixel memory straight from VirtualAlloc, so that whole pages can be handed back while the
// rest of the picture is still in use. Images built here are packed, and their size is checked
// before memory is asked for. DiscardRows only decommits pages; the address range stays reserved
// until this deleter releases it.
void PixelMemoryRelease::operator()(uint8_t* pixels) const
{
    VirtualFree(pixels, 0, MEM_RELEASE);
}

PixelBuffer AllocatePixels(size_t bytes)
{
    // VirtualAlloc refuses a size of 0, which would look like running out of memory.
    return PixelBuffer((uint8_t*)VirtualAlloc(nullptr, bytes ? bytes : 1, MEM_RESERVE | MEM_COMMIT,
                                              PAGE_READWRITE));
}

static uintptr_t PageStart(uintptr_t address, uintptr_t pageSize)
{
    return address - address % pageSize;
}

void DiscardRows(Image& image, int done, int end)
{
    if (!image.pixels || end <= done)
        return;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uintptr_t page = system.dwPageSize;
    // Both ends round down, so the page holding row `end` stays and the next call starts with it.
    // With 4096-byte pages and a stride of 1000, rows 5 to 10 span offsets 5000 to 10000 and free
    // 4096 up to 8192.
    const uintptr_t from = PageStart((uintptr_t)image.Row(done), page);
    const uintptr_t to = PageStart((uintptr_t)image.Row(end), page);
    // Decommitted pages read as an access violation, never as stale pixels.
    if (to > from)
        VirtualFree((void*)from, to - from, MEM_DECOMMIT);
}

Image AllocateImage(uint64_t width, uint64_t height, int channels)
{
    const size_t bytes = CheckedImageBytes(width, height, channels);
    Image image;
    image.pixels = AllocatePixels(bytes);
    if (!image.pixels)
        FailInput("not enough memory for a " + ImageSizeText(width, height, channels) + " image (" +
                  std::to_string(bytes >> 20) + " MiB)");
    image.width = (int)width;
    image.height = (int)height;
    image.channels = channels;
    image.stride = (size_t)width * channels;
    return image;
}

Image CopyImage(const Image& image)
{
    Image copy = AllocateImage(image.width, image.height, image.channels);
    memcpy(copy.pixels.get(), image.pixels.get(), image.Bytes());
    // The metadata is shared, not duplicated; it is const, so neither image can change it through
    // this pointer.
    copy.metadata = image.metadata;
    return copy;
}
