// Draws the icons the icon button tests link in: 32 x 32, 16 colours, a
// filled square of one colour on a transparent ground. icon1.ico: blue,
// pixels 8 to 23; icon2.ico: green, pixels 4 to 27. Writes them into the
// directory given as the only argument (default: the current one).
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int kSize = 32;
const int kColourRowBytes = kSize / 2;
const int kMaskRowBytes = kSize / 8;
const int kInfoHeaderBytes = 40;
const int kPaletteEntries = 16;
const int kImageBytes =
    kInfoHeaderBytes + kPaletteEntries * 4 + (kColourRowBytes + kMaskRowBytes) * kSize;
const int kDirectoryBytes = 6 + 16;

// Palette index 0 is black (under transparent pixels), 1 the square's colour.
struct TestIcon {
    const char* file;
    unsigned char red, green, blue;
    int first, last; // the square's first and last pixel on both axes
};

const TestIcon kIcons[] = {
    {"icon1.ico", 0, 0, 255, 8, 23},
    {"icon2.ico", 0, 255, 0, 4, 27},
};

void Put(std::vector<unsigned char>* out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back((unsigned char)(value >> (8 * i)));
}

bool InSquare(const TestIcon& icon, int col, int row)
{
    return col >= icon.first && col <= icon.last && row >= icon.first && row <= icon.last;
}

std::vector<unsigned char> EncodeIcon(const TestIcon& icon)
{
    std::vector<unsigned char> out;
    Put(&out, 0, 2);
    Put(&out, 1, 2); // an icon
    Put(&out, 1, 2); // one image
    const unsigned entry[] = {kSize, kSize, kPaletteEntries, 0};
    for (unsigned v : entry)
        Put(&out, v, 1);
    Put(&out, 1, 2); // planes
    Put(&out, 4, 2); // bits per pixel
    Put(&out, kImageBytes, 4);
    Put(&out, kDirectoryBytes, 4);
    // The image: a 4-bit DIB of twice the height (colours, then the mask).
    const unsigned header[] = {kInfoHeaderBytes, kSize, 2 * kSize};
    for (unsigned v : header)
        Put(&out, v, 4);
    Put(&out, 1, 2);
    Put(&out, 4, 2);
    const unsigned rest[] = {0, (kColourRowBytes + kMaskRowBytes) * kSize, 0, 0, kPaletteEntries,
                             0};
    for (unsigned v : rest)
        Put(&out, v, 4);
    const unsigned char colour[] = {icon.blue, icon.green, icon.red, 0};
    for (int i = 0; i < kPaletteEntries; ++i)
        for (int c = 0; c < 4; ++c)
            out.push_back(i == 1 ? colour[c] : 0);
    for (int row = kSize - 1; row >= 0; --row)
        for (int col = 0; col < kSize; col += 2)
            out.push_back((unsigned char)((InSquare(icon, col, row) ? 0x10 : 0) |
                                          (InSquare(icon, col + 1, row) ? 0x01 : 0)));
    // The mask: 1 = transparent.
    for (int row = kSize - 1; row >= 0; --row) {
        for (int byte = 0; byte < kMaskRowBytes; ++byte) {
            unsigned char bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (!InSquare(icon, byte * 8 + bit, row))
                    bits |= (unsigned char)(0x80 >> bit);
            out.push_back(bits);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string directory = argc > 1 ? argv[1] : ".";
    for (const TestIcon& icon : kIcons) {
        const std::string path = directory + "/" + icon.file;
        const std::vector<unsigned char> bytes = EncodeIcon(icon);
        FILE* file = std::fopen(path.c_str(), "wb");
        const bool written =
            file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file)
            std::fclose(file);
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
