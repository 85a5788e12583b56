// The nearest-neighbour source reader: pixels inside the effect rectangle come
// from the source frame, pixels outside it take the background value.
#include "engine/frame_reader.h"

#include <cstring>

#include "engine/clipped_read.h"
#include "host/block_alloc.h"

// Ties a source frame to an inclusive rectangle and a background block, then serves single pixels
// through one shared read path. Reads update the remembered row, so even a read changes the
// reader.
FrameReader* CreateFrameReader(CFrame* source, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, const uint8_t* background)
{
    FrameReader* reader = (FrameReader*)BlockAlloc(sizeof(FrameReader));
    if (!reader)
        return nullptr;
    reader->source = source;
    reader->left = left;
    reader->top = top;
    reader->right = right;
    reader->bottom = bottom;
    memcpy(reader->background, background, FX_BACKGROUND_BLOCK_SIZE);
    // Row top counts as already tested, which holds only while top <= bottom.
    reader->currentRow = top;
    return reader;
}

static inline int ReadClipped(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination,
                              int k)
{
    int fromFrame;
    // The locate call sets fromFrame before the copy runs; exactly k bytes are written, so a
    // 3-byte pixel leaves the fourth byte alone.
    memcpy(destination, LocateClippedPixel(reader, x, y, k, &fromFrame), k);
    return fromFrame;
}

int ReadClippedPixel1(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination)
{
    return ReadClipped(reader, x, y, destination, 1);
}

int ReadClippedPixel3(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination)
{
    return ReadClipped(reader, x, y, destination, 3);
}

int ReadClippedPixel4(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination)
{
    return ReadClipped(reader, x, y, destination, 4);
}

int ReleaseFrameReader(FrameReader* reader)
{
    // The source frame is only borrowed and stays untouched here.
    BlockFree(reader);
    return 1;
}
