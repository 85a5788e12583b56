// fxhost apply -o DIR INPUT... end to end: a batch writes exactly what
// single-file runs write, whatever the number of workers; its refusals come
// before anything starts; a bad file fails alone; Ctrl-C keeps only the
// finished outputs.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "test_images.h"

namespace
{

// The batch's inputs, of every kind of pixel and of different sizes.
struct Input {
    const wchar_t* name;
    int width, height, channels;
};
const Input kInputs[] = {
    {L"rgb.ppm", 31, 23, 3},  {L"grey.pgm", 24, 30, 1}, {L"rgba.pam", 40, 17, 4},
    {L"wide.png", 57, 19, 3}, {L"tall.ppm", 13, 45, 3}, {L"alpha.png", 22, 22, 4},
};

bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void WriteInputs(const ScratchFolder& folder)
{
    for (const Input& input : kInputs) {
        const Picture picture = PatternPicture(input.width, input.height, input.channels);
        const std::wstring path = folder.Path(input.name);
        if (EndsWith(path, L".png"))
            WritePng(path, picture);
        else
            WriteNetpbm(path, picture, EndsWith(path, L".pam"));
    }
}

std::vector<std::wstring> InputNames()
{
    std::vector<std::wstring> names;
    for (const Input& input : kInputs)
        names.push_back(input.name);
    return names;
}

// The names in a folder of the scratch folder, sorted; folders included,
// "." and ".." left out. Empty when the folder does not exist.
std::vector<std::wstring> Entries(const ScratchFolder& folder, const std::wstring& sub)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder.Path(sub + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> Concat(std::vector<std::wstring> a, const std::vector<std::wstring>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The output name of an input: its own, or its stem with the format.
std::wstring OutputName(const std::wstring& input, const std::wstring& format)
{
    if (format.empty())
        return input;
    return input.substr(0, input.rfind(L'.')) + L"." + format;
}

// What single-file apply writes for the input with the options, as bytes.
std::string SingleRun(ScratchFolder& folder, const std::vector<std::wstring>& options,
                      const std::wstring& input, const std::wstring& output)
{
    const FxhostRun run =
        folder.Run(Concat(Concat({L"apply", L"--quiet"}, options), {input, L"single\\" + output}));
    EXPECT_EQ(0u, run.exitCode) << Narrow(input) << ": " << run.err;
    return ReadBytes(folder.Path(L"single\\" + output));
}

struct Settings {
    const char* name;
    std::vector<std::wstring> options; // the same for the single runs and the batch
    std::wstring format;               // --format of the batch; empty: none
};

TEST(FxhostBatch, OutputsAreTheSingleFileRunsWhateverTheWorkers)
{
    const Settings table[] = {
        {"defaults", {}, L""},
        {"params", {L"--params", L"75 0 6 1"}, L""},
        {"friendly options", {L"--degrees", L"200", L"--width", L"3"}, L""},
        {"rect", {L"--rect", L"2,3,12,12"}, L""},
        {"png", {L"--params", L"30 1 4 0"}, L"png"},
        {"pam", {L"--high-quality"}, L"pam"},
        {"opacity", {L"--opacity", L"35", L"--rect", L"1,2,11,14"}, L"png"},
    };
    for (const Settings& s : table) {
        SCOPED_TRACE(s.name);
        ScratchFolder folder;
        WriteInputs(folder);
        CreateDirectoryW(folder.Path(L"single").c_str(), nullptr);
        std::vector<std::wstring> expectedNames;
        std::vector<std::string> expected;
        const std::vector<std::wstring> inputs = InputNames();
        for (const std::wstring& input : inputs) {
            const std::wstring output = OutputName(input, s.format);
            expectedNames.push_back(output);
            expected.push_back(SingleRun(folder, s.options, input, output));
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        for (const wchar_t* jobs : {L"1", L"4"}) {
            SCOPED_TRACE(Narrow(jobs) + " workers");
            const std::wstring dir = std::wstring(L"out") + jobs;
            // An output that exists is replaced.
            CreateDirectoryW(folder.Path(dir).c_str(), nullptr);
            WriteBytes(folder.Path(dir + L"\\" + OutputName(inputs[0], s.format)), "older");
            std::vector<std::wstring> args = Concat({L"apply", L"--quiet", L"-j", jobs}, s.options);
            if (!s.format.empty())
                args = Concat(args, {L"--format", s.format});
            args = Concat(Concat(args, {L"--output-dir", dir}), inputs);
            const FxhostRun run = folder.Run(args);
            EXPECT_EQ(0u, run.exitCode) << run.err;
            EXPECT_EQ("", run.err);
            EXPECT_EQ(expectedNames, Entries(folder, dir));
            for (size_t i = 0; i < inputs.size(); ++i) {
                const std::wstring output = OutputName(inputs[i], s.format);
                EXPECT_FALSE(expected[i].empty());
                EXPECT_TRUE(expected[i] == ReadBytes(folder.Path(dir + L"\\" + output)))
                    << Narrow(output) << " differs from the single-file run";
            }
        }
    }
}

// The output folder is made when missing, in either spelling of the
// option, and the summary says how many files were written.
TEST(FxhostBatch, CreatesTheOutputFolderAndSumsUp)
{
    const std::vector<std::wstring> spellings[] = {
        {L"-o", L"made"}, {L"--output-dir", L"made"}, {L"--output-dir=made"}};
    for (const std::vector<std::wstring>& spelling : spellings) {
        SCOPED_TRACE(Narrow(spelling[0]));
        ScratchFolder folder;
        WriteInputs(folder);
        const FxhostRun run = folder.Run(Concat(Concat({L"apply"}, spelling), InputNames()));
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ("fxhost: 6 of 6 files written\n", run.err);
        std::vector<std::wstring> names = InputNames();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, Entries(folder, L"made"));
    }
}

// The tests' stderr is a file: the batch's files line shows only with
// --progress, --quiet silences it and the summary, and the workers draw no
// bars of their own.
TEST(FxhostBatch, ShowsItsFilesLineWithProgressUnlessQuiet)
{
    const struct {
        const char* name;
        std::vector<std::wstring> options;
        bool line;           // a "6/6 files" line
        const char* summary; // the end of stderr
    } table[] = {
        {"no option", {}, false, "fxhost: 6 of 6 files written\n"},
        {"progress", {L"--progress"}, true, "fxhost: 6 of 6 files written\n"},
        {"quiet", {L"--quiet"}, false, ""},
        {"progress and quiet", {L"--progress", L"--quiet"}, false, ""},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        WriteInputs(folder);
        const FxhostRun run = folder.Run(
            Concat(Concat({L"apply", L"-j", L"2", L"-o", L"out"}, c.options), InputNames()));
        EXPECT_EQ(0u, run.exitCode) << run.err;
        if (!c.line) {
            EXPECT_EQ(c.summary, run.err);
            continue;
        }
        // The line is drawn over itself and cleared before the summary.
        const std::string summary = c.summary;
        EXPECT_EQ('\r', run.err.empty() ? 0 : run.err[0]) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("6/6 files, ")) << run.err;
        EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "one line break, the summary's";
        EXPECT_EQ(std::string::npos, run.err.find("rows")) << "a worker drew a bar: " << run.err;
        EXPECT_TRUE(run.err.size() > summary.size() &&
                    run.err.compare(run.err.size() - summary.size(), summary.size(), summary) == 0)
            << run.err;
    }
}

struct Refusal {
    std::vector<std::wstring> args; // after "apply --quiet"
    const char* message;
};

// The scratch folder holds the inputs, "tall.pam", "file.txt" and the folders "out"
// (empty) and "sub" (holding "RGB.PPM").
TEST(FxhostBatch, RefusalsAreOneLineAndWriteNothing)
{
    const Refusal table[] = {
        {{L"-o", L"out", L"rgb.ppm", L"sub\\RGB.PPM"}, "would both be written as 'out\\RGB.PPM'"},
        {{L"-o", L"out", L"rgb.ppm", L"sub/RGB.PPM"}, "would both be written as 'out/RGB.PPM'"},
        {{L"-o", L"q\"d", L"rgb.ppm"}, "cannot write into 'q\"d': 'q\"d' is a name Windows"},
        {{L"-o", L"out", L"--format", L"png", L"tall.ppm", L"tall.pam"},
         "would both be written as 'out\\tall.png'"},
        {{L"-o", L"file.txt", L"rgb.ppm"}, "cannot write into 'file.txt': it is a file"},
        {{L"-o", L"out"}, "needs at least one INPUT"},
        {{L"-o", L"out", L"rgb.ppm", L"out"}, "cannot open 'out': it is a folder"},
        {{L"-o", L"out", L"sub", L"rgb.ppm"}, "cannot open 'sub': it is a folder"},
        {{L"-o", L"sub", L"sub\\RGB.PPM"}, "cannot write 'sub\\RGB.PPM': it is one of the inputs"},
        {{L"-o", L"nodir\\new", L"rgb.ppm"}, "there is no folder 'nodir'"},
        {{L"-o", L"new", L"file.txt"}, "cannot tell the output format of 'new\\file.txt'"},
        {{L"-o", L"new", L"--format", L"bmp", L"rgb.ppm"}, "--format takes png, jpg"},
        {{L"-o", L"new", L"-j", L"0", L"rgb.ppm"}, "--jobs takes a number of workers from 1"},
        {{L"-j", L"2", L"rgb.ppm", L"x.ppm"}, "--jobs needs --output-dir"},
        {{L"--format", L"png", L"rgb.ppm", L"x.ppm"}, "--format needs --output-dir"},
        {{L"-o", L"new", L"--module", L"missing.dll", L"rgb.ppm"},
         "cannot load the module 'missing.dll'"},
        {{L"-o", L"new", L"--mask", L"missing.pgm", L"rgb.ppm"},
         "--mask: cannot open 'missing.pgm': there is no such file"},
    };
    ScratchFolder folder;
    WriteInputs(folder);
    WriteBytes(folder.Path(L"file.txt"), "not a folder");
    WriteNetpbm(folder.Path(L"tall.pam"), PatternPicture(5, 5, 3), true);
    CreateDirectoryW(folder.Path(L"out").c_str(), nullptr);
    CreateDirectoryW(folder.Path(L"sub").c_str(), nullptr);
    WriteNetpbm(folder.Path(L"sub\\RGB.PPM"), PatternPicture(5, 5, 3), false);
    const std::vector<std::wstring> before = folder.Files();
    for (const Refusal& r : table) {
        SCOPED_TRACE(r.message);
        const FxhostRun run = folder.Run(Concat({L"apply", L"--quiet"}, r.args));
        EXPECT_EQ(2u, run.exitCode);
        EXPECT_EQ(0u, run.err.find("fxhost: ")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(r.message)) << run.err;
        EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "not one line: " << run.err;
        EXPECT_EQ(before, folder.Files());
        EXPECT_EQ(std::vector<std::wstring>(), Entries(folder, L"out"));
        EXPECT_EQ(std::vector<std::wstring>({L"RGB.PPM"}), Entries(folder, L"sub"));
        EXPECT_FALSE(FolderExists(folder.Path(L"new")));
    }
}

// A file that fails is named with its reason; the others are written as
// single-file runs write them, and the exit code says that one failed.
TEST(FxhostBatch, ABadFileFailsAloneAndTheRestAreWritten)
{
    ScratchFolder folder;
    WriteInputs(folder);
    WriteBytes(folder.Path(L"garbage.ppm"), "this is not an image");
    WriteNetpbm(folder.Path(L"small.ppm"), PatternPicture(6, 6, 3), false);
    CreateDirectoryW(folder.Path(L"single").c_str(), nullptr);
    const std::vector<std::wstring> options = {L"--params", L"45 1 5 0", L"--rect", L"0,0,11,11"};
    const std::vector<std::wstring> inputs = {L"rgb.ppm",     L"garbage.ppm", L"grey.pgm",
                                              L"missing.ppm", L"small.ppm",   L"wide.png"};
    const std::vector<std::wstring> good = {L"grey.pgm", L"rgb.ppm", L"wide.png"};
    for (const wchar_t* jobs : {L"1", L"3"}) {
        SCOPED_TRACE(Narrow(jobs) + " workers");
        const std::wstring dir = std::wstring(L"out") + jobs;
        const FxhostRun run = folder.Run(
            Concat(Concat(Concat({L"apply", L"-j", jobs}, options), {L"-o", dir}), inputs));
        EXPECT_EQ(1u, run.exitCode) << run.err;
        for (const char* name : {"'garbage.ppm'", "'missing.ppm'", "'small.ppm'"})
            EXPECT_NE(std::string::npos, run.err.find(std::string("fxhost: failed on ") + name))
                << run.err;
        EXPECT_NE(std::string::npos, run.err.find("--rect")) << run.err;
        const std::string last = "fxhost: 3 of 6 files written, 3 failed\n";
        ASSERT_GE(run.err.size(), last.size());
        EXPECT_EQ(last, run.err.substr(run.err.size() - last.size()));
        EXPECT_EQ(4, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
        EXPECT_EQ(good, Entries(folder, dir));
        for (const std::wstring& name : good)
            EXPECT_TRUE(SingleRun(folder, options, name, name) ==
                        ReadBytes(folder.Path(dir + L"\\" + name)))
                << Narrow(name);
    }
}

// With --mask, each worker fades every file as a single run does; an input
// of another size than the mask fails alone with the line that names both.
TEST(FxhostBatch, MaskAndOpacityGiveTheSingleRunsBytes)
{
    const Input inputs[] = {{L"rgb.ppm", 24, 18, 3},
                            {L"grey.pgm", 24, 18, 1},
                            {L"rgba.png", 24, 18, 4},
                            {L"small.ppm", 10, 18, 3}};
    ScratchFolder folder;
    for (const Input& input : inputs) {
        const Picture picture = PatternPicture(input.width, input.height, input.channels);
        if (EndsWith(input.name, L".png"))
            WritePng(folder.Path(input.name), picture);
        else
            WriteNetpbm(folder.Path(input.name), picture, false);
    }
    Picture mask = PatternPicture(24, 18, 1);
    for (uint8_t& byte : mask.pixels)
        byte = (uint8_t)(byte * 5);
    WriteNetpbm(folder.Path(L"mask.pgm"), mask, false);
    CreateDirectoryW(folder.Path(L"single").c_str(), nullptr);
    const std::vector<std::wstring> options = {L"--params", L"60 1 4 1", L"--opacity",
                                               L"65",       L"--mask",   L"mask.pgm"};
    const std::vector<std::wstring> good = {L"grey.pgm", L"rgb.ppm", L"rgba.png"};
    std::vector<std::string> expected;
    for (const std::wstring& name : good)
        expected.push_back(SingleRun(folder, options, name, name));
    for (const wchar_t* jobs : {L"1", L"3"}) {
        SCOPED_TRACE(Narrow(jobs) + " workers");
        const std::wstring dir = std::wstring(L"out") + jobs;
        const FxhostRun run =
            folder.Run(Concat(Concat({L"apply", L"-j", jobs}, options),
                              {L"-o", dir, L"rgb.ppm", L"grey.pgm", L"small.ppm", L"rgba.png"}));
        EXPECT_EQ(1u, run.exitCode) << run.err;
        EXPECT_NE(std::string::npos,
                  run.err.find("--mask 'mask.pgm' is 24 x 18; it must be the size of "))
            << run.err;
        EXPECT_EQ(good, Entries(folder, dir));
        for (size_t i = 0; i < good.size(); ++i)
            EXPECT_TRUE(expected[i] == ReadBytes(folder.Path(dir + L"\\" + good[i])))
                << Narrow(good[i]) << " differs from the single-file run";
    }
}

// Ctrl-C during a batch: exit 3, no partial file, and every output that is
// there is complete (the single-file run's bytes).
struct Stop {
    const char* name;
    const wchar_t* stage; // FXHOST_TEST_CTRL_C, in the parent ("batch") or in the workers
    const wchar_t* jobs;
    int writtenAtLeast, writtenAtMost;
};

TEST(FxhostBatch, CtrlCKeepsOnlyFinishedOutputs)
{
    const Stop table[] = {
        {"the parent after the first file, one worker", L"batch", L"1", 1, 1},
        {"the parent after the first file, three workers", L"batch", L"3", 1, 6},
        {"the workers while reading", L"read", L"2", 0, 0},
        {"the workers while writing", L"write", L"3", 0, 0},
        {"the workers before the move", L"move", L"1", 0, 0},
    };
    ScratchFolder folder;
    WriteInputs(folder);
    CreateDirectoryW(folder.Path(L"single").c_str(), nullptr);
    std::vector<std::string> single;
    for (const Input& input : kInputs)
        single.push_back(SingleRun(folder, {}, input.name, input.name));
    for (const Stop& s : table) {
        SCOPED_TRACE(s.name);
        RemoveDirectoryW(folder.Path(L"out").c_str());
        const FxhostRun run =
            folder.Run(Concat({L"apply", L"-j", s.jobs, L"-o", L"out"}, InputNames()),
                       {std::wstring(L"FXHOST_TEST_CTRL_C=") + s.stage});
        EXPECT_EQ(3u, run.exitCode) << run.err;
        const std::vector<std::wstring> written = Entries(folder, L"out");
        const std::string last =
            "fxhost: cancelled; " + std::to_string(written.size()) + " of 6 files written\n";
        ASSERT_GE(run.err.size(), last.size()) << run.err;
        EXPECT_EQ(last, run.err.substr(run.err.size() - last.size()));
        EXPECT_LE(s.writtenAtLeast, (int)written.size());
        EXPECT_GE(s.writtenAtMost, (int)written.size());
        if (s.writtenAtMost == 1 && written.size() == 1) {
            EXPECT_EQ(kInputs[0].name, written[0]);
        }
        for (const std::wstring& name : written) {
            EXPECT_NE(L'.', name[0]) << "a partial file is left: " << Narrow(name);
            for (size_t i = 0; i < std::size(kInputs); ++i) {
                if (name == kInputs[i].name) {
                    EXPECT_TRUE(single[i] == ReadBytes(folder.Path(L"out\\" + name)))
                        << Narrow(name);
                }
            }
            DeleteFileW(folder.Path(L"out\\" + name).c_str());
        }
    }
}

// The parent's Ctrl-C reaches a worker that does not share its console (the
// test hook presses it on a console of the parent's own): the worker stops
// in the middle of a long render that would otherwise finish and be written.
TEST(FxhostBatch, TheParentsStopReachesAWorkerMidRender)
{
    ScratchFolder folder;
    WriteInputs(folder);
    WriteNetpbm(folder.Path(L"big.ppm"), PatternPicture(2500, 2500, 3), false);
    const FxhostRun run = folder.Run(
        {L"apply", L"--high-quality", L"-j", L"2", L"-o", L"out", L"rgb.ppm", L"big.ppm"},
        {L"FXHOST_TEST_CTRL_C=batch"});
    EXPECT_EQ(3u, run.exitCode) << run.err;
    EXPECT_EQ("fxhost: cancelled; 1 of 2 files written\n", run.err);
    EXPECT_EQ(std::vector<std::wstring>({L"rgb.ppm"}), Entries(folder, L"out"));
}

} // namespace
