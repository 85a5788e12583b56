// fxhost apply end to end: fxhost.exe renders small files in every pixel
// type, and its output must be what the same module makes in-process (the
// built module) or what the stand-in module's effect predicts from the
// input alone; progress, timing, cancelling and failures keep every file
// as the user had it.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "reference_run.h"
#include "test_images.h"

namespace
{

const wchar_t kModule[] = L"CircularRipple.dll";
const wchar_t kFake[] = L"fake_effect.dll";
const int kWidth = 23, kHeight = 17;

struct Rect {
    int left, top, right, bottom;
};
const Rect kWhole = {0, 0, kWidth - 1, kHeight - 1};

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::wstring RectArg(const Rect& r)
{
    return Wide(std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                std::to_string(r.right) + "," + std::to_string(r.bottom));
}

std::wstring BytesArg(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (uint8_t b : bytes)
        text += (text.empty() ? "" : ",") + std::to_string(b);
    return Wide(text);
}

bool EndsWith(const std::wstring& text, const wchar_t* end)
{
    const std::wstring tail(end);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Writes the picture in the format of the name's extension, with the tests' own codecs.
void WritePicture(const std::wstring& path, const Picture& picture)
{
    if (EndsWith(path, L".png"))
        WritePng(path, picture);
    else if (EndsWith(path, L".bmp"))
        WriteBmp(path, picture);
    else
        WriteNetpbm(path, picture, EndsWith(path, L".pam"));
}

Picture ReadPicture(const std::wstring& path)
{
    return EndsWith(path, L".png") ? ReadPng(path) : ReadNetpbm(path);
}

// What the stand-in module makes: inside the rectangle each pixel is the
// source pixel one column to its right plus the offset, the rightmost
// column the background; outside it the source stays.
Picture ExpectedShift(const Picture& source, const Rect& r, const std::vector<uint8_t>& background,
                      int offset)
{
    Picture expected = source;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            for (int c = 0; c < source.channels; ++c)
                expected.At(x, y)[c] = x == r.right ? (background.empty() ? 0 : background[c])
                                                    : (uint8_t)(source.At(x + 1, y)[c] + offset);
    return expected;
}

// One render of a table: the picture, how fxhost gets it, and the settings.
struct RenderCase {
    const char* name;
    int channels;
    int pixelType;        // -1: fxhost's default for the picture
    const wchar_t* input; // file name; its extension is the format
    const wchar_t* output;
    const char* params; // --params, or null for none
    Rect rect;
    std::vector<uint8_t> background;
};

std::vector<std::wstring> RenderArgs(const wchar_t* module, const ScratchFolder& folder,
                                     const RenderCase& c)
{
    std::vector<std::wstring> args = {L"apply", L"--quiet", L"--module", BuiltFile(module)};
    if (c.params)
        args.insert(args.end(), {L"--params", Wide(c.params)});
    if (c.pixelType >= 0)
        args.insert(args.end(), {L"--pixel-type", std::to_wstring(c.pixelType)});
    if (!c.background.empty())
        args.insert(args.end(), {L"--background", BytesArg(c.background)});
    args.insert(args.end(),
                {L"--rect", RectArg(c.rect), folder.Path(c.input), folder.Path(c.output)});
    return args;
}

ReferenceSettings ReferenceOf(const RenderCase& c)
{
    ReferenceSettings settings;
    settings.parameterText = c.params;
    settings.pixelType = c.pixelType >= 0 ? c.pixelType : c.channels;
    settings.left = c.rect.left;
    settings.top = c.rect.top;
    settings.right = c.rect.right;
    settings.bottom = c.rect.bottom;
    settings.background = c.background;
    return settings;
}

// Renders the case with fxhost; the output as the tests' codecs read it.
Picture RenderWithFxhost(const wchar_t* module, const RenderCase& c, const Picture& source)
{
    ScratchFolder folder;
    WritePicture(folder.Path(c.input), source);
    const FxhostRun run = folder.Run(RenderArgs(module, folder, c));
    EXPECT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_EQ(std::vector<std::wstring>({c.input, c.output}), folder.Files());
    return ReadPicture(folder.Path(c.output));
}

const std::vector<RenderCase>& RenderCases()
{
    static const std::vector<RenderCase> cases = {
        {"grey png, default type", 1, -1, L"in.png", L"out.png", nullptr, kWhole, {}},
        {"grey pam, type 0", 1, 0, L"in.pam", L"out.pam", "45 0 20 1", {2, 1, 12, 8}, {200}},
        {"grey pgm, type 1", 1, 1, L"in.pgm", L"out.pgm", "-30 1 7 0", {0, 3, 22, 16}, {9}},
        {"rgb png", 3, -1, L"in.png", L"out.png", "45 0 20 1", {3, 2, 19, 15}, {10, 20, 30}},
        {"rgb ppm to pam", 3, 3, L"in.ppm", L"out.pam", "720 1 3 1", kWhole, {}},
        {"rgba png", 4, -1, L"in.png", L"out.png", "90 1 5 1", {1, 1, 21, 15}, {1, 2, 3, 4}},
        {"rgba pam to png", 4, 4, L"in.pam", L"out.png", "13", {5, 0, 5, 16}, {255, 0, 128, 7}},
    };
    return cases;
}

TEST(FxhostApply, MatchesTheModuleRunInProcess)
{
    for (const RenderCase& c : RenderCases()) {
        SCOPED_TRACE(c.name);
        const Picture source = PatternPicture(kWidth, kHeight, c.channels);
        const Picture expected = ReferenceRun(BuiltFile(kModule), source, ReferenceOf(c));
        ASSERT_NE(0, expected.width) << "the module did not run in-process";
        EXPECT_EQ("", FirstDifference(expected, RenderWithFxhost(kModule, c, source)));
    }
}

// The stand-in module's output depends on the frames, the rectangle, the
// pixel type, the background block and the parameter text fxhost hands over.
TEST(FxhostApply, GivesTheModuleTheImageRectangleBackgroundAndText)
{
    for (const RenderCase& c : RenderCases()) {
        SCOPED_TRACE(c.name);
        const Picture source = PatternPicture(kWidth, kHeight, c.channels);
        const int offset = c.params ? atoi(c.params) : 0;
        const Picture expected = ExpectedShift(source, c.rect, c.background, offset);
        // The in-process run above relies on the reference host being right.
        EXPECT_EQ(
            "", FirstDifference(expected, ReferenceRun(BuiltFile(kFake), source, ReferenceOf(c))));
        EXPECT_EQ("", FirstDifference(expected, RenderWithFxhost(kFake, c, source)));
    }
}

TEST(FxhostApply, FriendlyOptionsBuildTheParameterText)
{
    // The stand-in reads the text's first number as its offset.
    const Picture source = PatternPicture(kWidth, kHeight, 3);
    ScratchFolder folder;
    WritePicture(folder.Path(L"in.ppm"), source);
    const FxhostRun run =
        folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(kFake), L"--degrees", L"7",
                    L"--width", L"3", L"--high-quality", L"in.ppm", L"out.ppm"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("", FirstDifference(ExpectedShift(source, kWhole, {}, 7),
                                  ReadNetpbm(folder.Path(L"out.ppm"))));
}

// The built module reads a field missing from its text as 0, not as its
// default: the fields the friendly options leave out must be the module's
// defaults, "90 1 100 0", so each render matches the full text's.
TEST(FxhostApply, FriendlyOptionsTakeTheOtherFieldsFromTheModule)
{
    struct Case {
        std::vector<std::wstring> options;
        const wchar_t* params;
    };
    const Case cases[] = {
        {{L"--width", L"40"}, L"90 1 40 0"},
        {{L"--degrees", L"120"}, L"120 1 100 0"},
        {{L"--counter-clockwise"}, L"90 0 100 0"},
        {{L"--high-quality"}, L"90 1 100 1"},
        {{L"--degrees", L"45", L"--width", L"20", L"--high-quality"}, L"45 1 20 1"},
    };
    ScratchFolder folder;
    WritePicture(folder.Path(L"in.ppm"), PatternPicture(kWidth, kHeight, 3));
    const std::vector<std::wstring> base = {L"apply", L"--quiet", L"--module", BuiltFile(kModule)};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.params));
        std::vector<std::wstring> friendly = base;
        friendly.insert(friendly.end(), c.options.begin(), c.options.end());
        friendly.insert(friendly.end(), {L"in.ppm", L"friendly.ppm"});
        std::vector<std::wstring> full = base;
        full.insert(full.end(), {L"--params", c.params, L"in.ppm", L"full.ppm"});
        FxhostRun run = folder.Run(friendly);
        ASSERT_EQ(0u, run.exitCode) << run.err;
        run = folder.Run(full);
        ASSERT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ("", FirstDifference(ReadNetpbm(folder.Path(L"full.ppm")),
                                      ReadNetpbm(folder.Path(L"friendly.ppm"))));
    }
}

