// The nearest-neighbour source reader over the effect rectangle: pixels
// inside it come from the source frame, pixels outside it take the
// background value of their size.
#pragma once

#include <cstdint>

#include <fx/host_records.h>

class CFrame;

struct FrameReader {
    CFrame* source;
    int32_t left, top, right, bottom;
    uint8_t background[FX_BACKGROUND_BLOCK_SIZE];
    int32_t currentRow; // the row that passed the rectangle test last
};

// A BlockAlloc reader over the rectangle (inclusive), copying the 44-byte
// background block; null when the memory cannot be had.
FrameReader* CreateFrameReader(CFrame* source, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, const uint8_t* background);
// Writes the k-byte pixel (x, y) at the destination: 1 when it came from the
// frame, 0 when the background was written because (x, y) lies outside the
// rectangle (or, for a rectangle reaching past the frame, outside the frame).
int ReadClippedPixel1(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination);
int ReadClippedPixel3(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination);
int ReadClippedPixel4(FrameReader* reader, int32_t x, int32_t y, uint8_t* destination);
// Frees the reader (null is ignored); returns 1.
int ReleaseFrameReader(FrameReader* reader);
