// Writes the help cursor (resources/help_cursor.cur): a 32 x 32 two-colour
// cursor with a transparency mask, drawn below as text, one character a pixel.
// Usage: make_help_cursor OUTPUT.cur
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

const int kSize = 32;
// The hot spot is the tip of the balloon's tail.
const int kHotSpotX = 3;
const int kHotSpotY = 28;

// '.' transparent, '#' black, 'o' white. Row 0 is the top of the cursor.
const char* const kPicture[kSize] = {
    "................................", // 0
    "............#########...........", // 1
    ".........###ooooooooo###........", // 2
    ".......##ooooooooooooooo##......", // 3
    "......#ooooooooooooooooooo#.....", // 4
    ".....#ooooooooo####oooooooo#....", // 5
    "....#ooooooooo##oo##oooooooo#...", // 6
    "....#ooooooooo##oo##oooooooo#...", // 7
    "...#oooooooooooooo##ooooooooo#..", // 8
    "...#ooooooooooooo##oooooooooo#..", // 9
    "...#oooooooooooo##ooooooooooo#..", // 10
    "...#oooooooooooo##ooooooooooo#..", // 11
    "...#ooooooooooooooooooooooooo#..", // 12
    "....#ooooooooooo##oooooooooo#...", // 13
    "....#ooooooooooo##oooooooooo#...", // 14
    ".....#ooooooooooooooooooooo#....", // 15
    "......#ooooooooooooooooooo#.....", // 16
    ".......#oooooooooooooooo##......", // 17
    ".......#ooooooooooooo###........", // 18
    "......#ooooo#########...........", // 19
    "......#oooo#....................", // 20
    "......#ooo#.....................", // 21
    ".....#ooo#......................", // 22
    ".....#oo#.......................", // 23
    ".....#o#........................", // 24
    "....#o#.........................", // 25
    "....##..........................", // 26
    "....#...........................", // 27
    "...#............................", // 28: the tail's tip, the hot spot
    "................................", // 29
    "................................", // 30
    "................................", // 31
};

// Cursor file layout: a 6-byte directory, one 16-byte entry, then the image:
// a 40-byte bitmap header, a two-entry palette, the colour bitmap and the
// mask, both one bit a pixel, 4 bytes a row, bottom row first.
const uint32_t kDirectorySize = 6 + 16;
const uint32_t kHeaderSize = 40;
const uint32_t kPaletteSize = 2 * 4;
const uint32_t kPlaneSize = kSize * kSize / 8;
const uint32_t kImageSize = kHeaderSize + kPaletteSize + 2 * kPlaneSize;

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutDirectory(std::vector<uint8_t>& out)
{
    Put16(out, 0);        // reserved
    Put16(out, 2);        // resource type: cursor
    Put16(out, 1);        // one image
    out.push_back(kSize); // width
    out.push_back(kSize); // height
    out.push_back(2);     // colours
    out.push_back(0);     // reserved
    Put16(out, kHotSpotX);
    Put16(out, kHotSpotY);
    Put32(out, kImageSize);
    Put32(out, kDirectorySize); // the image follows the directory
}

void PutBitmapHeader(std::vector<uint8_t>& out)
{
    Put32(out, kHeaderSize);
    Put32(out, kSize);          // width
    Put32(out, 2 * kSize);      // height of colour bitmap and mask together
    Put16(out, 1);              // planes
    Put16(out, 1);              // bits per pixel
    Put32(out, 0);              // BI_RGB
    Put32(out, 2 * kPlaneSize); // image bytes
    Put32(out, 0);              // horizontal resolution
    Put32(out, 0);              // vertical resolution
    Put32(out, 2);              // palette entries used
    Put32(out, 0);              // all important
    Put32(out, 0x00000000);     // palette 0: black
    Put32(out, 0x00FFFFFF);     // palette 1: white
}

// One bit plane, bottom row first; a pixel's bit is set when its character
// is the one given.
void PutPlane(std::vector<uint8_t>& out, char setFor)
{
    for (int row = kSize - 1; row >= 0; --row) {
        for (int byte = 0; byte < kSize / 8; ++byte) {
            uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (kPicture[row][byte * 8 + bit] == setFor)
                    bits |= 0x80 >> bit;
            out.push_back(bits);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_help_cursor OUTPUT.cur\n");
        return 2;
    }
    std::vector<uint8_t> out;
    PutDirectory(out);
    PutBitmapHeader(out);
    PutPlane(out, 'o'); // colour: white pixels 1, black and transparent ones 0
    PutPlane(out, '.'); // mask: transparent pixels 1, drawn ones 0
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file)
        return 1;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