// Converting through fxhost with a module that writes nothing: every format
// keeps the pixels and the channels.
TEST(FxhostApply, ReadsAndWritesEveryFormatLosslessly)
{
    struct Conversion {
        int channels;
        const wchar_t* input;
        const wchar_t* output;
    };
    const Conversion conversions[] = {
        {1, L"in.png", L"out.pgm"}, {3, L"in.png", L"out.ppm"}, {4, L"in.png", L"out.pam"},
        {1, L"in.pgm", L"out.png"}, {3, L"in.ppm", L"out.png"}, {4, L"in.pam", L"out.png"},
        {3, L"in.bmp", L"out.pam"}, {1, L"in.pam", L"out.pam"},
    };
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(Narrow(c.input) + " -> " + Narrow(c.output) + ", channels " +
                     std::to_string(c.channels));
        const Picture source = PatternPicture(kWidth, kHeight, c.channels);
        ScratchFolder folder;
        WritePicture(folder.Path(c.input), source);
        const FxhostRun run = folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(kFake),
                                          L"--params", L"keep", c.input, c.output});
        ASSERT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ("", FirstDifference(source, ReadPicture(folder.Path(c.output))));
    }
}

// A GIF on a screen of the given size whose frames are single red pixels,
// each disposed to "previous" (the screen as it was before the frame), the
// k-th (from 0) at (7k, 13k), modulo the screen.
std::string PixelFramesGif(int screen, int frames)
{
    auto le16 = [](int v) { return std::string{(char)v, (char)(v >> 8)}; };
    std::string gif = "GIF89a" + le16(screen) + le16(screen) + std::string("\x80\0\0", 3) +
                      std::string("\0\0\0\xff\0\0", 6); // black, red
    for (int k = 0; k < frames; ++k) {
        const int x = k * 7 % screen, y = k * 13 % screen;
        gif += std::string("\x21\xf9\x04\x0c\0\0\0\0", 8); // disposal 3, opaque
        gif += "\x2c" + le16(x) + le16(y) + le16(1) + le16(1) + std::string(1, '\0');
        // Two-bit codes: clear (4), index 1, end (5).
        gif += std::string("\x02\x02\x4c\x01\0", 5);
    }
    return gif + "\x3b";
}

