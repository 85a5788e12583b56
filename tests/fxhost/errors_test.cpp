// fxhost's refusals end to end: each bad input, option, module or output
// gives one line on stderr naming the problem, the usage exit code, and no
// file at all; --help and --version print to stdout and succeed; the
// program is built to hold large images.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "test_images.h"

namespace
{

std::string BigEndian32(uint32_t value)
{
    return std::string{(char)(value >> 24), (char)(value >> 16), (char)(value >> 8), (char)value};
}

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string PngChunk(const std::string& type, const std::string& data)
{
    return BigEndian32((uint32_t)data.size()) + type + data + BigEndian32(Crc32(type + data));
}

// A PNG that announces an RGBA image of the given size; its one data chunk
// holds no pixels (decoders read the size before they look into it).
std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    const std::string header =
        BigEndian32(width) + BigEndian32(height) + std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           PngChunk("IEND", "");
}

std::string LittleEndian32(uint32_t value)
{
    return std::string{(char)value, (char)(value >> 8), (char)(value >> 16), (char)(value >> 24)};
}

// A 24-bit BMP that announces an image of the given size and holds no pixels.
std::string BmpHeaderOnly(uint32_t width, uint32_t height)
{
    const std::string info = LittleEndian32(40) + LittleEndian32(width) + LittleEndian32(height) +
                             std::string("\x01\0\x18\0", 4) + std::string(24, '\0');
    return "BM" + LittleEndian32(54) + std::string(4, '\0') + LittleEndian32(54) + info;
}

std::string LittleEndian16(uint16_t value)
{
    return std::string{(char)value, (char)(value >> 8)};
}

// A TIFF of the given number of 1 x 1 grey pages, each directory pointing
// at the next, all of them over the one pixel at offset 8. The first page
// may claim a compression (5, LZW, makes it unreadable: the byte is no
// LZW data); the others are uncompressed.
std::string GreyTiffPages(int pages, uint32_t firstCompression = 1)
{
    const uint32_t kEntries = 9, kDirectoryBytes = 2 + 12 * kEntries + 4, kFirstAt = 10;
    std::string bytes =
        "II*" + std::string(1, '\0') + LittleEndian32(kFirstAt) + std::string("\x80\0", 2);
    for (int page = 0; page < pages; ++page) {
        const uint32_t at = kFirstAt + (uint32_t)page * kDirectoryBytes;
        const uint32_t next = page + 1 < pages ? at + kDirectoryBytes : 0;
        const uint32_t compression = page == 0 ? firstCompression : 1;
        // Tag, type (3 short, 4 long), value: width, height, bits,
        // compression, black is zero, strip offset, samples, rows per
        // strip, strip bytes.
        const uint32_t entries[kEntries][3] = {{256, 3, 1},           {257, 3, 1}, {258, 3, 8},
                                               {259, 3, compression}, {262, 3, 1}, {273, 4, 8},
                                               {277, 3, 1},           {278, 3, 1}, {279, 4, 1}};
        bytes += LittleEndian16((uint16_t)kEntries);
        for (const auto& e : entries)
            bytes += LittleEndian16((uint16_t)e[0]) + LittleEndian16((uint16_t)e[1]) +
                     LittleEndian32(1) + LittleEndian32(e[2]);
        bytes += LittleEndian32(next);
    }
    return bytes;
}

// A 1 x 1 PNG of 16-bit grey samples whose data, with right checksums,
// cannot be inflated: the reader fails after it has seen the depth.
std::string Png16BadData()
{
    const std::string header = BigEndian32(1) + BigEndian32(1) + std::string("\x10\0\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", "\x78\x9c\xff\xff\xff\xff") + PngChunk("IEND", "");
}

// A GIF of 1 x 1 pictures, one per entry of `tables` (true: the picture has
// a colour table of its own), on a screen without a colour table.
std::string GifOfPictures(const std::vector<bool>& tables)
{
    std::string gif = std::string("GIF89a\x01\0\x01\0\0\0\0", 13);
    for (bool table : tables) {
        gif += std::string("\x2c\0\0\0\0\x01\0\x01\0", 9);
        gif += table ? std::string("\x80\0\0\0\xff\xff\xff", 7) : std::string(1, '\0');
        // Two-bit codes: clear, index 1, end.
        gif += std::string("\x02\x02\x4c\x01\0", 5);
    }
    return gif + "\x3b";
}

