// The nearest-neighbour source reader: pixels inside the effect rectangle come
// from the source frame, pixels outside it take the background value.
#include <cstring>

#include <orbfrm/orbfrm40.h>

#include "engine/ripple_engine.h"
#include "host/block_alloc.h"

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
    memcpy(reader->background, background, kBackgroundBlockSize);
    reader->currentRow = top;
    return reader;
}

// The k-byte background value out of the reader's copy of the block.
static inline int WriteBackground(const FrameReader* reader, uint8_t* destination, int k)
{
    const int offset = k == 1 ? kBackground1Offset : k == 3 ? kBackground3Offset
                                                            : kBackground4Offset;
    memcpy(destination, reader->background + offset, k);
    return 0;
}

// The row test is skipped for the row that passed it last.
static inline int ReadClipped(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination,
                              int k)
{
    if (y != reader->currentRow) {
        if (y < reader->top || y > reader->bottom)
            return WriteBackground(reader, destination, k);
        reader->currentRow = y;
    }
    if (x < reader->left || x > reader->right)
        return WriteBackground(reader, destination, k);
    int count = 1;
    memcpy(destination, reader->source->BuildLine(x, y, 0, &count), k);
    return 1;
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
    BlockFree(reader);
    return 1;
}