// Frames disposed to "previous" cost their own area, not the screen's: a
// 1500 of them on a 4000 x 4000 screen took minutes when each saved and
// restored the whole screen (the run is ended after a minute).
TEST(FxhostApply, GifFramesDisposedToPreviousCostTheirOwnArea)
{
    const int kScreen = 4000, kFrames = 1500;
    ScratchFolder folder;
    WriteBytes(folder.Path(L"frames.gif"), PixelFramesGif(kScreen, kFrames));
    const FxhostRun run =
        folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(kFake), L"--params", L"keep",
                    L"--frame", std::to_wstring(kFrames), L"frames.gif", L"out.pam"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    const Picture shown = ReadNetpbm(folder.Path(L"out.pam"));
    ASSERT_EQ(kScreen, shown.width);
    ASSERT_EQ(4, shown.channels);
    // The last frame is drawn; each one before it gave the screen back.
    const int last = kFrames - 1;
    const uint8_t* drawn = shown.At(last * 7 % kScreen, last * 13 % kScreen);
    EXPECT_EQ(std::vector<uint8_t>({255, 0, 0, 255}), std::vector<uint8_t>(drawn, drawn + 4));
    for (int k : {0, 1, last - 1}) {
        const uint8_t* gone = shown.At(k * 7 % kScreen, k * 13 % kScreen);
        EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0}), std::vector<uint8_t>(gone, gone + 4)) << k;
    }
}

// A run that has put its output in place ends with its code, even when
// what is left (here the module's unloading) never returns: it is ended a
// few seconds on (a run that hung would be ended after a minute).
TEST(FxhostApply, ARunThatHasWrittenItsOutputEndsWhateverItsTeardownWaitsOn)
{
    const Picture source = PatternPicture(kWidth, kHeight, 3);
    ScratchFolder folder;
    WriteNetpbm(folder.Path(L"in.ppm"), source, false);
    const DWORD start = GetTickCount();
    const FxhostRun run = folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(kFake),
                                      L"--params", L"stall-unload", L"in.ppm", L"out.ppm"});
    EXPECT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_EQ("", FirstDifference(source, ReadNetpbm(folder.Path(L"out.ppm"))));
    EXPECT_LT(GetTickCount() - start, 40000u);
}

