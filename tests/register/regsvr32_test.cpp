// Registration of the built module by the platform's own regsvr32, read back
// from the registry, at the module's place and after the module has moved.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "expect_registration.h"
#include "module_library.h"
#include "registry_scope.h"

namespace
{

const char kFrameLibraryName[] = "ORBFRM40.dll";

std::string Directory(const std::string& path)
{
    return path.substr(0, path.find_last_of('\\') + 1);
}

// The module's file name as the platform reports it for a module loaded from there.
std::string LoadedFileName(const std::string& path)
{
    const ModuleLibrary module(path);
    if (!module.Loaded())
        return "(cannot load " + path + ")";
    char name[MAX_PATH];
    GetModuleFileNameA(module.handle(), name, MAX_PATH);
    return name;
}

// Runs "regsvr32 /s" on the module in its own directory; its exit code.
DWORD RunRegsvr32(const std::string& path)
{
    std::string command = "regsvr32.exe /s \"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        Directory(path).c_str(), &startup, &process))
        return (DWORD)-1;
    DWORD code = (DWORD)-2;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// A fresh directory holding a copy of the module and of the frame library it loads.
class MovedModule
{
  public:
    MovedModule()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        directory_ = std::string(temp) + "CircularRipple-moved-" +
                     std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(directory_.c_str(), nullptr);
        for (const char* name : {kModuleFile, kFrameLibraryName})
            ok_ = CopyFileA(BesideProgram(name).c_str(), (directory_ + name).c_str(), FALSE) && ok_;
    }
    ~MovedModule()
    {
        for (const char* name : {kModuleFile, kFrameLibraryName})
            DeleteFileA((directory_ + name).c_str());
        RemoveDirectoryA(directory_.c_str());
    }
    bool ok() const { return ok_; }
    std::string path() const { return directory_ + kModuleFile; }

  private:
    std::string directory_;
    bool ok_ = true;
};

TEST(Regsvr32, WritesExactlyTheFourValues)
{
    RegistryScope scope;
    const std::string module = BesideProgram(kModuleFile);
    ASSERT_EQ(RunRegsvr32(module), 0u);
    ExpectRegistration("Distortion>Circular Ripple", "Circular Ripple", LoadedFileName(module));
}

TEST(Regsvr32, RegisteringAgainAfterAMoveUpdatesBothPaths)
{
    RegistryScope scope;
    const std::string original = BesideProgram(kModuleFile);
    ASSERT_EQ(RunRegsvr32(original), 0u);
    ExpectRegistration("Distortion>Circular Ripple", "Circular Ripple", LoadedFileName(original));

    MovedModule moved;
    ASSERT_TRUE(moved.ok());
    const std::string movedName = LoadedFileName(moved.path());
    ASSERT_NE(movedName, LoadedFileName(original));
    ASSERT_EQ(RunRegsvr32(moved.path()), 0u);
    ExpectRegistration("Distortion>Circular Ripple", "Circular Ripple", movedName);
}

} // namespace
