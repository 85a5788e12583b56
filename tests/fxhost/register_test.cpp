// fxhost register and unregister as a user runs them: the module named by
// a Windows path, a Unix path, a path relative to the current folder or not
// at all (the one beside fxhost.exe); list in between; a second module's
// entries left alone. The registry is put back as it was found, under the
// registration tests' mutex.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "registry_scope.h"

namespace
{

// A second module's registration: a menu entry in the same category and a
// numbered key of its own, which nothing here may touch.
const wchar_t kStandInEntry[] = L"Distortion>Stand-in Shift";
const char kStandInKey[] = FX_REGISTRY_EFFECT_ROOT "\\7";

// Wine's conversion of a drive path to the Unix path it stands for;
// allocated on the process heap. Only Wine has it.
typedef char*(CDECL* DosToUnixFn)(const wchar_t* dosPath);

std::string UnixPathOf(const std::wstring& path)
{
    const auto dosToUnix = (DosToUnixFn)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                                              "wine_get_unix_file_name");
    if (!dosToUnix)
        return std::string();
    char* unixPath = dosToUnix(path.c_str());
    if (!unixPath)
        return std::string();
    const std::string result(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = (wchar_t)std::towlower(c);
    return text;
}

bool KeyExists(const char* keyName)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void SetText(HKEY key, const wchar_t* name, const std::wstring& text)
{
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text.c_str(),
                   (DWORD)((text.size() + 1) * sizeof(wchar_t)));
}

// The effect's keys emptied and put back (RegistryScope), the stand-in's
// numbered key too, and the stand-in registered.
class Registration : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_standInExisted = ReadKeyValues(kStandInKey, &m_standInValues);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kStandInKey);
        m_standIn = BuiltFile(L"fake_effect.dll");
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, kCategoryKey, &key));
        SetText(key, kStandInEntry, m_standIn);
        RegCloseKey(key);
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, kStandInKey, &key));
        SetText(key, L"Catagory", L"Distortion");
        SetText(key, L"Name", L"Stand-in Shift");
        SetText(key, L"Path", m_standIn);
        RegCloseKey(key);
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kStandInKey);
        HKEY key;
        if (m_standInExisted && RegCreateKeyA(HKEY_LOCAL_MACHINE, kStandInKey, &key) == 0) {
            for (const RegistryValue& v : m_standInValues)
                RegSetValueExW(key, v.name.c_str(), 0, v.type, v.data.data(), (DWORD)v.data.size());
            RegCloseKey(key);
        }
    }

    // The stand-in's entries, exactly as SetUp made them.
    void ExpectStandInUntouched()
    {
        std::vector<RegistryValue> values;
        ASSERT_TRUE(ReadKeyValues(kCategoryKey, &values));
        ASSERT_EQ(1u, values.size());
        EXPECT_EQ(kStandInEntry, values[0].name);
        EXPECT_EQ(m_standIn, std::wstring((const wchar_t*)values[0].data.data()));
        ASSERT_TRUE(ReadKeyValues(kStandInKey, &values));
        EXPECT_EQ(3u, values.size());
    }

    RegistryScope m_scope;
    std::wstring m_standIn;
    bool m_standInExisted = false;
    std::vector<RegistryValue> m_standInValues;
};

std::string RippleBlock(const std::string& path)
{
    return "Distortion>Circular Ripple\n"
           "    name      Circular Ripple\n"
           "    category  Distortion\n"
           "    module    " +
           path +
           "\n"
           "    effect    3\n";
}

// One way to name the module: how register and unregister are given it,
// and the full path the registry then holds.
struct Naming {
    const char* what;
    std::wstring registerAs;   // empty: no MODULE argument
    std::wstring unregisterAs; // empty: no MODULE argument
    std::wstring file;
};

TEST_F(Registration, RegisterListUnregisterListWithEveryWayOfNamingTheModule)
{
    ScratchFolder folder;
    // A copy beside its frame library in the current folder, for the relative path.
    ASSERT_TRUE(CopyFileW(BuiltFile(L"CircularRipple.dll").c_str(),
                          folder.Path(L"CircularRipple.dll").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileW(BuiltFile(L"ORBFRM40.dll").c_str(), folder.Path(L"ORBFRM40.dll").c_str(), FALSE));
    const std::wstring built = BuiltFile(L"CircularRipple.dll");
    std::vector<Naming> namings = {
        {"the default module", L"", L"", built},
        {"a Windows path", built, built, built},
        {"a Windows path, unregistered in other case and slashes", built,
         Lower(std::wstring(built).replace(built.find_last_of(L'\\'), 1, L"/")), built},
        {"a path relative to the current folder", L"CircularRipple.dll", L".\\CircularRipple.dll",
         folder.Path(L"CircularRipple.dll")},
    };
    const std::string unixPath = UnixPathOf(built);
    if (!unixPath.empty())
        namings.push_back({"a Unix path", Widen(unixPath), Widen(unixPath), built});
    for (const Naming& n : namings) {
        SCOPED_TRACE(n.what);
        const std::string file = Narrow(n.file);
        auto command = [&n](const wchar_t* name, const std::wstring& module) {
            std::vector<std::wstring> args = {name};
            if (!module.empty())
                args.push_back(module);
            return args;
        };

        FxhostRun run = folder.Run(command(L"register", n.registerAs));
        ASSERT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ("registered Distortion>Circular Ripple (effect 3) for " + file + "\n", run.out);
        EXPECT_EQ("", run.err);
        run = folder.Run({L"list"});
        EXPECT_NE(std::string::npos, run.out.find(RippleBlock(file))) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("Distortion>Stand-in Shift\n")) << run.out;

        run = folder.Run(command(L"unregister", n.unregisterAs));
        ASSERT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ("removed Distortion>Circular Ripple (effect 3) of " + file + "\n", run.out);
        EXPECT_EQ("", run.err);
        run = folder.Run({L"list"});
        EXPECT_EQ(std::string::npos, run.out.find("Circular Ripple")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("Distortion>Stand-in Shift\n")) << run.out;
        EXPECT_FALSE(KeyExists(kEffectKey));
        ExpectStandInUntouched();

        run = folder.Run(command(L"unregister", n.unregisterAs));
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ(0u, run.out.find("nothing registered names ")) << run.out;
        ExpectStandInUntouched();
    }
}

