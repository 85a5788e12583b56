// fxhost.exe as a child process: command-line quoting, output captured in
// files of the scratch folder (pipes between Wine processes and a test
// runner are best avoided), and a bounded wait.
#include "fxhost_run.h"

#include <algorithm>
#include <cwchar>

#include "base/text_util.h"

namespace
{

// Bounds the wait, so that an fxhost that hangs fails its own test and does not hold up the whole
// test program.
const DWORD kRunTimeoutMs = 60000;
const DWORD kTimedOut = 0xDEAD;
// Captured output lives beside the test's files under names that begin so,
// one pair per run (a process fxhost leaves behind may keep its handles);
// Files() leaves them out.
const wchar_t kCapturePrefix[] = L"~";

// The handle is inheritable, as the child can use it only then. Sharing all access lets ReadBytes
// open the file, and RemoveFolder delete it, while a process left behind still has it open.
HANDLE CreateInheritable(const std::wstring& path)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The test's environment block with the entries added (each "NAME=value").
std::vector<wchar_t> EnvironmentWith(const std::vector<std::wstring>& entries)
{
    // An environment block is a run of zero-ended entries closed by an empty one. Each entry is
    // copied with its own zero, hence the + 1, and the added ones follow the test's own.
    std::vector<wchar_t> block;
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* entry = own; *entry; entry += wcslen(entry) + 1)
        block.insert(block.end(), entry, entry + wcslen(entry) + 1);
    FreeEnvironmentStringsW(own);
    for (const std::wstring& entry : entries)
        block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
    // The empty entry that ends the block; without it CreateProcessW would read on past the
    // vector.
    block.push_back(L'\0');
    return block;
}

} // namespace

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The + 1 keeps the backslash, so a file name can be appended directly: "C:\t\a.exe" has its
    // last one at 4 and gives the five characters "C:\t\".
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring BuiltFile(const wchar_t* name)
{
    return ProgramFolder() + name;
}

std::string Narrow(const std::wstring& text)
{
    return Utf8(text);
}

// Write sharing is needed here: opening fails if another process still holds the file for writing
// and this side does not allow it.
std::string ReadBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    if (!bytes.empty())
        ReadFile(file, &bytes[0], (DWORD)bytes.size(), &got, nullptr);
    CloseHandle(file);
    // Cuts the text to what was really read. After a failed read got is still 0 and the result is
    // empty, not a run of zero bytes.
    bytes.resize(got);
    return bytes;
}

// An existing file is replaced, not appended to, and nobody else can open it until the handle is
// closed.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(file);
}

// Asks for the attributes without opening the file, so one that is in use is found too. A folder
// of that name also counts.
bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ScratchFolder::ScratchFolder()
{
    static LONG serial = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs that run at the same time apart, and the serial number
    // keeps the folders of one program apart, also across threads. The first folder of process
    // 1234 is "fxhost-test-1234-1\".
    m_folder = std::wstring(temp) + L"fxhost-test-" + std::to_wstring(GetCurrentProcessId()) +
               L"-" + std::to_wstring(InterlockedIncrement(&serial)) + L"\\";
    CreateDirectoryW(m_folder.c_str(), nullptr);
}

// Removes the folder (which ends in '\\') with everything in it; read-only
// entries are made writable first.
static void RemoveFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // These two stand for the folder itself and its parent; following them would recurse
            // without end or delete outside the folder.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(path + L"\\");
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        // The search holds the folder open, so it has to be closed before RemoveDirectoryW can
        // remove it.
        FindClose(search);
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}

ScratchFolder::~ScratchFolder()
{
    RemoveFolder(m_folder);
}

std::vector<std::wstring> ScratchFolder::Files() const
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Path(L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        // Position 0 means that the name begins with the prefix: "~1-stdout" is left out, while
        // "a~b" has it at 1 and stays. Subfolders are left out too.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.find(kCapturePrefix) != 0)
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The order in which the search returns names depends on the file system; sorting lets tests
    // compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

FxhostRun ScratchFolder::Run(const std::vector<std::wstring>& args,
                             const std::vector<std::wstring>& environment)
{
    std::wstring command = CommandLineArgument(BuiltFile(L"fxhost.exe"));
    for (const std::wstring& arg : args)
        command += L" " + CommandLineArgument(arg);

    // The counter goes up here and is reused unchanged for the other name, so both files of a run
    // carry the same number: "~1-stdout" and "~1-stderr".
    const std::wstring outName = kCapturePrefix + std::to_wstring(++m_runs) + L"-stdout";
    const std::wstring errName = kCapturePrefix + std::to_wstring(m_runs) + L"-stderr";
    HANDLE out = CreateInheritable(Path(outName));
    HANDLE err = CreateInheritable(Path(errName));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    FxhostRun run;
    // Set beforehand, so it is also the answer when the process cannot be started or has to be
    // ended.
    run.exitCode = kTimedOut;
    std::vector<wchar_t> block;
    if (!environment.empty())
        block = EnvironmentWith(environment);
    // CreateProcessW may write into the command line, so it gets the string's own buffer. Handles
    // must be inherited for the captured output to work, a null block means the test's environment
    // unchanged, and the scratch folder as current folder makes relative file names land there.
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       block.empty() ? nullptr : block.data(), m_folder.c_str(), &startup,
                       &process)) {
        if (WaitForSingleObject(process.hProcess, kRunTimeoutMs) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &run.exitCode);
        else
            TerminateProcess(process.hProcess, kTimedOut);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = ReadBytes(Path(outName));
    run.err = ReadBytes(Path(errName));
    return run;
}