// The bar covers the whole run: the rows read, rendered and written, each
// stage to its end, then the run's end.
TEST(FxhostApply, ProgressCoversReadingRenderingAndWriting)
{
    for (const wchar_t* output : {L"out.png", L"out.jpg", L"out.tif"}) {
        SCOPED_TRACE(Narrow(output));
        ScratchFolder folder;
        WritePng(folder.Path(L"in.png"), PatternPicture(kWidth, kHeight, 3));
        const FxhostRun run = folder.Run(
            {L"apply", L"--progress", L"--module", BuiltFile(kModule), L"in.png", output});
        ASSERT_EQ(0u, run.exitCode) << run.err;
        for (const char* stage : {"reading", "rendering", "writing"})
            EXPECT_NE(std::string::npos, run.err.find("100%  17/17 rows  " + std::string(stage)))
                << stage << ": " << run.err;
        EXPECT_NE(std::string::npos, run.err.find("100%  done")) << run.err;
        EXPECT_LT(run.err.find("reading"), run.err.find("rendering"));
        EXPECT_LT(run.err.find("rendering"), run.err.find("writing"));
    }
}

// The texts the bar showed, one per redraw (each starts with a carriage return).
std::vector<std::string> Redraws(const std::string& err)
{
    std::vector<std::string> texts;
    for (size_t at = err.find('\r'); at != std::string::npos;) {
        const size_t next = err.find('\r', at + 1);
        texts.push_back(err.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        at = next;
    }
    return texts;
}

// A console spends long on each write, so the bar of a picture of many rows
// is redrawn at most ten times a second besides each stage's end and the
// run's, and never with the text it shows already.
TEST(FxhostApply, ProgressRedrawsAtMostTenTimesASecondAndOnlyWhatChanged)
{
    ScratchFolder folder;
    WritePicture(folder.Path(L"in.pgm"), PatternPicture(400, 3000, 1));
    const ULONGLONG start = GetTickCount64();
    const FxhostRun run = folder.Run(
        {L"apply", L"--progress", L"--module", BuiltFile(kModule), L"in.pgm", L"out.png"});
    const ULONGLONG elapsedMs = GetTickCount64() - start;
    ASSERT_EQ(0u, run.exitCode) << run.err;
    const std::vector<std::string> redraws = Redraws(run.err);
    // Forced: three stage ends and the run's end; free: the first and one per 100 ms.
    EXPECT_LE(redraws.size(), 4 + 1 + elapsedMs / 100 + 1) << elapsedMs << " ms: " << run.err;
    for (size_t i = 1; i < redraws.size(); ++i)
        EXPECT_NE(redraws[i - 1], redraws[i]) << "redraw " << i;
    EXPECT_NE(std::string::npos, run.err.find("3000/3000 rows  writing")) << run.err;
}

// A PNG of many bands of rows, compressed on several threads, decodes to the
// picture (by the tests' own decoder) and is the same file whatever the
// number of threads.
TEST(FxhostApply, PngOfManyBandsIsExactAndTheSameOnAnyNumberOfThreads)
{
    struct Case {
        int channels;
        int width, height;
        bool fewColours; // a picture a palette holds
    };
    const Case cases[] = {
        {1, 1200, 700, false}, {3, 700, 500, false},  {4, 640, 480, false},
        {3, 900, 600, true},   {4, 301, 1999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("channels " + std::to_string(c.channels) + ", " + std::to_string(c.width) +
                     " x " + std::to_string(c.height) + (c.fewColours ? ", palette" : ""));
        Picture source = PatternPicture(c.width, c.height, c.channels);
        if (c.fewColours)
            for (uint8_t& byte : source.pixels)
                byte &= 0xC0;
        ScratchFolder folder;
        WriteNetpbm(folder.Path(L"in.pam"), source, true);
        std::string first;
        for (const wchar_t* threads :
             {L"FXHOST_THREADS=1", L"FXHOST_THREADS=3", L"FXHOST_THREADS=8"}) {
            const FxhostRun run = folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(kFake),
                                              L"--params", L"keep", L"in.pam", L"out.png"},
                                             {threads});
            ASSERT_EQ(0u, run.exitCode) << run.err;
            EXPECT_EQ("", FirstDifference(source, ReadPng(folder.Path(L"out.png"))))
                << Narrow(threads);
            const std::string bytes = ReadBytes(folder.Path(L"out.png"));
            if (first.empty())
                first = bytes;
            EXPECT_TRUE(bytes == first) << Narrow(threads) << " wrote other bytes";
        }
    }
}

