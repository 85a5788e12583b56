// Running fxhost.exe as a separate process from a test, in a scratch folder
// of the test's own, with its output captured.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The folder of the running test program, where the build puts fxhost.exe,
// the module, the stand-in modules and the frame library; ends in '\'.
std::wstring ProgramFolder();
// A file of the program folder.
std::wstring BuiltFile(const wchar_t* name);

// What one run of fxhost left behind.
struct FxhostRun {
    DWORD exitCode = 0;
    std::string out; // everything written to stdout
    std::string err; // everything written to stderr
};

// An empty folder for one test, removed with the files in it afterwards.
class ScratchFolder
{
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The full path of a file in the folder.
    std::wstring Path(const std::wstring& name) const { return m_folder + name; }
    // The names of the files in the folder, sorted (hidden ones included).
    std::vector<std::wstring> Files() const;
    // Runs fxhost.exe with the arguments in this folder and waits for it
    // (at most a minute; a run that takes longer is ended and reported with
    // exit code 0xDEAD). The environment is the test's, with the given
    // "NAME=value" entries added.
    FxhostRun Run(const std::vector<std::wstring>& args,
                  const std::vector<std::wstring>& environment = {});

  private:
    std::wstring m_folder; // ends in '\'
    int m_runs = 0;
};

// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
// UTF-8 form of a wide text, for messages.
std::string Narrow(const std::wstring& text);
