// fxhost apply's refusals of paths it cannot use and its warnings about
// parameters, end to end. A refusal is one stderr line that names the path
// as the user gave it, says why in words (no error number) and comes before
// anything is read, rendered or written. A warning is one stderr line that
// says what the module makes of the parameter; the render goes ahead, and
// what the warning says is what the module does.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "fxhost_run.h"
#include "test_images.h"

namespace
{

const int kWidth = 40, kHeight = 30;

// The names in a folder (ending in '\'), sorted; "." and "..", and the
// runs' captured output ("~..."), left out.
std::vector<std::wstring> Entries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L".." && name[0] != L'~')
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

bool TakesNewFiles(const std::wstring& folder)
{
    HANDLE probe = CreateFileW((folder + L"\\fxhost-test-probe").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(probe);
    return true;
}

// The folders and files the refusals name, beside a good input:
//   indir\ and dir.png\   folders
//   garbage.png           no image: reading it fails at once
//   huge.pam              a header of 100000 x 100000 pixels: reading it
//                         fails on the size
//   locked.png            a read-only file
class Refusals : public testing::Test
{
  protected:
    void SetUp() override
    {
        WriteNetpbm(m_folder.Path(L"rgb.ppm"), PatternPicture(kWidth, kHeight, 3), false);
        WriteBytes(m_folder.Path(L"garbage.png"), "this is not an image");
        WriteBytes(m_folder.Path(L"huge.pam"), "P7\nWIDTH 100000\nHEIGHT 100000\nDEPTH 4\n"
                                               "MAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
        WriteBytes(m_folder.Path(L"locked.png"), "an older file that must survive");
        SetFileAttributesW(m_folder.Path(L"locked.png").c_str(), FILE_ATTRIBUTE_READONLY);
        CreateDirectoryW(m_folder.Path(L"indir").c_str(), nullptr);
        CreateDirectoryW(m_folder.Path(L"dir.png").c_str(), nullptr);
    }

    // A folder that refuses new files, as the user names it: the scratch
    // folder's "ro" made read-only; where the tests run as root, which
    // writes into read-only folders all the same, a folder of the kernel's
    // that refuses every user. Empty when there is none.
    std::wstring ReadOnlyFolder()
    {
        CreateDirectoryW(m_folder.Path(L"ro").c_str(), nullptr);
        SetFileAttributesW(m_folder.Path(L"ro").c_str(), FILE_ATTRIBUTE_READONLY);
        if (!TakesNewFiles(m_folder.Path(L"ro")))
            return L"ro";
        const std::wstring kernel = L"Z:\\sys\\kernel";
        if (GetFileAttributesW(kernel.c_str()) != INVALID_FILE_ATTRIBUTES && !TakesNewFiles(kernel))
            return kernel;
        return std::wstring();
    }

    ScratchFolder m_folder;
};

struct Refusal {
    std::string what;
    std::vector<std::wstring> args; // after "apply --quiet"
    std::string line;               // the whole line, without "fxhost: " and the line feed
};

// A stand-in module without FXApplyEffect: loading it before the output's
// checks would give "does not export FXApplyEffect" instead.
std::vector<std::wstring> Partial()
{
    return {L"--module", BuiltFile(L"fake_effect_no_apply.dll")};
}

std::vector<Refusal> RefusalCases(const std::wstring& readOnly)
{
    std::vector<Refusal> cases = {
        {"a folder as input",
         {L"indir", L"out.png"},
         "cannot open 'indir': it is a folder, not an image file"},
        {"a folder with an image's name as input",
         {L"dir.png", L"out.png"},
         "cannot open 'dir.png': it is a folder, not an image file"},
        {"a missing input",
         {L"missing.png", L"out.png"},
         "cannot open 'missing.png': there is no such file"},
        {"a folder as output", {L"rgb.ppm", L"dir.png"}, "cannot write 'dir.png': it is a folder"},
        {"a folder as output, before its extension",
         {L"rgb.ppm", L"indir"},
         "cannot write 'indir': it is a folder"},
        {"a missing output folder, nothing loaded or read first",
         {L"huge.pam", L"nodir/out.png"},
         "cannot write 'nodir/out.png': there is no folder 'nodir'"},
        {"a missing output folder in the user's own slashes",
         {L"garbage.png", L"nodir\\deeper\\out.png"},
         "cannot write 'nodir\\deeper\\out.png': there is no folder 'nodir\\deeper'"},
        {"a file where the output folder should be",
         {L"rgb.ppm", L"garbage.png/out.png"},
         "cannot write 'garbage.png/out.png': 'garbage.png' is a file, not a folder"},
        {"a read-only output file",
         {L"rgb.ppm", L"locked.png"},
         "cannot write 'locked.png': it is read-only"},
    };
    const std::vector<std::wstring> partial = Partial();
    for (Refusal& c : cases)
        if (c.what.find("nothing loaded") != std::string::npos)
            c.args.insert(c.args.begin(), partial.begin(), partial.end());
    if (!readOnly.empty()) {
        std::vector<std::wstring> args = Partial();
        args.insert(args.end(), {L"huge.pam", readOnly + L"/out.png"});
        cases.push_back({"a read-only output folder, nothing loaded or read first", args,
                         "cannot write '" + Narrow(readOnly) +
                             "/out.png': no permission to write in the folder '" +
                             Narrow(readOnly) + "'"});
    }
    return cases;
}

TEST_F(Refusals, EachIsOneLineNamingTheUsersPathInWordsAndWritesNothing)
{
    const std::wstring readOnly = ReadOnlyFolder();
    if (readOnly.empty())
        std::printf("no folder refuses new files here: the read-only folder case is left out\n");
    const std::vector<std::wstring> before = Entries(m_folder.Path(L""));
    for (const Refusal& c : RefusalCases(readOnly)) {
        SCOPED_TRACE(c.what);
        std::vector<std::wstring> args = {L"apply", L"--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const FxhostRun run = m_folder.Run(args);
        EXPECT_EQ(2u, run.exitCode);
        EXPECT_EQ("", run.out);
        EXPECT_EQ("fxhost: " + c.line + "\n", run.err);
        EXPECT_EQ(std::string::npos, run.err.find_first_of("0123456789"))
            << "an error number: " << run.err;
        EXPECT_EQ(before, Entries(m_folder.Path(L"")));
        for (const wchar_t* folder : {L"indir\\", L"dir.png\\", L"ro\\"})
            EXPECT_TRUE(Entries(m_folder.Path(folder)).empty()) << Narrow(folder);
    }
    EXPECT_EQ("an older file that must survive", ReadBytes(m_folder.Path(L"locked.png")));
}

// A mask that is missing, a folder, no picture or of another size than
// the input is refused in one line that names it as given, before the
// render, and nothing is written; a missing one before the module is loaded.
TEST_F(Refusals, MasksThatCannotBeUsed)
{
    WriteNetpbm(m_folder.Path(L"small.pgm"), PatternPicture(kWidth - 1, kHeight, 1), false);
    WriteNetpbm(m_folder.Path(L"tall.ppm"), PatternPicture(kWidth, kHeight + 1, 3), false);
    struct Case {
        std::vector<std::wstring> args; // after "apply --quiet"
        std::string start;              // the line's start after "fxhost: "
        std::string end;                // and its end, without the line feed
    };
    const std::vector<std::wstring> fake = {L"--module", BuiltFile(L"fake_effect.dll")};
    const std::vector<std::wstring> partial = Partial();
    auto with = [](std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {with(partial, {L"--mask", L"nomask.png", L"rgb.ppm", L"out.png"}),
         "--mask: cannot open 'nomask.png': there is no such file", ""},
        {with(partial, {L"--mask", L"indir", L"rgb.ppm", L"out.png"}),
         "--mask: cannot open 'indir': it is a folder, not an image file", ""},
        {with(fake, {L"--mask", L"garbage.png", L"rgb.ppm", L"out.png"}),
         "--mask: 'garbage.png' is not an image fxhost can read", ""},
        {with(fake, {L"--mask", L"huge.pam", L"rgb.ppm", L"out.png"}), "--mask: ", "huge.pam"},
        {with(fake, {L"--mask", L"small.pgm", L"--opacity", L"50", L"rgb.ppm", L"out.png"}),
         "--mask 'small.pgm' is 39 x 30; it must be the size of 'rgb.ppm', 40 x 30", ""},
        {with(fake, {L"--mask=tall.ppm", L"rgb.ppm", L"out.png"}),
         "--mask 'tall.ppm' is 40 x 31; it must be the size of 'rgb.ppm', 40 x 30", ""},
    };
    const std::vector<std::wstring> before = Entries(m_folder.Path(L""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const FxhostRun run = m_folder.Run(with({L"apply", L"--quiet"}, c.args));
        EXPECT_EQ(2u, run.exitCode);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(0u, run.err.find("fxhost: " + c.start)) << run.err;
        EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "not one line: " << run.err;
        if (!c.end.empty()) {
            EXPECT_NE(std::string::npos, run.err.find(c.end)) << run.err;
        }
        EXPECT_EQ(before, Entries(m_folder.Path(L"")));
    }
}

struct Warning {
    std::vector<std::wstring> options; // between "apply" and the files
    std::string line; // the whole stderr line after "fxhost: warning: "; empty: no line at all
};

const std::vector<Warning>& WarningCases()
{
    static const std::vector<Warning> cases = {
        {{L"--params", L"junk"},
         "--params \"junk\" has no numbers; the module reads it as 0 0 0 0, which leaves the "
         "picture unchanged"},
        {{L"--params=junk"},
         "--params \"junk\" has no numbers; the module reads it as 0 0 0 0, which leaves the "
         "picture unchanged"},
        {{L"--params", L""},
         "--params \"\" has no numbers; the module reads it as 0 0 0 0, which leaves the picture "
         "unchanged"},
        {{L"--params", L"1 2 3 4 5"},
         "--params \"1 2 3 4 5\" has 5 fields; the module reads only the first four, as 1 2 3 4"},
        {{L"--width", L"0"}, "--width 0 makes no rings: the module leaves the picture unchanged"},
        {{L"--width", L"-5"},
         "--width -5 is negative: the module makes rings of width 5, twisted the other way "
         "(clockwise and counter-clockwise swapped)"},
        {{L"--degrees", L"400"},
         "--degrees 400 is outside -360..360: only the remainder of the division by 360 counts, "
         "so the module twists by 40 degrees"},
        {{L"--degrees=-725"},
         "--degrees -725 is outside -360..360: only the remainder of the division by 360 counts, "
         "so the module twists by -5 degrees"},
        {{L"--params", L"45 1 0 0"},
         "--params \"45 1 0 0\" sets ring width 0, which makes no rings: the module leaves the "
         "picture unchanged"},
        {{L"--params", L"-400 1 20 0"},
         "--params \"-400 1 20 0\" sets -400 degrees, which is outside -360..360: only the "
         "remainder of the division by 360 counts, so the module twists by -40 degrees"},
        // Not plain: the module's own reading tells what it makes of it.
        {{L"--params", L"45x 1 -3 0"},
         "--params \"45x 1 -3 0\" sets ring width -3, which is negative: the module makes rings "
         "of width 3, twisted the other way (clockwise and counter-clockwise swapped)"},
        {{L"--params", L"45 1 20 0"}, ""},
        {{L"--degrees", L"360"}, ""},
        {{L"--degrees", L"-360"}, ""},
        {{L"--width", L"1"}, ""},
        {{L"--quiet", L"--params", L"junk"}, ""},
        {{L"--quiet", L"--width", L"0"}, ""},
    };
    return cases;
}

TEST(FxhostWarnings, EachUnusualParameterGetsOneLineAndTheRenderGoesAhead)
{
    ScratchFolder folder;
    WriteNetpbm(folder.Path(L"in.ppm"), PatternPicture(kWidth, kHeight, 3), false);
    int serial = 0;
    for (const Warning& c : WarningCases()) {
        SCOPED_TRACE(c.line.empty() ? Narrow(c.options.back()) : c.line);
        const std::wstring output = L"out" + std::to_wstring(++serial) + L".ppm";
        std::vector<std::wstring> args = {L"apply"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {L"in.ppm", output});
        const FxhostRun run = folder.Run(args);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ(c.line.empty() ? "" : "fxhost: warning: " + c.line + "\n", run.err);
        EXPECT_EQ(kWidth, ReadNetpbm(folder.Path(output)).width);
    }
}

// Renders of the built module that must be equal because of what the
// warnings say: no numbers and width 0 leave the picture as it was, a
// negative width is the positive one twisted the other way, degrees count
// modulo 360, a fifth field is not read, and a text that is not plain reads
// as the warning says.
TEST(FxhostWarnings, WhatTheyTellIsWhatTheModuleDoes)
{
    struct Pair {
        const wchar_t* params;
        const wchar_t* sameAs; // null: the input itself
        const wchar_t* differentFrom;
    };
    const Pair pairs[] = {
        {L"junk", nullptr, L"45 1 20 0"},
        {L"", nullptr, L"45 1 20 0"},
        {L"45 1 0 1", nullptr, L"45 1 20 1"},
        {L"45 1 -20 0", L"45 0 20 0", L"45 1 20 0"},
        {L"30 0 -7 1", L"30 1 7 1", L"30 0 7 1"},
        {L"400 1 20 0", L"40 1 20 0", L"45 1 20 0"},
        {L"-400 1 20 0", L"-40 1 20 0", L"40 1 20 0"},
        {L"90 1 20 1 7", L"90 1 20 1", L"90 1 20 0"},
        {L"45x 1 -3 0", L"45 0 3 0", L"45 1 3 0"},
    };
    ScratchFolder folder;
    const Picture source = PatternPicture(kWidth, kHeight, 3);
    WriteNetpbm(folder.Path(L"in.ppm"), source, false);
    auto render = [&folder](const wchar_t* params, const wchar_t* output) {
        const FxhostRun run =
            folder.Run({L"apply", L"--quiet", L"--params", params, L"in.ppm", output});
        EXPECT_EQ(0u, run.exitCode) << run.err;
        return ReadNetpbm(folder.Path(output));
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(Narrow(p.params));
        const Picture rendered = render(p.params, L"rendered.ppm");
        const Picture same = p.sameAs ? render(p.sameAs, L"same.ppm") : source;
        EXPECT_EQ("", FirstDifference(same, rendered));
        EXPECT_NE("", FirstDifference(render(p.differentFrom, L"different.ppm"), rendered))
            << "the pair shows nothing: " << Narrow(p.differentFrom) << " renders alike";
    }
}

// fxhost COMMAND --help: that command's own help on stdout; the general help
// keeps the whole overview.
TEST(FxhostHelp, EachCommandHasItsOwnHelp)
{
    struct Case {
        std::vector<std::wstring> args;
        const char* begins;
        std::vector<const char*> mentions;
    };
    const Case cases[] = {
        {{L"apply", L"--help"},
         "Usage: fxhost apply [options] INPUT OUTPUT\n",
         {"--params", "--progress", "--quiet", ".fxhost-partial", "Exit status: 0 done",
          "-o DIR INPUT...", "--output-dir DIR", "--jobs N", "--format EXT"}},
        {{L"apply", L"in.png", L"-h"}, "Usage: fxhost apply [options] INPUT OUTPUT\n", {}},
        {{L"query", L"--help"}, "Usage: fxhost query [--module PATH]\n", {"FXQuery"}},
        {{L"list", L"--help"}, "Usage: fxhost list\n", {"effect N", "fxhost register"}},
        {{L"edit", L"--help"},
         "Usage: fxhost edit [--module PATH]",
         {"--screenshot", "--rect", "Alt+P"}},
        {{L"register", L"--help"},
         "Usage: fxhost register [MODULE]\n",
         {"DllRegisterServer", "ORBFRM40.dll", "elevated prompt", "Z:\\x\\y.dll"}},
        {{L"unregister", L"--help"}, "Usage: fxhost unregister [MODULE]\n", {"Effect\\N"}},
        {{L"help", L"register"}, "Usage: fxhost register [MODULE]\n", {}},
        {{L"--help"},
         "Usage: fxhost apply [options] INPUT OUTPUT\n       fxhost query",
         {"fxhost register [MODULE]", "fxhost unregister [MODULE]", "--rect=0,0,9,9",
          "fxhost COMMAND --help"}},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.begins);
        const FxhostRun run = folder.Run(c.args);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ("", run.err);
        EXPECT_EQ(0u, run.out.find(c.begins)) << run.out;
        for (const char* piece : c.mentions)
            EXPECT_NE(std::string::npos, run.out.find(piece)) << piece << " in\n" << run.out;
    }
}

} // namespace
