// apply --batch-worker: one of a batch's worker processes. Loads the module
// once, then renders the files its parent hands it over stdin, one at a
// time, with the code of a single-file apply, and reports each over stdout.
#include <windows.h>

#include <climits>
#include <cmath>
#include <memory>
#include <new>

#include "base/environment.h"
#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "commands/apply_file.h"
#include "commands/batch/batch_protocol.h"
#include "commands/commands.h"
#include "image/image_io.h"
#include "image/output_file.h"

// The whole number of 0 or more that an environment variable holds; -1 when
// it holds none.
static long NumberVariable(const wchar_t* name)
{
    const std::optional<double> number = EnvironmentNumber(name);
    if (!number || !(*number >= 0 && *number <= LONG_MAX) || *number != std::floor(*number))
        return -1;
    return (long)*number;
}

static DWORD WINAPI WaitForParentStop(void* event)
{
    WaitForSingleObject((HANDLE)event, INFINITE);
    RequestStop();
    return 0;
}

// The parent's stop event, when it gave one, raises the stop request: the
// parent's Ctrl-C reaches workers whose console is not its own this way.
static void WatchParentStop()
{
    const long handle = NumberVariable(kBatchStopVariable);
    if (handle <= 0)
        return;
    const HANDLE thread =
        CreateThread(nullptr, 0, WaitForParentStop, (void*)(intptr_t)handle, 0, nullptr);
    if (thread)
        CloseHandle(thread);
}

// Renders one "INPUT<tab>OUTPUT" line; the reply line.
static std::string ApplyJob(const PreparedEffect& effect, const ApplyOptions& options,
                            const std::string& job)
{
    const size_t tab = job.find('\t');
    if (tab == std::string::npos)
        return FailLine(kExitUsage, "the batch's parent sent no INPUT<tab>OUTPUT line");
    const std::wstring input = Wide(job.substr(0, tab));
    const std::wstring output = Wide(job.substr(tab + 1));
    try {
        CheckInputPath(input);
        OutputFile file(output, input);
        ApplyFile(effect, options, input, file, false);
        return kOkLine;
    } catch (const HostError& error) {
        return FailLine(error.ExitCode(), error.what());
    } catch (const std::bad_alloc&) {
        return FailLine(kExitEffectFailed, "not enough memory");
    }
}

int RunBatchWorker(const ApplyOptions& given)
{
    // A stop ends the file under way, which removes its partial file; the
    // worker then ends with the "cancelled" code.
    StoppableWork stoppable;
    WatchParentStop();
    ApplyOptions options = given;
    if (NumberVariable(kBatchWorkerVariable) > 0)
        options.quiet = true;
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::unique_ptr<PreparedEffect> effect;
    try {
        effect = std::make_unique<PreparedEffect>(options);
    } catch (const HostError& error) {
        WriteLine(out, FailLine(error.ExitCode(), error.what()));
        return error.ExitCode();
    }
    WriteLine(out, kReadyLine);
    std::string job;
    while (!StopRequested() && ReadLine(in, &job))
        if (!WriteLine(out, ApplyJob(*effect, options, job)))
            break;
    return StopRequested() ? kExitCancelled : kExitOk;
}
