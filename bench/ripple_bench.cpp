// Rendering speed of the ripple engine through the host's frame library, on
// one thread: a 4000 x 3000 frame, degrees 90, ring width 100, for 1-, 3- and
// 4-byte pixels in both qualities, beside a plain loop that reads and writes
// every pixel of the same frames (the memory-speed bound). Each figure is the
// median of several runs, in million pixels per second.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fx/host_records.h>
#include <fx/orbfrm40.h>

#include "engine/ripple_engine.h"

static const int kWidth = 4000;
static const int kHeight = 3000;
static const int kRuns = 7;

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
    std::vector<unsigned char> sourcePixels, destinationPixels;
    CFrame source, destination;
    FXEffectContext context;
};

static void InitFrames(BenchFrames* f, int bytes)
{
    const size_t size = (size_t)kWidth * kHeight * bytes;
    f->bytes = bytes;
    f->sourcePixels.resize(size);
    f->destinationPixels.assign(size, 0);
    unsigned state = 12345;
    for (unsigned char& b : f->sourcePixels) {
        state = state * 1103515245u + 12345u;
        b = (unsigned char)(state >> 24);
    }
    f->source = CFrame(kWidth, kHeight, bytes, bytes, kWidth * bytes, f->sourcePixels.data());
    f->destination =
        CFrame(kWidth, kHeight, bytes, bytes, kWidth * bytes, f->destinationPixels.data());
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

// Median over the runs of one rendering (highQuality < 0: the plain loop).
static double MedianMpixPerSecond(BenchFrames* f, int highQuality)
{
    const RippleParms parms = {90, 1, 0, 100, highQuality};
    std::vector<double> rates;
    for (int run = 0; run < kRuns; ++run) {
        const double start = Seconds();
        if (highQuality < 0)
            PlainCopy(f);
        else if (!ApplyRipple(&f->context, &parms))
            fprintf(stderr, "bench: rendering failed\n");
        rates.push_back((double)kWidth * kHeight / (Seconds() - start) / 1e6);
    }
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

int main()
{
    const int sizes[] = {1, 3, 4};
    for (int bytes : sizes) {
        BenchFrames frames;
        InitFrames(&frames, bytes);
        printf("bench: quality=normal bytes=%d mpix_per_s=%.1f\n", bytes,
               MedianMpixPerSecond(&frames, 0));
        printf("bench: quality=high bytes=%d mpix_per_s=%.1f\n", bytes,
               MedianMpixPerSecond(&frames, 1));
        printf("bench: plain_loop bytes=%d mpix_per_s=%.1f\n", bytes,
               MedianMpixPerSecond(&frames, -1));
        fflush(stdout);
    }
    return 0;
}
