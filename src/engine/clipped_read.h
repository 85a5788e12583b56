// The nearest-neighbour read of one source pixel, split into finding its k
// bytes and copying them, so that the row loop can find a stretch of pixels
// before it copies them.
#pragma once

#include <cstdint>

#include <fx/orbfrm40.h>

#include "engine/frame_reader.h"

// The k bytes to copy for pixel (x, y): the source pixel when (x, y) lies in
// the rectangle, else the background value from the reader's copy of the
// block. *fromFrame is 1 for a source pixel, 0 for the background. The row
// test is skipped for the row that passed it last. A pixel inside the
// rectangle that the frame does not have (a host rectangle reaching past the
// frame) also takes the background.
static inline const uint8_t* LocateClippedPixel(FrameReader* reader, int32_t x, int32_t y, int k,
                                                int* fromFrame)
{
    *fromFrame = 0;
    const uint8_t* background = reader->background + FXBackgroundOffset(k);
    if (y != reader->currentRow) {
        if (y < reader->top || y > reader->bottom)
            return background;
        reader->currentRow = y;
    }
    if (x < reader->left || x > reader->right)
        return background;
    int count = 1;
    const uint8_t* pixel = reader->source->BuildLine(x, y, 0, &count);
    if (!pixel)
        return background;
    *fromFrame = 1;
    return pixel;
}
