// The console control handler: it only raises a flag, which the reading,
// rendering and writing code look at between pieces of their work.
#include "base/stop_request.h"

#include <windows.h>

#include <atomic>

#include "base/environment.h"
#include "base/host_error.h"
#include "base/text_util.h"

// How long the handler of a closing console holds the process open for the
// work to stop and remove its partial file; the system ends the process a
// little after 5 s in any case.
static const DWORD kCloseGraceMs = 4500;
// How long the test hook waits for its own Ctrl-C to arrive.
static const DWORD kTestPressWaitMs = 10000;
static const wchar_t kTestPressVariable[] = L"FXHOST_TEST_CTRL_C";

static std::atomic<bool> s_stopRequested(false);
static std::atomic<int> s_stoppableDepth(0);
static HANDLE s_done = nullptr;
static void (*s_endNow)(int exitCode) = nullptr;

static bool EndsTheProcess(DWORD event)
{
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// Runs on a thread of its own. After the console's closing (and logoff or
// shutdown) the system ends the process once the handler returns, so the
// handler waits there until the work has stopped and cleaned up.
static BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (s_stoppableDepth <= 0) {
        // Nothing waits to be stopped: the process ends here. Wine's own
        // default would end it with exit code 0, as if it had succeeded.
        // WriteFile, since the main thread may hold the C runtime's locks.
        static const char kLine[] = "fxhost: cancelled\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
        if (s_endNow)
            s_endNow(kExitCancelled);
        return FALSE;
    }
    s_stopRequested = true;
    if (EndsTheProcess(event) && s_done)
        WaitForSingleObject(s_done, kCloseGraceMs);
    return TRUE;
}

void InstallStopHandler(void (*endNow)(int exitCode))
{
    static bool installed = false;
    if (installed)
        return;
    s_endNow = endNow;
    s_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    installed = true;
}

bool StopRequested()
{
    return s_stopRequested;
}

void RequestStop()
{
    s_stopRequested = true;
}

void ThrowIfStopped()
{
    if (s_stopRequested)
        throw HostError(kExitCancelled, "cancelled; nothing written");
}

StoppableWork::StoppableWork()
{
    ++s_stoppableDepth;
}

StoppableWork::~StoppableWork()
{
    --s_stoppableDepth;
}

void StopHandlingDone()
{
    if (s_done)
        SetEvent(s_done);
}

static bool TestStageIs(const char* stage)
{
    const std::optional<std::wstring> value = EnvironmentText(kTestPressVariable);
    return value && *value == Wide(stage);
}

void PressCtrlCForTest(const char* stage)
{
    if (!TestStageIs(stage))
        return;
    // A console of the process's own: the event reaches fxhost alone, never
    // the program that started it. The standard handles stay as they were.
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    AllocConsole();
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    SetConsoleCtrlHandler(nullptr, FALSE);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    const DWORD start = GetTickCount();
    while (!s_stopRequested && GetTickCount() - start < kTestPressWaitMs)
        Sleep(5);
}
