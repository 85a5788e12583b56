// Makes the sample picture the demo renders: a checkerboard of coloured
// squares with thin dark spokes from the centre. The ripple turns rings
// around the centre, alternately one way and the other, so the spokes
// become zigzags with one bend per ring and the square edges curl.
//   make_sample.exe OUTPUT.png
#include <cmath>
#include <cstdio>
#include <string>

#include "base/host_error.h"
#include "base/text_util.h"
#include "image/codecs/wic_io.h"
#include "image/image_io.h"
#include "image/output_file.h"

static const int kWidth = 640;
static const int kHeight = 480;
static const int kSquare = 40;         // checkerboard square size
static const int kSpokes = 24;         // dark lines from the centre, evenly spread
static const double kSpokeWidth = 2.5; // their width in pixels
static const double kSpokeStart = 12;  // their distance from the centre
static const double kPi = 3.14159265358979323846;

// A fully saturated colour of the hue (in turns), scaled to the brightness.
static void HueColour(double hue, double brightness, unsigned char* rgb)
{
    for (int c = 0; c < 3; ++c) {
        const double phase = hue - c / 3.0;
        const double wave = 0.5 + 0.5 * std::cos(2 * kPi * phase);
        rgb[c] = (unsigned char)(brightness * (64 + 191 * wave));
    }
}

static void PaintPixel(int x, int y, unsigned char* rgb)
{
    const int column = x / kSquare, row = y / kSquare;
    const double hue = (column + row) / 12.0;
    HueColour(hue, ((column + row) & 1) ? 1.0 : 0.55, rgb);
    const double dx = x - (kWidth - 1) / 2.0, dy = y - (kHeight - 1) / 2.0;
    const double step = 2 * kPi / kSpokes;
    const double turn = std::atan2(dy, dx) / step;
    const double offAngle = std::fabs(turn - std::floor(turn + 0.5)) * step;
    const double radius = std::sqrt(dx * dx + dy * dy);
    // Near the centre the spokes would merge into a blot.
    if (radius > kSpokeStart && offAngle * radius < kSpokeWidth / 2)
        rgb[0] = rgb[1] = rgb[2] = 24;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        fputs("usage: make_sample OUTPUT.png\n", stderr);
        return 2;
    }
    try {
        ComSession com;
        Image image = AllocateImage(kWidth, kHeight, 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                PaintPixel(x, y, image.Row(y) + x * 3);
        WriteImage(argv[1], image);
    } catch (const HostError& error) {
        fprintf(stderr, "make_sample: %s\n", error.what());
        return error.ExitCode();
    }
    return 0;
}
