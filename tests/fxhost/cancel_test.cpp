// Nothing lost on a stop: Ctrl-C while fxhost apply reads, writes or is
// about to give the output its name cancels with exit code 3 and leaves
// every file as it was, partial file included; the partial file of an
// earlier run is removed by the next run of the same output, and nothing
// else is.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "test_images.h"

namespace
{

const int kWidth = 23, kHeight = 17;
const char kOlder[] = "an older file that must survive";

// Ctrl-C at a stage: fxhost presses it on a console of its own (the test
// hook FXHOST_TEST_CTRL_C) and waits until its handler has taken it, so the
// event arrives exactly there.
struct Stop {
    const char* stage;
    const wchar_t* output;
    bool afterTheRender; // the progress bar has shown 100 % by then
};

TEST(FxhostCancel, CtrlCAtEveryStageWritesNothing)
{
    const Stop stops[] = {
        {"read", L"out.png", false}, {"write", L"out.png", true}, {"write", L"out.ppm", true},
        {"write", L"out.tif", true}, {"write", L"out.jpg", true}, {"move", L"out.pam", true},
        {"move", L"out.png", true},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(std::string(s.stage) + " " + Narrow(s.output));
        ScratchFolder folder;
        WriteNetpbm(folder.Path(L"in.ppm"), PatternPicture(kWidth, kHeight, 3), false);
        WriteBytes(folder.Path(s.output), kOlder);
        const std::wstring stage(s.stage, s.stage + strlen(s.stage));
        const FxhostRun run = folder.Run({L"apply", L"--progress", L"in.ppm", s.output},
                                         {L"FXHOST_TEST_CTRL_C=" + stage});
        EXPECT_EQ(3u, run.exitCode) << run.err;
        const std::string last = "fxhost: cancelled; nothing written\n";
        ASSERT_GE(run.err.size(), last.size()) << run.err;
        EXPECT_EQ(last, run.err.substr(run.err.size() - last.size())) << run.err;
        EXPECT_EQ(s.afterTheRender, run.err.find("100%  17/17 rows") != std::string::npos)
            << run.err;
        EXPECT_EQ(kOlder, ReadBytes(folder.Path(s.output)));
        EXPECT_EQ(std::vector<std::wstring>({L"in.ppm", s.output}), folder.Files());
    }
}

// The largest N of the progress bar's "N/TOTAL rows  reading" in a run's
// stderr; -1 when the bar never showed the reading of the rows.
long LastRowRead(const std::string& err, int total)
{
    const std::string tail = "/" + std::to_string(total) + " rows  reading";
    long last = -1;
    for (size_t at = err.find(tail); at != std::string::npos; at = err.find(tail, at + 1)) {
        size_t start = at;
        while (start > 0 && isdigit((unsigned char)err[start - 1]))
            --start;
        last = std::max(last, std::stol(err.substr(start, at - start)));
    }
    return last;
}

// Ctrl-C once a reader has decoded its first rows (the test hook's "rows"
// stage): PNG, JPEG and TIFF take the stop within a few rows or strips
// instead of decoding the whole picture, and nothing is written.
TEST(FxhostCancel, CtrlCWhileAPictureIsDecodedStopsTheReaderWithinAFewRows)
{
    const int width = 8, height = 400;
    ScratchFolder folder;
    WriteNetpbm(folder.Path(L"in.ppm"), PatternPicture(width, height, 3), false);
    const wchar_t* inputs[] = {L"in.png", L"in.jpg", L"in.tif"};
    for (const wchar_t* input : inputs) {
        // As fxhost writes them, the picture unchanged.
        const FxhostRun made =
            folder.Run({L"apply", L"--quiet", L"--params", L"0 1 0 0", L"in.ppm", input});
        ASSERT_EQ(0u, made.exitCode) << made.err;
    }
    for (const wchar_t* input : inputs) {
        SCOPED_TRACE(Narrow(input));
        const FxhostRun run =
            folder.Run({L"apply", L"--progress", input, L"out.png"}, {L"FXHOST_TEST_CTRL_C=rows"});
        EXPECT_EQ(3u, run.exitCode) << run.err;
        const std::string last = "fxhost: cancelled; nothing written\n";
        ASSERT_GE(run.err.size(), last.size()) << run.err;
        EXPECT_EQ(last, run.err.substr(run.err.size() - last.size())) << run.err;
        EXPECT_LE(LastRowRead(run.err, height), 32) << run.err;
        EXPECT_FALSE(FileExists(folder.Path(L"out.png")));
        EXPECT_FALSE(FileExists(folder.Path(L".out.png.fxhost-partial")));
    }
}

// Outside apply nothing waits to be stopped: Ctrl-C ends the program at
// once, with the "cancelled" exit code (Wine's own default would give 0).
TEST(FxhostCancel, CtrlCOutsideApplyEndsTheProgramAsCancelled)
{
    ScratchFolder folder;
    WriteNetpbm(folder.Path(L"in.ppm"), PatternPicture(kWidth, kHeight, 3), false);
    const FxhostRun run = folder.Run({L"edit", L"--screenshot", L"shot.png", L"in.ppm"},
                                     {L"FXHOST_TEST_CTRL_C=read"});
    EXPECT_EQ(3u, run.exitCode) << run.err;
    EXPECT_EQ("fxhost: cancelled\n", run.err);
    EXPECT_EQ(std::vector<std::wstring>({L"in.ppm"}), folder.Files());
}

TEST(FxhostCancel, WithoutTheHookTheSameRunWrites)
{
    ScratchFolder folder;
    const Picture source = PatternPicture(kWidth, kHeight, 3);
    WriteNetpbm(folder.Path(L"in.ppm"), source, false);
    WriteBytes(folder.Path(L"out.ppm"), kOlder);
    const FxhostRun run =
        folder.Run({L"apply", L"--quiet", L"--params", L"45 1 0 0", L"in.ppm", L"out.ppm"},
                   {L"FXHOST_TEST_CTRL_C=none"});
    EXPECT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("", FirstDifference(source, ReadNetpbm(folder.Path(L"out.ppm"))));
    EXPECT_EQ(std::vector<std::wstring>({L"in.ppm", L"out.ppm"}), folder.Files());
}

// A partial file that outlived its run (its Wine server went away, the
// machine stopped) is removed by the next run of the same output; those of
// other outputs stay, as does one that a running fxhost holds open or a
// folder of that name.
TEST(FxhostCancel, TheNextRunRemovesItsOutputsStalePartialFileAndNoOther)
{
    ScratchFolder folder;
    WriteNetpbm(folder.Path(L"in.ppm"), PatternPicture(kWidth, kHeight, 3), false);
    CreateDirectoryW(folder.Path(L"sub").c_str(), nullptr);
    const std::wstring stale[] = {L".out.png.fxhost-partial", L"sub\\.out.pam.fxhost-partial"};
    for (const std::wstring& name : stale)
        WriteBytes(folder.Path(name), "half a picture");
    WriteBytes(folder.Path(L".other.png.fxhost-partial"), "another output's");
    WriteBytes(folder.Path(L"out.png.fxhost-partial"), "not quite the name");

    FxhostRun run = folder.Run({L"apply", L"--quiet", L"in.ppm", L"out.png"});
    EXPECT_EQ(0u, run.exitCode) << run.err;
    run = folder.Run({L"apply", L"--quiet", L"in.ppm", L"sub/out.pam"});
    EXPECT_EQ(0u, run.exitCode) << run.err;
    for (const std::wstring& name : stale)
        EXPECT_FALSE(FileExists(folder.Path(name))) << Narrow(name);
    EXPECT_EQ(kWidth, ReadPng(folder.Path(L"out.png")).width);
    EXPECT_EQ(kWidth, ReadNetpbm(folder.Path(L"sub\\out.pam")).width);
    EXPECT_EQ(std::vector<std::wstring>(
                  {L".other.png.fxhost-partial", L"in.ppm", L"out.png", L"out.png.fxhost-partial"}),
              folder.Files());

    // Held open the way a running fxhost holds its own: not taken.
    const std::wstring busy = folder.Path(L".busy.png.fxhost-partial");
    WriteBytes(busy, "being written");
    HANDLE held = CreateFileW(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    run = folder.Run({L"apply", L"--quiet", L"in.ppm", L"busy.png"});
    CloseHandle(held);
    EXPECT_EQ(2u, run.exitCode);
    EXPECT_EQ("fxhost: cannot write 'busy.png': another fxhost is writing it now\n", run.err);
    EXPECT_EQ("being written", ReadBytes(busy));
    EXPECT_FALSE(FileExists(folder.Path(L"busy.png")));

    CreateDirectoryW(folder.Path(L".way.png.fxhost-partial").c_str(), nullptr);
    run = folder.Run({L"apply", L"--quiet", L"in.ppm", L"way.png"});
    EXPECT_EQ(2u, run.exitCode);
    EXPECT_EQ("fxhost: cannot write 'way.png': a folder named '.way.png.fxhost-partial' is in the "
              "way\n",
              run.err);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW(folder.Path(L".way.png.fxhost-partial").c_str()));
}

} // namespace