// A module registered from one place is not the same module as its copy
// elsewhere: unregistering the copy leaves the registration alone.
TEST_F(Registration, UnregisterTakesOnlyEntriesOfTheSameFile)
{
    ScratchFolder folder;
    ASSERT_TRUE(CopyFileW(BuiltFile(L"CircularRipple.dll").c_str(),
                          folder.Path(L"CircularRipple.dll").c_str(), FALSE));
    FxhostRun run = folder.Run({L"register"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    run = folder.Run({L"unregister", L"CircularRipple.dll"});
    EXPECT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("nothing registered names " + Narrow(folder.Path(L"CircularRipple.dll")) +
                  "; nothing removed\n",
              run.out);
    run = folder.Run({L"list"});
    EXPECT_NE(std::string::npos,
              run.out.find(RippleBlock(Narrow(BuiltFile(L"CircularRipple.dll")))))
        << run.out;
}

// Registering a module over another file's registration says which path it
// replaces; registering the same file again replaces nothing. A module whose
// frame library is not beside it is registered with a warning: a host that
// loads it from there cannot.
TEST_F(Registration, RegisterNamesThePathItReplacesAndWarnsOfAMissingDll)
{
    ScratchFolder folder;
    ASSERT_TRUE(CopyFileW(BuiltFile(L"CircularRipple.dll").c_str(),
                          folder.Path(L"CircularRipple.dll").c_str(), FALSE));
    const std::string built = Narrow(BuiltFile(L"CircularRipple.dll"));
    const std::string copy = Narrow(folder.Path(L"CircularRipple.dll"));
    const std::string entry = "registered Distortion>Circular Ripple (effect 3) for ";
    const std::string warning = "fxhost: warning: 'CircularRipple.dll' does not load from its "
                                "folder: ORBFRM40.dll is neither beside it nor in the system "
                                "folder, so hosts cannot load it there\n";
    const struct {
        const char* what;
        std::vector<std::wstring> args;
        std::string out, err;
    } steps[] = {
        {"the built module", {L"register"}, entry + built + "\n", ""},
        {"the same again", {L"register"}, entry + built + "\n", ""},
        {"a copy without its frame library",
         {L"register", L"CircularRipple.dll"},
         entry + copy + ", in place of " + built + "\n",
         warning},
        {"the built module over the copy",
         {L"register"},
         entry + built + ", in place of " + copy + "\n",
         ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const FxhostRun run = folder.Run(step.args);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ(step.out, run.out);
        EXPECT_EQ(step.err, run.err);
    }
    EXPECT_EQ(0u, folder.Run({L"unregister"}).exitCode);
    ExpectStandInUntouched();
}

TEST_F(Registration, RefusalsNameTheModuleAsGiven)
{
    ScratchFolder folder;
    CreateDirectoryW(folder.Path(L"plugins").c_str(), nullptr);
    const struct {
        std::vector<std::wstring> args;
        std::string line;
    } cases[] = {
        {{L"register", L"missing.dll"}, "cannot register 'missing.dll': there is no such file"},
        {{L"register", L"plugins"}, "cannot register 'plugins': it is a folder, not a module"},
        {{L"register", BuiltFile(L"fake_effect.dll")},
         "cannot register '" + Narrow(BuiltFile(L"fake_effect.dll")) +
             "': it has no DllRegisterServer, so it cannot register itself"},
        {{L"register", L"a.dll", L"b.dll"}, "register takes at most one MODULE"},
        {{L"unregister", L"--all"}, "unknown option '--all'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const FxhostRun run = folder.Run(c.args);
        EXPECT_EQ(2u, run.exitCode);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(0u, run.err.find("fxhost: " + c.line)) << run.err;
        EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << run.err;
        ExpectStandInUntouched();
    }
}

// With nothing registered, list says how to register.
TEST(RegistrationFresh, ListHintsAtRegisterWhenNothingIsRegistered)
{
    RegistryScope scope;
    ScratchFolder folder;
    FxhostRun run = folder.Run({L"list"});
    if (run.out.find("no effects are registered") == std::string::npos)
        GTEST_SKIP() << "other effects are registered in this prefix:\n" << run.out;
    EXPECT_EQ("no effects are registered; \"fxhost register [MODULE]\" registers a module\n"
              "(by default CircularRipple.dll beside fxhost.exe)\n",
              run.out);
    run = folder.Run({L"register"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    run = folder.Run({L"list"});
    EXPECT_NE(std::string::npos, run.out.find("\"effect N\", its\nnumbered key ")) << run.out;
    run = folder.Run({L"unregister"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    run = folder.Run({L"list"});
    EXPECT_EQ(0u, run.out.find("no effects are registered; ")) << run.out;
    EXPECT_EQ(0u, SubkeyCount(FX_REGISTRY_MENU_ROOT));
}

} // namespace
