// Test frames over memory the test owns, an effect context around them, and
// a progress callback that records its calls and can cancel at a chosen row.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <fx/host_records.h>
#include <fx/orbfrm40.h>

// A frame of width x height pixels of `size` bytes, `step` bytes apart in a
// row, rows `stride` bytes apart, filled with pseudo-random bytes.
struct TestFrame {
    int width, height, size, step, stride;
    std::vector<uint8_t> bytes;
    CFrame frame;

    TestFrame(int w, int h, int pixelSize, int pixelStep, uint32_t fillStart)
        : width(w), height(h), size(pixelSize), step(pixelStep), stride(w * pixelStep + 3),
          bytes((size_t)stride * h + 8)
    {
        uint32_t state = fillStart;
        for (uint8_t& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = (uint8_t)(state >> 24);
        }
        frame = CFrame(w, h, pixelSize, pixelStep, stride, bytes.data());
    }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    // The pixel's bytes, or null off the frame.
    uint8_t* Pixel(int x, int y)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return nullptr;
        return bytes.data() + (size_t)y * stride + (size_t)x * step;
    }
};

// Every progress call, and the row (done value) at which to answer non-zero.
struct ProgressLog {
    struct Call {
        int position, range, flag;
    };
    std::vector<Call> calls;
    int cancelAt = -1;
    // Called with each position before the answer is given, when set.
    void (*check)(int position) = nullptr;
};
extern ProgressLog progressLog;
int RecordProgress(int position, int range, int flag);

// A context over the two frames with a recognisable background block.
inline FXEffectContext MakeContext(TestFrame* source, TestFrame* destination, int pixelType,
                                   int left, int top, int right, int bottom)
{
    FXEffectContext context;
    memset(&context, 0xCD, sizeof context);
    context.progress = &RecordProgress;
    context.progressSpan = nullptr;
    for (int i = 0; i < FX_BACKGROUND_BLOCK_SIZE; ++i)
        context.background[i] = (uint8_t)(0xB0 + i);
    context.source = &source->frame;
    context.destination = &destination->frame;
    context.pixelType = pixelType;
    context.left = left;
    context.top = top;
    context.right = right;
    context.bottom = bottom;
    context.privateBlock = nullptr;
    progressLog = ProgressLog();
    return context;
}
