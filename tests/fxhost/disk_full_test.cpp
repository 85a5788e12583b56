// A disk that fills while fxhost writes, end to end: the test hook
// FXHOST_TEST_DISK_FULL_AT=N lets each output file hold only its first N
// bytes. The run fails (exit 1: the input was read) with one line that
// names the output and says the disk is full, in every writer the hook
// reaches, and leaves every file as it was: the older output, no
// partial file. With room for the whole file the same run writes the same
// bytes as without the hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "test_images.h"

namespace
{

const wchar_t kFake[] = L"fake_effect.dll";
const char kOlder[] = "an older file that must survive";

// Bytes that do not compress: the PNG's pixels take several IDAT chunks.
Picture NoisePicture(int width, int height, int channels, bool twoLevels)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    picture.pixels.resize((size_t)width * height * channels);
    uint32_t state = 2463534242u;
    for (uint8_t& byte : picture.pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = twoLevels ? (state & 0x100 ? 255 : 0) : (uint8_t)(state >> 11);
    }
    return picture;
}

// Where the disk fills, from the size of the complete file.
enum class Room { Nothing, InHeader, InPixels, InLastChunk, AllButLastByte, All };

size_t RoomBytes(Room room, size_t size)
{
    switch (room) {
    case Room::Nothing:
        return 0;
    case Room::InHeader:
        return 20; // inside a PNG's IHDR, a Netpbm header's numbers
    case Room::InPixels:
        return size / 2;
    case Room::InLastChunk:
        return size - 6;
    case Room::AllButLastByte:
        return size - 1;
    case Room::All:
        return size;
    }
    return 0;
}

const char* RoomName(Room room)
{
    static const char* const kNames[] = {
        "nothing",           "in the header",         "in the pixels",
        "in the last chunk", "all but the last byte", "all"};
    return kNames[(int)room];
}

struct Output {
    const wchar_t* input;
    const wchar_t* name;
    const wchar_t* threads; // FXHOST_THREADS
    const char* what;
};

TEST(FxhostDiskFull, AFullDiskFailsTheWriteWithOneLineAndLeavesEveryFileAsItWas)
{
    const Output outputs[] = {
        // Several bands on several threads, several IDAT chunks.
        {L"noise.pam", L"out.png", L"FXHOST_THREADS=4", "RGB PNG in bands"},
        // 1-bit grey: the rows go through libpng, which packs them.
        {L"bits.pgm", L"out.png", L"FXHOST_THREADS=4", "1-bit grey PNG"},
        // The same failure in another writer reads the same.
        {L"noise.pam", L"out.ppm", L"FXHOST_THREADS=4", "PPM"},
        // libjpeg's buffer goes out in large pieces: the disk fills within one.
        {L"noise.pam", L"out.jpg", L"FXHOST_THREADS=4", "RGB JPEG"},
        {L"bits.pgm", L"out.jpg", L"FXHOST_THREADS=4", "grey JPEG"},
        // Strips compressed on several threads, written through libtiff.
        {L"noise.pam", L"out.tif", L"FXHOST_THREADS=4", "TIFF in strips"},
    };
    const Room rooms[] = {Room::Nothing,     Room::InHeader,       Room::InPixels,
                          Room::InLastChunk, Room::AllButLastByte, Room::All};
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.what);
        ScratchFolder folder;
        WriteNetpbm(folder.Path(L"noise.pam"), NoisePicture(800, 600, 3, false), true);
        WriteNetpbm(folder.Path(L"bits.pgm"), NoisePicture(640, 480, 1, true), false);
        const std::vector<std::wstring> args = {L"apply",         L"--quiet",  L"--module",
                                                BuiltFile(kFake), L"--params", L"keep",
                                                o.input,          o.name};
        FxhostRun run = folder.Run(args, {o.threads});
        ASSERT_EQ(0u, run.exitCode) << run.err;
        const std::string complete = ReadBytes(folder.Path(o.name));
        ASSERT_GT(complete.size(), 1000u);
        for (Room room : rooms) {
            SCOPED_TRACE(RoomName(room));
            WriteBytes(folder.Path(o.name), kOlder);
            const size_t bytes = RoomBytes(room, complete.size());
            run = folder.Run(args,
                             {o.threads, L"FXHOST_TEST_DISK_FULL_AT=" + std::to_wstring(bytes)});
            const std::vector<std::wstring> files = {L"bits.pgm", L"noise.pam", o.name};
            EXPECT_EQ(files, folder.Files());
            if (room == Room::All) {
                EXPECT_EQ(0u, run.exitCode) << run.err;
                EXPECT_EQ("", run.err);
                EXPECT_TRUE(ReadBytes(folder.Path(o.name)) == complete);
                continue;
            }
            EXPECT_EQ(1u, run.exitCode);
            EXPECT_EQ("fxhost: cannot write '" + Narrow(o.name) + "': the disk is full\n", run.err);
            EXPECT_EQ(kOlder, ReadBytes(folder.Path(o.name)));
        }
    }
}

} // namespace
