// Draws the eight direction bitmaps (ids 216 to 223): 32 x 32 pixels, 16
// colours, a small dark-grey triangle with a black edge on a light-grey
// ground, pointing in its direction. Writes them as .bmp files into the
// directory given as the only argument (default: the current one).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int kSize = 32;
const int kBitsPerPixel = 4;
const int kPaletteEntries = 16;
const int kRowBytes = kSize * kBitsPerPixel / 8;
const int kFileHeaderBytes = 14;
const int kInfoHeaderBytes = 40;
const int kPaletteBytes = kPaletteEntries * 4;
const int kPixelBytes = kRowBytes * kSize;

// The standard 16-colour palette, as red, green, blue.
const unsigned char kPalette[kPaletteEntries][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
const int kBlack = 0;
const int kLightGrey = 7;
const int kDarkGrey = 8;

// The triangle pointing up, around the picture's centre (x right, y down):
// apex, then the base corners in clockwise order.
const double kTriangle[3][2] = {{0.0, -9.0}, {8.0, 7.0}, {-8.0, 7.0}};
// Pixels inside the triangle nearer than this to one of its sides are edge.
const double kEdgeWidth = 1.0;

struct Direction {
    const char* file;
    int eighths; // clockwise turn from "up" in steps of 45 degrees
};

// In the order of their ids, 216 to 223 (resources/bitmaps.rc binds them).
const Direction kDirections[] = {
    {"down_right.bmp", 3}, {"down.bmp", 4},     {"down_left.bmp", 5}, {"right.bmp", 2},
    {"left.bmp", 6},       {"up_right.bmp", 1}, {"up.bmp", 0},        {"up_left.bmp", 7},
};

// Distance of (x, y) from the side p -> q, positive on the triangle's inside.
double InsideDistance(const double* p, const double* q, double x, double y)
{
    const double dx = q[0] - p[0];
    const double dy = q[1] - p[1];
    return (dx * (y - p[1]) - dy * (x - p[0])) / std::sqrt(dx * dx + dy * dy);
}

// The colour index of the pixel whose centre is (x, y) from the picture's
// centre, in the picture that points up.
int UprightColour(double x, double y)
{
    double nearest = 1e9;
    for (int side = 0; side < 3; ++side) {
        const double d = InsideDistance(kTriangle[side], kTriangle[(side + 1) % 3], x, y);
        if (d < nearest)
            nearest = d;
    }
    if (nearest < 0.0)
        return kLightGrey;
    return nearest < kEdgeWidth ? kBlack : kDarkGrey;
}

// Exact cosine and sine of a multiple of 45 degrees.
void TurnOf(int eighths, double* c, double* s)
{
    const double r = std::sqrt(0.5);
    const double cosines[8] = {1.0, r, 0.0, -r, -1.0, -r, 0.0, r};
    const double sines[8] = {0.0, r, 1.0, r, 0.0, -r, -1.0, -r};
    *c = cosines[eighths % 8];
    *s = sines[eighths % 8];
}

// Colour indices, top row first.
std::vector<int> DrawPicture(int eighths)
{
    double c, s;
    TurnOf(eighths, &c, &s);
    std::vector<int> pixels(kSize * kSize);
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            const double x = col + 0.5 - kSize / 2;
            const double y = row + 0.5 - kSize / 2;
            // Turn the pixel back by the direction's angle into the upright picture.
            pixels[row * kSize + col] = UprightColour(x * c + y * s, y * c - x * s);
        }
    }
    return pixels;
}

void PutLittleEndian(std::vector<unsigned char>* out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back((unsigned char)(value >> (8 * i)));
}

std::vector<unsigned char> EncodeBmp(const std::vector<int>& pixels)
{
    std::vector<unsigned char> out;
    const unsigned offset = kFileHeaderBytes + kInfoHeaderBytes + kPaletteBytes;
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian(&out, offset + kPixelBytes, 4);
    PutLittleEndian(&out, 0, 4);
    PutLittleEndian(&out, offset, 4);
    const unsigned info[] = {kInfoHeaderBytes, kSize, kSize};
    for (unsigned v : info)
        PutLittleEndian(&out, v, 4);
    PutLittleEndian(&out, 1, 2);             // planes
    PutLittleEndian(&out, kBitsPerPixel, 2); // bits per pixel
    const unsigned rest[] = {0, kPixelBytes, 0, 0, kPaletteEntries, 0};
    for (unsigned v : rest)
        PutLittleEndian(&out, v, 4);
    for (const auto& colour : kPalette) {
        out.push_back(colour[2]);
        out.push_back(colour[1]);
        out.push_back(colour[0]);
        out.push_back(0);
    }
    // Rows bottom-up, two pixels a byte, the left one in the high nibble.
    for (int row = kSize - 1; row >= 0; --row) {
        for (int col = 0; col < kSize; col += 2) {
            const int left = pixels[row * kSize + col];
            const int right = pixels[row * kSize + col + 1];
            out.push_back((unsigned char)(left << 4 | right));
        }
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string directory = argc > 1 ? argv[1] : ".";
    for (const Direction& d : kDirections) {
        const std::string path = directory + "/" + d.file;
        if (!WriteFile(path, EncodeBmp(DrawPicture(d.eighths)))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