// The files the cases refer to, beside a good grey and a good RGB picture.
void WriteInputs(const ScratchFolder& folder)
{
    WriteNetpbm(folder.Path(L"rgb.pam"), PatternPicture(23, 17, 3), true);
    WriteNetpbm(folder.Path(L"grey.pgm"), PatternPicture(23, 17, 1), false);
    const std::pair<const wchar_t*, std::string> files[] = {
        {L"garbage.png", "this is not an image"},
        {L"empty.pam", ""},
        {L"truncated.ppm", "P6\n4 4\n255\n0123456789"},
        {L"ascii.ppm", "P3\n1 1\n255\n0 0 0\n"},
        {L"deep.pgm", std::string("P5\n1 1\n65535\n\0\0", 16)},
        {L"nosize.pgm", "P5\n255\n"},
        {L"bilevel.pam",
         "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE BLACKANDWHITE\nENDHDR\n\x01"},
        {L"mismatch.pam",
         "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n\x01\x02\x03"},
        {L"noend.pam", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\n"},
        {L"huge.pam",
         "P7\nWIDTH 100000\nHEIGHT 100000\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"},
        // 65536 x 65536 x 4 bytes is 2^34: zero in 32-bit arithmetic.
        {L"wraps.pam",
         "P7\nWIDTH 65536\nHEIGHT 65536\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"},
        {L"wide.pgm", "P5\n99999999999999999999 1\n255\n"},
        {L"zero.pgm", "P5\n0 5\n255\n"},
        {L"huge.png", PngHeaderOnly(30000, 30000)},
        {L"huge.bmp", BmpHeaderOnly(30000, 30000)},
        {L"notadll.dll", "MZ but nothing more"},
        {L"deep-damaged.png", Png16BadData()},
        {L"two-pages-first-damaged.tif", GreyTiffPages(2, 5)},
        // Thousands of pages: counting them by setting each page from the
        // first took minutes; one walk takes a moment.
        {L"many-pages.tif", GreyTiffPages(5000)},
        // Pictures without colours, which crashed the platform's decoder.
        {L"no-colours.gif", GifOfPictures({false})},
        {L"second-no-colours.gif", GifOfPictures({true, false})},
        // Text from the file that a terminal would act on, or too long to show.
        {L"escapes.pam", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n"
                         "TUPLTYPE \x1b[31mRED\x07\x0c\xff\\\xc3\xa9\nENDHDR\n\x01"},
        {L"long-type.pam", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE " +
                               std::string(5000, 'A') + "\nENDHDR\n\x01"},
        {L"long-line.pam", "P7\nWIDTH 1\n" + std::string(5000, 'B') + " 1\nENDHDR\n\x01"},
        {L"huge-width.pgm", "P5\n99999999999999999999 48\n255\n"},
        {L"escape-chunk.png", PngHeaderOnly(1, 1).substr(0, 33) + BigEndian32(1000) + "\x1b[1m"},
        {L"huge-maxval.pgm", "P5\n1 1\n000099999999999999999999\n\x01"},
    };
    for (const auto& file : files)
        WriteBytes(folder.Path(file.first), file.second);
}

struct Refusal {
    std::vector<std::wstring> args; // after "apply"
    std::string message;            // a piece of the one line on stderr
};

std::vector<Refusal> Refusals()
{
    const std::wstring fake = BuiltFile(L"fake_effect.dll");
    return {
        {{L"missing.png", L"out.png"}, "cannot open 'missing.png'"},
        {{L"garbage.png", L"out.png"}, "'garbage.png' is not an image fxhost can read"},
        {{L"empty.pam", L"out.png"}, "'empty.pam' is not an image fxhost can read"},
        {{L"truncated.ppm", L"out.png"}, "'truncated.ppm' is truncated"},
        {{L"ascii.ppm", L"out.png"}, "only P5, P6 and P7"},
        {{L"deep.pgm", L"out.png"}, "maxval 65535"},
        {{L"nosize.pgm", L"out.png"}, "malformed Netpbm header"},
        {{L"bilevel.pam", L"out.png"}, "TUPLTYPE 'BLACKANDWHITE'"},
        {{L"mismatch.pam", L"out.png"}, "DEPTH 3 does not fit"},
        {{L"noend.pam", L"out.png"}, "no ENDHDR"},
        {{L"huge.pam", L"out.png"}, "too large for a 32-bit process"},
        {{L"wraps.pam", L"out.png"}, "too large for a 32-bit process"},
        {{L"wide.pgm", L"out.png"}, "too large for a 32-bit process"},
        {{L"zero.pgm", L"out.png"}, "has no pixels"},
        // Some PNG decoders take the memory themselves and fail: the message names the file.
        {{L"huge.png", L"out.png"}, "'huge.png'"},
        {{L"huge.bmp", L"out.png"}, "too large for a 32-bit process"},
        // Notes on a file that is read (its depth, its other pages) are not
        // said when reading it fails.
        {{L"deep-damaged.png", L"out.png"}, "cannot read 'deep-damaged.png'"},
        {{L"two-pages-first-damaged.tif", L"out.png"}, "cannot read 'two-pages-first-damaged.tif'"},
        {{L"no-colours.gif", L"out.png"},
         "cannot read 'no-colours.gif': the file is damaged (a picture without a colour table)"},
        {{L"--frame", L"2", L"second-no-colours.gif", L"out.png"},
         "cannot read 'second-no-colours.gif': the file is damaged (a picture without a colour"},
        {{L"--frame", L"5001", L"many-pages.tif", L"out.png"},
         "--frame 5001 is not in 'many-pages.tif', which has 5000 pages"},
        // The file's text: control bytes, the backslash and bytes that are
        // not UTF-8 escaped, at most 40 characters, numbers as written.
        {{L"escapes.pam", L"out.png"},
         "has TUPLTYPE '\\x1b[31mRED\\x07\\x0c\\xff\\\\\xc3\xa9'; only GRAYSCALE"},
        {{L"long-type.pam", L"out.png"},
         "has TUPLTYPE '" + std::string(40, 'A') + "...'; only GRAYSCALE"},
        {{L"long-line.pam", L"out.png"}, "unexpected line '" + std::string(40, 'B') + "...'"},
        {{L"escape-chunk.png", L"out.png"},
         "'escape-chunk.png' is a damaged PNG file: its \\x1b[1m chunk runs past the end"},
        {{L"huge-width.pgm", L"out.png"},
         "cannot read 'huge-width.pgm': the image (99999999999999999999 x 48 grey) is too large"},
        {{L"huge-maxval.pgm", L"out.png"}, "has maxval 000099999999999999999999; only 255"},
        {{L"--rect", L"0,0,23,16", L"rgb.pam", L"out.png"},
         "not a rectangle inside the 23 x 17 image"},
        {{L"--rect", L"0,0,22,17", L"rgb.pam", L"out.png"}, "not a rectangle inside"},
        {{L"--rect", L"-1,0,3,3", L"rgb.pam", L"out.png"}, "not a rectangle inside"},
        {{L"--rect", L"5,5,4,5", L"rgb.pam", L"out.png"}, "not a rectangle inside"},
        {{L"--background", L"1", L"rgb.pam", L"out.png"}, "--background gives 1 values"},
        {{L"--background", L"1,2,3", L"grey.pgm", L"out.png"}, "--background gives 3 values"},
        {{L"--pixel-type", L"1", L"rgb.pam", L"out.png"},
         "--pixel-type 1 does not fit the RGB image"},
        {{L"--pixel-type", L"4", L"grey.pgm", L"out.png"},
         "--pixel-type 4 does not fit the grey image"},
        {{L"rgb.pam", L"out.xyz"}, "cannot tell the output format of 'out.xyz'"},
        {{L"rgb.pam", L"out"}, "cannot tell the output format"},
        {{L"rgb.pam", L"out.pgm"}, "cannot hold RGB pixels"},
        {{L"grey.pgm", L"out.ppm"}, "cannot hold grey pixels"},
        {{L"rgb.pam", L"rgb.pam"}, "is the INPUT file"},
        {{L"rgb.pam", L".\\RGB.pam"}, "is the INPUT file"},
        {{L"rgb.pam", L"no-such-folder\\out.png"}, "cannot write 'no-such-folder\\out.png'"},
        {{L"--module", L"missing.dll", L"rgb.pam", L"out.png"},
         "cannot load the module 'missing.dll'"},
        {{L"--module", L"notadll.dll", L"rgb.pam", L"out.png"},
         "cannot load the module 'notadll.dll'"},
        {{L"--module", BuiltFile(L"fake_effect_no_apply.dll"), L"rgb.pam", L"out.png"},
         "does not export FXApplyEffect"},
        {{L"--effect", L"Nowhere>Nothing", L"rgb.pam", L"out.png"},
         "no effect 'Nowhere>Nothing' is registered"},
        {{L"--effect", L"Nothing", L"rgb.pam", L"out.png"}, "--effect takes a menu entry"},
        {{L"--frobnicate", L"rgb.pam", L"out.png"}, "unknown option '--frobnicate'"},
        {{L"rgb.pam", L"q\"d\\out.png"},
         "cannot write 'q\"d\\out.png': 'q\"d' is a name Windows cannot use (it holds '\"')"},
        {{L"q\"d/in.pam", L"out.png"}, "cannot open 'q\"d/in.pam': 'q\"d' is a name Windows"},
        {{L"rgb.pam", L"out.png", L"more.png"},
         "too many file names (for several inputs use -o DIR)"},
        {{L"--module", fake, L"rgb.pam"}, "needs an INPUT and an OUTPUT"},
    };
}

TEST(FxhostErrors, EachRefusalIsOneLineWithTheUsageCodeAndWritesNothing)
{
    ScratchFolder folder;
    WriteInputs(folder);
    const std::vector<std::wstring> before = folder.Files();
    for (const Refusal& r : Refusals()) {
        std::vector<std::wstring> args = {L"apply", L"--quiet"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        SCOPED_TRACE(r.message);
        const FxhostRun run = folder.Run(args);
        EXPECT_EQ(2u, run.exitCode);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(0u, run.err.find("fxhost: ")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(r.message)) << run.err;
        EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "not one line: " << run.err;
        EXPECT_EQ(before, folder.Files());
    }
}

TEST(FxhostErrors, HelpAndVersionGoToStdoutAndSucceed)
{
    ScratchFolder folder;
    FxhostRun run = folder.Run({L"--help"});
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(0u, run.out.find("Usage: fxhost apply [options] INPUT OUTPUT\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Exit status: 0 done, 1 the effect failed, 2 usage"));
    EXPECT_EQ("", run.err);

    run = folder.Run({L"--version"});
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(0u, run.out.find("fxhost ")) << run.out;
    EXPECT_EQ(run.out.size() - 1, run.out.find('\n')) << run.out;
    EXPECT_EQ("", run.err);

    run = folder.Run({});
    EXPECT_EQ(2u, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("no command given")) << run.err;
}

// Images may take most of a 32-bit address space: fxhost asks for all of it.
TEST(FxhostProgram, IsLinkedLargeAddressAware)
{
    const std::string image = ReadBytes(BuiltFile(L"fxhost.exe"));
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
    const LONG peOffset = ((const IMAGE_DOS_HEADER*)image.data())->e_lfanew;
    ASSERT_GT(image.size(), peOffset + sizeof(IMAGE_NT_HEADERS32));
    const IMAGE_NT_HEADERS32* nt = (const IMAGE_NT_HEADERS32*)(image.data() + peOffset);
    EXPECT_EQ((DWORD)IMAGE_NT_SIGNATURE, nt->Signature);
    EXPECT_NE(0, nt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE);
}

} // namespace