// TIFF and JPEG are written by the platform's codecs and read back by fxhost.
TEST(FxhostApply, WritesTiffAndJpegThatReadBack)
{
    for (int channels : {1, 3, 4}) {
        SCOPED_TRACE("channels " + std::to_string(channels));
        const Picture source = PatternPicture(kWidth, kHeight, channels);
        ScratchFolder folder;
        WritePicture(folder.Path(L"in.pam"), source);
        const std::pair<const wchar_t*, const wchar_t*> steps[] = {{L"in.pam", L"out.tif"},
                                                                   {L"in.pam", L"out.jpg"},
                                                                   {L"out.tif", L"back-tif.pam"},
                                                                   {L"out.jpg", L"back-jpg.pam"}};
        for (const auto& step : steps) {
            const FxhostRun run = folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(kFake),
                                              L"--params", L"keep", step.first, step.second});
            ASSERT_EQ(0u, run.exitCode) << Narrow(step.second) << ": " << run.err;
        }
        EXPECT_EQ("", FirstDifference(source, ReadNetpbm(folder.Path(L"back-tif.pam"))));
        // JPEG is lossy and has no alpha: the size and the grey or colour kind stay.
        const Picture jpeg = ReadNetpbm(folder.Path(L"back-jpg.pam"));
        EXPECT_EQ(kWidth, jpeg.width);
        EXPECT_EQ(kHeight, jpeg.height);
        EXPECT_EQ(channels == 1 ? 1 : 3, jpeg.channels);
    }
}

// The tests' stderr is a file, which shows no progress bar unless --progress
// asks for one; --quiet wins over it.
TEST(FxhostApply, ShowsProgressUnlessQuietAndTimesTheRender)
{
    ScratchFolder folder;
    WritePicture(folder.Path(L"in.pgm"), PatternPicture(kWidth, kHeight, 1));
    const std::vector<std::wstring> base = {L"apply", L"--module", BuiltFile(kFake)};

    std::vector<std::wstring> args = base;
    args.insert(args.end(), {L"--progress", L"in.pgm", L"a.pgm"});
    FxhostRun run = folder.Run(args);
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("100%")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("17/17 rows")) << run.err;
    EXPECT_EQ('\n', run.err.empty() ? 0 : run.err.back());
    EXPECT_EQ("", run.out);

    for (const std::vector<std::wstring>& quiet :
         {std::vector<std::wstring>{L"--quiet"}, std::vector<std::wstring>{},
          std::vector<std::wstring>{L"--progress", L"--quiet"}}) {
        args = base;
        args.insert(args.end(), quiet.begin(), quiet.end());
        args.insert(args.end(), {L"in.pgm", L"b.pgm"});
        run = folder.Run(args);
        ASSERT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ("", run.err);
    }

    args = base;
    args.insert(args.end(), {L"--quiet", L"--time", L"in.pgm", L"c.pgm"});
    run = folder.Run(args);
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("render: [0-9]+\\.[0-9]{3} s, [0-9]+\\.[0-9] Mpixel/s\n")))
        << run.err;
}

// A render that does not complete writes nothing: an output file that
// existed keeps its contents, the input stays, no temporary file is left.
TEST(FxhostApply, FailedOrCancelledRenderLeavesEveryFileAsItWas)
{
    struct Failure {
        const wchar_t* module;
        const wchar_t* params;
        DWORD exitCode;
        std::string message;
    };
    const Failure failures[] = {
        {kFake, L"fail-begin", 1, "FXBeginEffect failed"},
        {kFake, L"fail-apply", 1, "the effect failed"},
        {kFake, L"cancel", 3, "cancelled"},
        {kFake, L"crash", 1,
         "crashed with exception 0xC0000005 in '" + Narrow(BuiltFile(kFake)) + "'"},
        {L"fake_effect_no_apply.dll", L"1", 2, "does not export FXApplyEffect"},
    };
    const std::string before = "an older file that must survive";
    for (const Failure& f : failures) {
        SCOPED_TRACE(Narrow(f.params));
        ScratchFolder folder;
        WritePicture(folder.Path(L"in.pam"), PatternPicture(kWidth, kHeight, 4));
        const std::string input = ReadBytes(folder.Path(L"in.pam"));
        WriteBytes(folder.Path(L"out.pam"), before);
        const FxhostRun run = folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(f.module),
                                          L"--params", f.params, L"in.pam", L"out.pam"});
        EXPECT_EQ(f.exitCode, run.exitCode);
        EXPECT_NE(std::string::npos, run.err.find(f.message)) << run.err;
        EXPECT_EQ(before, ReadBytes(folder.Path(L"out.pam")));
        EXPECT_EQ(input, ReadBytes(folder.Path(L"in.pam")));
        EXPECT_EQ(std::vector<std::wstring>({L"in.pam", L"out.pam"}), folder.Files());
    }
}

