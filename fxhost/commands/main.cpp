// fxhost: a host program for effect modules. Reads the command line, runs
// the command and turns its errors into one line on stderr and an exit code.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "base/environment.h"
#include "base/file_path.h"
#include "base/host_error.h"
#include "base/stop_request.h"
#include "cli/help_text.h"
#include "cli/options.h"
#include "commands/commands.h"
#include "commands/exit_note.h"
#include "commands/windowless_run.h"

// The exit note's path (exit_note.h), taken at the start.
static wchar_t s_exitNote[MAX_PATH * 2];

// Takes the note's path at the start, so that the crash report needs no
// allocation to write it.
static void FindExitNote()
{
    const std::optional<std::wstring> given = EnvironmentText(kExitNoteVariable);
    if (!given)
        return;
    const std::wstring path = SystemPath(*given);
    if (path.size() < MAX_PATH * 2)
        wcscpy(s_exitNote, path.c_str());
}

static void WriteExitNote(int code)
{
    if (!s_exitNote[0])
        return;
    HANDLE note = CreateFileW(s_exitNote, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (note == INVALID_HANDLE_VALUE)
        return;
    char text[16];
    const int length = snprintf(text, sizeof text, "%d\n", code);
    DWORD written;
    WriteFile(note, text, (DWORD)length, &written, nullptr);
    CloseHandle(note);
}

// Ctrl-C outside stoppable work: the exit code, at once. The partial file
// of an output being written goes with its handle.
static void EndCancelled(int code)
{
    WriteExitNote(code);
    TerminateProcess(GetCurrentProcess(), (UINT)code);
}

// The code EndWithinGrace ends the process with, and the event its watch
// sets once it runs.
static int s_endCode = 0;
static HANDLE s_watchStarted = nullptr;

static DWORD WINAPI WatchTheEnd(void*)
{
    SetEvent(s_watchStarted);
    Sleep(kEndGraceMs);
    WriteExitNote(s_endCode);
    TerminateProcess(GetCurrentProcess(), (UINT)s_endCode);
    return 0;
}

void EndWithinGrace(int code)
{
    static bool armed = false;
    if (armed)
        return;
    armed = true;
    s_endCode = code;
    s_watchStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE watch = CreateThread(nullptr, 0, WatchTheEnd, nullptr, 0, nullptr);
    if (!watch)
        return;
    // A thread starts under the loader's lock: it must be running before
    // teardown (a library's unloading) may take that lock and keep it.
    if (s_watchStarted)
        WaitForSingleObject(s_watchStarted, kEndGraceMs);
    CloseHandle(watch);
}

// The last word on a crash, in the module or in fxhost: one line naming the
// exception and the file it happened in, and the "effect failed" code.
// Nothing has been written by then: the output's partial file goes with
// its handle. Written with WriteFile, since the crash may have left the C
// runtime's stream locks taken.
static LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    HMODULE where = nullptr;
    char file[MAX_PATH] = "an unknown place";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (const char*)record->ExceptionAddress, &where))
        GetModuleFileNameA(where, file, MAX_PATH);
    char line[MAX_PATH + 128];
    const int length = snprintf(line, sizeof line,
                                "fxhost: crashed with exception 0x%08lX in '%s'; nothing written\n",
                                (unsigned long)record->ExceptionCode, file);
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, (DWORD)std::min<int>(length, sizeof line - 1),
              &written, nullptr);
    WriteExitNote(kExitEffectFailed);
    TerminateProcess(GetCurrentProcess(), kExitEffectFailed);
    return EXCEPTION_EXECUTE_HANDLER;
}

static int Run(const std::vector<std::wstring>& args)
{
    const CommandLine line = ParseCommandLine(args);
    switch (line.command) {
    case Command::Help:
        fputs(HelpText(line.helpTopic).c_str(), stdout);
        return kExitOk;
    case Command::Version:
        printf("fxhost %s\n", FXHOST_VERSION);
        return kExitOk;
    case Command::Apply:
        if (line.apply.batchWorker)
            return RunBatchWorker(line.apply);
        return line.apply.outputDir ? RunBatch(line.apply) : RunApply(line.apply);
    case Command::Query:
        return RunQuery(line.query);
    case Command::List:
        return RunList();
    case Command::Edit:
        return RunEdit(line.edit);
    case Command::Register:
        return RunRegister(line.registration);
    case Command::Unregister:
        return RunUnregister(line.registration);
    }
    return kExitUsage;
}

int wmain(int argc, wchar_t** argv)
{
    // Plain line feeds: the output goes to Unix terminals and pipes as often as to consoles.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A module that cannot be loaded is reported on stderr, never in a message box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(ReportCrash);
    FindExitNote();
    std::vector<std::wstring> args(argv + 1, argv + argc);
    int code;
    try {
        // Before anything makes a window, which settles the process's
        // graphics driver.
        const std::optional<int> copied = RunOnWindowlessDesktopWhenNeeded(args);
        if (copied) {
            code = *copied;
        } else {
            InstallStopHandler(EndCancelled);
            WatchWindowlessRunStop();
            code = Run(args);
        }
    } catch (const HostError& error) {
        fprintf(stderr, "fxhost: %s\n", error.what());
        code = error.ExitCode();
    } catch (const std::bad_alloc&) {
        // Running out of memory fails the run, with the code of every other
        // out-of-memory failure.
        fputs("fxhost: not enough memory\n", stderr);
        code = kExitEffectFailed;
    }
    EndWithinGrace(code);
    fflush(stdout);
    fflush(stderr);
    WriteExitNote(code);
    StopHandlingDone();
    return code;
}
