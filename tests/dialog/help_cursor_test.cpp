// The help cursor: the committed file is what its generator writes, and the
// cursor resource is the balloon it is meant to be.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resource_ids.h"

namespace
{

const int kSize = 32;

std::vector<char> ReadFileBytes(const std::string& path)
{
    // Binary mode matters on Windows: text mode would turn CR LF pairs into LF and stop at a 0x1A
    // byte. A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ProgramDirectory()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path);
    // Keeps the trailing separator, so a file name can be appended directly. With no separator,
    // npos + 1 wraps to 0 and the result is empty.
    return directory.substr(0, directory.find_last_of("\\/") + 1);
}

// Runs a program and waits for it; its exit code, or -1 when it could not start.
int RunProgram(std::string commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The command line parameter is a non-const buffer, hence the string taken by value and passed
    // as &commandLine[0].
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    // If the program is still running after 60 seconds, the exit code reads as STILL_ACTIVE (259),
    // so a caller expecting 0 fails instead of hanging.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = (DWORD)-1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)code;
}

enum Pixel { kTransparent, kBlack, kWhite, kInverted };

// The cursor's pixels, row 0 at the top, read from its monochrome mask
// bitmap (AND mask above, colour below).
std::vector<std::vector<Pixel>> CursorPixels(HBITMAP mask)
{
    // BITMAPINFO has room for one palette entry, but GetDIBits writes two for a 1-bit image.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = kSize;
    info.header.biHeight = -2 * kSize; // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    // A row is 32 bits, exactly 4 bytes and so already DWORD-aligned; both masks take 64 rows, 256
    // bytes.
    std::vector<BYTE> bits(2 * kSize * 4);
    HDC dc = GetDC(nullptr);
    const int rows =
        GetDIBits(dc, mask, 0, 2 * kSize, bits.data(), (BITMAPINFO*)&info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(rows, 2 * kSize);
    std::vector<std::vector<Pixel>> pixels(kSize, std::vector<Pixel>(kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is in byte 1 under mask 0x20. The
            // colour bit for the same pixel lies kSize rows further down.
            const bool andBit = bits[y * 4 + x / 8] & (0x80 >> (x % 8));
            const bool xorBit = bits[(kSize + y) * 4 + x / 8] & (0x80 >> (x % 8));
            pixels[y][x] =
                andBit ? (xorBit ? kInverted : kTransparent) : (xorBit ? kWhite : kBlack);
        }
    return pixels;
}

} // namespace

TEST(HelpCursorFile, IsWhatTheGeneratorWrites)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string output = std::string(temp) + "help_cursor_check.cur";
    // Removes a leftover from an earlier run, which could otherwise pass for fresh output.
    DeleteFileA(output.c_str());
    ASSERT_EQ(RunProgram("\"" + ProgramDirectory() + "make_help_cursor.exe\" \"" + output + "\""),
              0);
    const std::vector<char> generated = ReadFileBytes(output);
    const std::vector<char> committed = ReadFileBytes(HELP_CURSOR_FILE);
    // Deleted before the checks, because a failing ASSERT leaves the test at once.
    DeleteFileA(output.c_str());
    ASSERT_FALSE(committed.empty()) << HELP_CURSOR_FILE;
    EXPECT_EQ(generated, committed);
}

TEST(HelpCursorResource, IsABlackOutlinedWhiteBalloonWithItsTailTipAtTheHotSpot)
{
    HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_HELP_CURSOR));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info = {};
    // GetIconInfo creates bitmap copies that the caller must delete; the cursor from LoadCursorA
    // is shared and is not destroyed here.
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 28u);
    EXPECT_EQ(info.hbmColor, nullptr) << "two colours: the mask bitmap holds both planes";
    BITMAP mask = {};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, kSize);
    EXPECT_EQ(mask.bmHeight, 2 * kSize);
    const auto pixels = CursorPixels(info.hbmMask);
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);

    // Positions outside the image count as transparent, so an opaque pixel on the image's border
    // is an outline pixel too.
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= kSize || y >= kSize ? kTransparent : pixels[y][x];
    };
    int white = 0, innerBlack = 0, lowestRow = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Pixel p = at(x, y);
            ASSERT_NE(p, kInverted) << x << "," << y;
            if (p == kTransparent)
                continue;
            // Rows are visited from top to bottom, so the last assignment holds the lowest opaque
            // row.
            lowestRow = y;
            // Only the four direct neighbours count; a pixel touching transparency just diagonally
            // is treated as interior.
            const bool edge = at(x - 1, y) == kTransparent || at(x + 1, y) == kTransparent ||
                              at(x, y - 1) == kTransparent || at(x, y + 1) == kTransparent;
            if (edge)
                EXPECT_EQ(p, kBlack) << "outline pixel " << x << "," << y;
            else if (p == kBlack)
                ++innerBlack;
            else
                ++white;
        }
    EXPECT_GT(white, 200) << "a white balloon";
    EXPECT_GT(innerBlack, 10) << "a black question mark inside it";
    EXPECT_EQ(lowestRow, 28) << "the tail's tip is the lowest point";
    for (int x = 0; x < kSize; ++x)
        EXPECT_EQ(at(x, 28) != kTransparent, x == 3) << "the tip alone, at the hot spot: " << x;
    EXPECT_EQ(at(0, 0), kTransparent);
    EXPECT_EQ(at(31, 31), kTransparent);
}
