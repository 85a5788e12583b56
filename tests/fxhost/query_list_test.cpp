// fxhost query and list end to end: the exports and capability answers of
// the built module and of a partial stand-in, the registered effects, and
// apply --effect finding a module through its registration.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "fxhost_run.h"
#include "module_library.h"
#include "registry_scope.h"
#include "test_images.h"

namespace
{

// Runs fxhost through ScratchFolder::Run and compares its exit code, output and written pictures
// with what the modules should give. The query tests need no registration: they name a module by
// path or take the default one. The list and apply tests use the RegisteredEffects fixture, which
// fills the registry before each test body, so that the fxhost process started there finds both
// entries. Query output is mostly compared as a whole, while list output is searched for blocks.
const char kAllExports[] = "exports:\n"
                           "  FXQuery            yes\n"
                           "  FXBeginEffect      yes\n"
                           "  FXApplyEffect      yes\n"
                           "  FXEndEffect        yes\n"
                           "  FXBeginParms       yes\n"
                           "  FXEndParms         yes\n"
                           "  FXGetParms         yes\n"
                           "  DlgProc            yes\n"
                           "  DllRegisterServer  yes\n";

// Without --module, query must report on the built CircularRipple.dll. The full text is compared,
// so a change in order, spacing or wording of the report fails here too.
TEST(FxhostQuery, ShowsTheModulesExportsAndCapabilityAnswers)
{
    ScratchFolder folder;
    const FxhostRun run = folder.Run({L"query"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    const std::string expected = "module " + Narrow(BuiltFile(L"CircularRipple.dll")) + "\n" +
                                 kAllExports +
                                 "FXQuery:\n"
                                 "  code 0: returns 1, answer 1\n"
                                 "  code 1: returns 0, not answered\n"
                                 "  code 2: returns 1, answer 2\n"
                                 "  code 3: returns 0, not answered\n";
    EXPECT_EQ(expected, run.out);
    EXPECT_EQ("", run.err);
}

// Missing exports are reported, not refused, so the exit code stays 0. This module answers code 1
// with 5, where the built one answers codes 0 and 2, which shows that the answers come from the
// module named by --module.
TEST(FxhostQuery, ShowsWhatAPartialModuleLacks)
{
    ScratchFolder folder;
    const std::wstring path = BuiltFile(L"fake_effect_no_apply.dll");
    const FxhostRun run = folder.Run({L"query", L"--module", path});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    const std::string expected = "module " + Narrow(path) +
                                 "\n"
                                 "exports:\n"
                                 "  FXQuery            yes\n"
                                 "  FXBeginEffect      yes\n"
                                 "  FXApplyEffect      missing\n"
                                 "  FXEndEffect        yes\n"
                                 "  FXBeginParms       missing\n"
                                 "  FXEndParms         missing\n"
                                 "  FXGetParms         missing\n"
                                 "  DlgProc            missing\n"
                                 "  DllRegisterServer  missing\n"
                                 "FXQuery:\n"
                                 "  code 0: returns 0, not answered\n"
                                 "  code 1: returns 1, answer 5\n"
                                 "  code 2: returns 0, not answered\n"
                                 "  code 3: returns 0, not answered\n";
    EXPECT_EQ(expected, run.out);

    // A module that cannot be loaded is an error instead of a report: exit code 2, with the path
    // in the message as it was given.
    const FxhostRun missing = folder.Run({L"query", L"--module", L"missing.dll"});
    EXPECT_EQ(2u, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.err.find("cannot load the module 'missing.dll'"));
}

// A relative --module names a file of the current folder, even when the
// program's own folder holds a module of that name.
TEST(FxhostQuery, RelativeModulePathIsTheCurrentFolders)
{
    ScratchFolder folder;
    ASSERT_TRUE(CopyFileW(BuiltFile(L"fake_effect_no_apply.dll").c_str(),
                          folder.Path(L"fake_effect.dll").c_str(), FALSE));
    const FxhostRun run = folder.Run({L"query", L"--module", L"fake_effect.dll"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("  FXApplyEffect      missing\n")) << run.out;
}

// The built module registers itself as a registration tool would make it;
// a second menu entry in the same category leads to the stand-in module.
class RegisteredEffects : public testing::Test
{
  protected:
    // RegistryScope is a member, so it is constructed before SetUp runs and the entries are
    // written into emptied keys. A failed ASSERT here ends SetUp, and gtest then skips the test
    // body.
    void SetUp() override
    {
        const ModuleLibrary module(BuiltFile(L"CircularRipple.dll"));
        ASSERT_TRUE(module.Loaded());
        auto registerServer = module.Export<FXRegisterServerFn>("DllRegisterServer");
        ASSERT_TRUE(registerServer != nullptr);
        registerServer();
        HKEY key;
        // RegCreateKeyA opens the key when it already exists, so the entry just made by
        // DllRegisterServer stays beside the new one.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, kCategoryKey, &key));
        const std::wstring fake = BuiltFile(L"fake_effect.dll");
        // The value's name is the menu entry and its data is the module's path. The size is in
        // bytes and counts the terminating null: a path of 10 characters takes (10 + 1) * 2 = 22
        // bytes.
        RegSetValueExW(key, L"Distortion>Stand-in Shift", 0, REG_SZ, (const BYTE*)fake.c_str(),
                       (DWORD)((fake.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    RegistryScope m_scope; // empties the effect's keys first, puts them back after
};

TEST_F(RegisteredEffects, ListShowsEachEntryWithItsNameCategoryAndModule)
{
    ScratchFolder folder;
    const FxhostRun run = folder.Run({L"list"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    const std::string ripple = "Distortion>Circular Ripple\n"
                               "    name      Circular Ripple\n"
                               "    category  Distortion\n"
                               "    module    " +
                               Narrow(BuiltFile(L"CircularRipple.dll")) +
                               "\n"
                               "    effect    3\n";
    const std::string standIn = "Distortion>Stand-in Shift\n"
                                "    name      Stand-in Shift\n"
                                "    category  Distortion\n"
                                "    module    " +
                                Narrow(BuiltFile(L"fake_effect.dll")) + "\n";
    EXPECT_NE(std::string::npos, run.out.find(ripple)) << run.out;
    EXPECT_NE(std::string::npos, run.out.find(standIn)) << run.out;
}

TEST_F(RegisteredEffects, ApplyFindsTheModuleOfAMenuEntry)
{
    ScratchFolder folder;
    const Picture source = PatternPicture(9, 4, 1);
    WriteNetpbm(folder.Path(L"in.pgm"), source, false);

    // The stand-in's shift shows that its module ran, and not the built one.
    FxhostRun run = folder.Run({L"apply", L"--quiet", L"--effect", L"Distortion>Stand-in Shift",
                                L"--params", L"keep", L"in.pgm", L"kept.pgm"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("", FirstDifference(source, ReadNetpbm(folder.Path(L"kept.pgm"))));
    // The rectangle's edges are inclusive, so 0,0,1,0 covers two pixels of the top row.
    run = folder.Run({L"apply", L"--quiet", L"--effect", L"Distortion>Stand-in Shift", L"--rect",
                      L"0,0,1,0", L"--params", L"1", L"in.pgm", L"shifted.pgm"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    const Picture shifted = ReadNetpbm(folder.Path(L"shifted.pgm"));
    // The width is asserted first, because the pixel lookup below makes sense only in a picture of
    // the expected size.
    ASSERT_EQ(source.width, shifted.width);
    EXPECT_EQ((uint8_t)(source.At(1, 0)[0] + 1), shifted.At(0, 0)[0]);

    // Neither ripple run passes parameters, so both use the same defaults and differ only in how
    // the module is found. Equal files show that the menu entry led to the built module.
    run = folder.Run({L"apply", L"--quiet", L"--effect", L"Distortion>Circular Ripple", L"in.pgm",
                      L"ripple.pgm"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    run = folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(L"CircularRipple.dll"),
                      L"in.pgm", L"direct.pgm"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ(ReadBytes(folder.Path(L"direct.pgm")), ReadBytes(folder.Path(L"ripple.pgm")));
}

} // namespace
