// Rendering speed of the ripple engine through the host's frame library, on
// one thread: a 4000 x 3000 frame, degrees 90, ring width 100, for 1-, 3- and
// 4-byte pixels in both qualities, beside a plain loop that reads and writes
// every pixel of the same frames (the memory-speed bound). Each figure is the
// median of several runs, in million pixels per second. The frames lie in
// whole pages with the destination a copy of the source, as fxhost gives
// them, and the runs of the three sizes take turns, so that a machine whose
// speed changes while the benchmark runs slows every size alike and the
// sizes' figures can be set against each other.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fx/host_records.h>
#include <fx/orbfrm40.h>

#include "engine/ripple_engine.h"

static const int kWidth = 4000;
static const int kHeight = 3000;
static const int kRuns = 7;
static const int kSizes = 3;

static int NeverCancel(int, int, int)
{
    return 0;
}

static double Seconds()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

struct BenchFrames {
    int bytes;
    unsigned char* sourcePixels;
    unsigned char* destinationPixels;
    CFrame source, destination;
    FXEffectContext context;
};

// Pages of pixel memory, as fxhost takes them for its images.
static unsigned char* PixelPages(size_t size)
{
    void* pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages) {
        fprintf(stderr, "bench: no memory for the frames\n");
        exit(1);
    }
    return (unsigned char*)pages;
}

static void InitFrames(BenchFrames* f, int bytes)
{
    const size_t size = (size_t)kWidth * kHeight * bytes;
    f->bytes = bytes;
    f->sourcePixels = PixelPages(size);
    f->destinationPixels = PixelPages(size);
    unsigned state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        f->sourcePixels[i] = (unsigned char)(state >> 24);
    }
    memcpy(f->destinationPixels, f->sourcePixels, size);
    f->source = CFrame(kWidth, kHeight, bytes, bytes, kWidth * bytes, f->sourcePixels);
    f->destination = CFrame(kWidth, kHeight, bytes, bytes, kWidth * bytes, f->destinationPixels);
    memset(&f->context, 0, sizeof f->context);
    f->context.progress = &NeverCancel;
    f->context.source = &f->source;
    f->context.destination = &f->destination;
    f->context.pixelType = bytes;
    f->context.left = 0;
    f->context.top = 0;
    f->context.right = kWidth - 1;
    f->context.bottom = kHeight - 1;
}

// Reads and writes every pixel, row by row, with nothing else to do.
static void PlainCopy(BenchFrames* f)
{
    const int k = f->bytes;
    for (int y = 0; y < kHeight; ++y) {
        int count = kWidth;
        const unsigned char* s = f->source.BuildLine(0, y, 0, &count);
        count = kWidth;
        unsigned char* d = f->destination.BuildLine(0, y, 1, &count);
        for (int x = 0; x < kWidth; ++x, s += k, d += k)
            for (int c = 0; c < k; ++c)
                d[c] = s[c];
    }
}

// One run's rate (highQuality < 0: the plain loop).
static double MpixPerSecond(BenchFrames* f, int highQuality)
{
    const RippleParms parms = {90, 1, 0, 100, highQuality};
    const double start = Seconds();
    if (highQuality < 0)
        PlainCopy(f);
    else if (!ApplyRipple(&f->context, &parms))
        fprintf(stderr, "bench: rendering failed\n");
    return (double)kWidth * kHeight / (Seconds() - start) / 1e6;
}

static double Median(std::vector<double> rates)
{
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

int main()
{
    const int sizes[kSizes] = {1, 3, 4};
    static BenchFrames frames[kSizes];
    for (int i = 0; i < kSizes; ++i)
        InitFrames(&frames[i], sizes[i]);
    const int kinds[] = {0, 1, -1};
    const char* const names[] = {"quality=normal", "quality=high", "plain_loop"};
    double medians[3][kSizes];
    for (int kind = 0; kind < 3; ++kind) {
        std::vector<double> rates[kSizes];
        for (int run = 0; run < kRuns; ++run)
            for (int i = 0; i < kSizes; ++i)
                rates[i].push_back(MpixPerSecond(&frames[i], kinds[kind]));
        for (int i = 0; i < kSizes; ++i)
            medians[kind][i] = Median(rates[i]);
    }
    for (int i = 0; i < kSizes; ++i)
        for (int kind = 0; kind < 3; ++kind)
            printf("bench: %s bytes=%d mpix_per_s=%.1f\n", names[kind], sizes[i], medians[kind][i]);
    // 3-byte pixels against 4-byte ones in each quality, from the same turns.
    printf("bench: bytes3_over_bytes4 normal=%.2f high=%.2f\n", medians[0][1] / medians[0][2],
           medians[1][1] / medians[1][2]);
    return 0;
}