// The weight the test gives a mask pixel: grey as it is, colour by its
// Rec. 601 luma to the nearest, alpha multiplying to the nearest.
int TestMaskWeight(const uint8_t* pixel, int channels)
{
    if (channels == 1)
        return pixel[0];
    // Thousandths, divided once: an exact half stays exact.
    const double luma =
        std::floor((299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) / 1000.0 + 0.5);
    return channels == 3 ? (int)luma : (int)std::floor(luma * pixel[3] / 255 + 0.5);
}

// The render faded into the source: each byte s + (r - s) x P/100 x m/255,
// to the nearest with halves up; m the mask's weight, or 255 without one.
Picture Faded(const Picture& source, const Picture& render, int opacity, const Picture* mask)
{
    Picture out = render;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const int m = mask ? TestMaskWeight(mask->At(x, y), mask->channels) : 255;
            for (int c = 0; c < source.channels; ++c) {
                const int s = source.At(x, y)[c], r = render.At(x, y)[c];
                out.At(x, y)[c] =
                    (uint8_t)std::floor(s + (r - s) * (opacity * m / 25500.0) + 0.5 + 1e-9);
            }
        }
    return out;
}

// --opacity and --mask blend the stand-in's render with the input, inside
// and outside the rectangle, whatever the kinds of picture and mask.
TEST(FxhostApply, OpacityAndMaskBlendTheRenderWithTheInput)
{
    struct Case {
        const char* name;
        int channels;
        const wchar_t* input;
        int opacity;      // -1: no --opacity
        int maskChannels; // 0: no mask
        const wchar_t* mask;
    };
    const Case cases[] = {
        {"opacity alone", 3, L"in.ppm", 40, 0, nullptr},
        {"opacity 0", 4, L"in.png", 0, 0, nullptr},
        {"grey mask", 1, L"in.pgm", -1, 1, L"mask.pgm"},
        {"colour mask at 70 %", 4, L"in.pam", 70, 3, L"mask.ppm"},
        {"mask with alpha", 3, L"in.png", 55, 4, L"mask.png"},
    };
    const Rect rect = {2, 1, 20, 15};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture source = PatternPicture(kWidth, kHeight, c.channels);
        // A mask unlike the input, which runs through every weight.
        Picture mask = PatternPicture(kWidth, kHeight, c.maskChannels ? c.maskChannels : 1);
        for (size_t i = 0; i < mask.pixels.size(); ++i)
            mask.pixels[i] = (uint8_t)(mask.pixels[i] * 7 + i / 5);
        ScratchFolder folder;
        WritePicture(folder.Path(c.input), source);
        std::vector<std::wstring> args = {L"apply",    L"--quiet", L"--module", BuiltFile(kFake),
                                          L"--params", L"13",      L"--rect",   RectArg(rect)};
        if (c.opacity >= 0)
            args.insert(args.end(), {L"--opacity", std::to_wstring(c.opacity)});
        if (c.mask) {
            WritePicture(folder.Path(c.mask), mask);
            args.insert(args.end(), {L"--mask", c.mask});
        }
        args.insert(args.end(), {c.input, L"out.pam"});
        const FxhostRun run = folder.Run(args);
        ASSERT_EQ(0u, run.exitCode) << run.err;
        const Picture expected = Faded(source, ExpectedShift(source, rect, {}, 13),
                                       c.opacity >= 0 ? c.opacity : 100, c.mask ? &mask : nullptr);
        EXPECT_EQ("", FirstDifference(expected, ReadNetpbm(folder.Path(L"out.pam"))));
    }
}

} // namespace
