// The copy of fxhost on a desktop of its own, with Wine's null driver, for
// an apply that Wine's X11 driver cannot give windows without a display.
#include "commands/windowless_run.h"

#include <windows.h>

#include <climits>
#include <cmath>

#include "base/environment.h"
#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "run/effect_module.h"

// Set in the copy: the handle of the event that passes a Ctrl-C on to it.
static const wchar_t kStopVariable[] = L"FXHOST_WINDOWLESS_STOP";
// How long the desktop's explorer may take to be ready for windows.
static const DWORD kExplorerReadyMs = 15000;

static HANDLE s_stop = nullptr;

// True under Wine, which alone exports wine_get_version from ntdll.
static bool UnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// True when Wine's graphics driver setting for this user is its null driver.
static bool WineUsesNullDriver()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    wchar_t value[64] = {};
    DWORD size = sizeof value - sizeof value[0], type = 0;
    const LSTATUS status = RegQueryValueExW(key, L"Graphics", nullptr, &type, (BYTE*)value, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ && std::wstring(value) == L"null";
}

static bool NeedsWindowlessDesktop(const std::vector<std::wstring>& args)
{
    return !args.empty() && args[0] == L"apply" && !EnvironmentText(kStopVariable) && UnderWine() &&
           !EnvironmentText(L"DISPLAY") && !EnvironmentText(L"WAYLAND_DISPLAY") &&
           !WineUsesNullDriver();
}

[[noreturn]] static void FailStart(const std::string& what, unsigned long error)
{
    throw HostError(kExitUsage,
                    "cannot run without a display: " + what + " (" + SystemMessage(error) + ")");
}

// Starts Wine's explorer for the named desktop with the null driver and
// waits until it serves windows. It ends by itself once no program uses
// its desktop.
static void StartNullExplorer(const std::wstring& desktop)
{
    std::wstring command = L"explorer.exe /desktop=" + desktop + L",64x64,null";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring desktopName = desktop;
    startup.lpDesktop = &desktopName[0];
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        FailStart("Wine's explorer does not start", GetLastError());
    const DWORD ready = WaitForInputIdle(process.hProcess, kExplorerReadyMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (ready != 0)
        FailStart("Wine's explorer did not get ready", ready == WAIT_FAILED ? GetLastError() : 0);
}

// Passes Ctrl-C, Ctrl-Break and the console's closing on to the copy; this
// process ends when the copy does.
static BOOL WINAPI PassStopOn(DWORD)
{
    if (s_stop)
        SetEvent(s_stop);
    return TRUE;
}

// Runs this process's command line in a copy on the desktop; its exit code.
static int RunCopy(const std::wstring& desktop)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    s_stop = CreateEventW(&inherit, TRUE, FALSE, nullptr);
    if (!s_stop)
        FailStart("no stop event", GetLastError());
    SetEnvironmentVariableW(kStopVariable, std::to_wstring((uintptr_t)s_stop).c_str());
    // The copy dies with this process: a job that ends its processes once
    // its last handle goes.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    std::wstring command = GetCommandLineW();
    std::wstring desktopName = desktop;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = &desktopName[0];
    PROCESS_INFORMATION copy = {};
    // Ctrl-C enabled even in a new process group, as for fxhost's own handler.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(PassStopOn, TRUE);
    if (!CreateProcessW(ModuleFileName(nullptr).c_str(), &command[0], nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &copy))
        FailStart("fxhost does not start again", GetLastError());
    if (job)
        AssignProcessToJobObject(job, copy.hProcess);
    CloseHandle(copy.hThread);
    WaitForSingleObject(copy.hProcess, INFINITE);
    DWORD code = kExitEffectFailed;
    GetExitCodeProcess(copy.hProcess, &code);
    CloseHandle(copy.hProcess);
    if (job)
        CloseHandle(job);
    return (int)code;
}

std::optional<int> RunOnWindowlessDesktopWhenNeeded(const std::vector<std::wstring>& args)
{
    if (!NeedsWindowlessDesktop(args))
        return std::nullopt;
    const std::wstring name = L"fxhost-windowless-" + std::to_wstring(GetCurrentProcessId());
    // The handle stays open while the copy runs: the desktop lives as long.
    const HDESK desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop)
        FailStart("no desktop of its own", GetLastError());
    StartNullExplorer(name);
    const int code = RunCopy(name);
    CloseDesktop(desktop);
    return code;
}

static DWORD WINAPI WaitForStop(void* event)
{
    WaitForSingleObject((HANDLE)event, INFINITE);
    RequestStop();
    return 0;
}

void WatchWindowlessRunStop()
{
    const std::optional<double> handle = EnvironmentNumber(kStopVariable);
    if (!handle || !(*handle > 0 && *handle <= (double)UINTPTR_MAX) ||
        *handle != std::floor(*handle))
        return;
    const HANDLE thread =
        CreateThread(nullptr, 0, WaitForStop, (void*)(uintptr_t)*handle, 0, nullptr);
    if (thread)
        CloseHandle(thread);
}
