// fxhost apply -o DIR INPUT...: the batch's parent. Plans the files, starts
// the worker processes (copies of fxhost.exe in the hidden worker mode, each
// loading the module once), hands each the next file when it reports the
// last one, shows one progress line for the whole batch and sums up.
// A stop (Ctrl-C) ends the handing out and is passed on to the workers,
// whose unfinished outputs go away; the parent waits for every worker and
// ends one that does not stop in time.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "commands/batch/batch_plan.h"
#include "commands/batch/batch_protocol.h"
#include "commands/commands.h"
#include "commands/effect_choice.h"
#include "commands/exit_note.h"
#include "run/effect_fade.h"
#include "run/effect_module.h"
#include "run/progress.h"

// How long workers have to end after a stop or after their last file.
static const DWORD kWorkerEndMs = 5000;
// How often the progress line and the stop request are looked at.
static const int kTickMs = 200;

namespace
{

struct WorkerProcess {
    HANDLE process = nullptr;
    HANDLE toWorker = nullptr;   // the worker's stdin
    HANDLE fromWorker = nullptr; // the worker's stdout
};

void CloseIfOpen(HANDLE& handle)
{
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}

std::wstring WorkerCommandLine(const ApplyOptions& options)
{
    const std::wstring program = ModuleFileName(nullptr);
    if (program.empty())
        throw HostError(kExitUsage, "cannot find fxhost.exe itself to start the batch's workers");
    std::wstring line = CommandLineArgument(program) + L" apply " + kBatchWorkerFlag;
    for (const std::wstring& arg : options.optionArgs)
        line += L" " + CommandLineArgument(arg);
    return line;
}

HANDLE InheritableCopy(HANDLE handle)
{
    HANDLE copy = nullptr;
    if (!handle || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// Starts one worker. Only the worker's own pipe ends are inheritable, and
// only while it is created, so no worker holds another's pipes open.
WorkerProcess StartWorker(std::wstring commandLine, int index)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    WorkerProcess worker;
    HANDLE workerIn = nullptr, workerOut = nullptr;
    if (!CreatePipe(&workerIn, &worker.toWorker, &inherit, 0) ||
        !CreatePipe(&worker.fromWorker, &workerOut, &inherit, 0))
        throw HostError(kExitUsage,
                        "cannot start the batch's workers: " + SystemMessage(GetLastError()));
    SetHandleInformation(worker.toWorker, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(worker.fromWorker, HANDLE_FLAG_INHERIT, 0);
    HANDLE workerErr = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
    SetEnvironmentVariableW(kBatchWorkerVariable, std::to_wstring(index).c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = workerIn;
    startup.hStdOutput = workerOut;
    startup.hStdError = workerErr;
    PROCESS_INFORMATION info = {};
    const BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &info);
    const DWORD error = GetLastError();
    CloseHandle(workerIn);
    CloseHandle(workerOut);
    CloseIfOpen(workerErr);
    if (!started) {
        CloseIfOpen(worker.toWorker);
        CloseIfOpen(worker.fromWorker);
        throw HostError(kExitUsage, "cannot start the batch's workers: " + SystemMessage(error));
    }
    CloseHandle(info.hThread);
    worker.process = info.hProcess;
    return worker;
}

// The batch's shared state: the next file to hand out, the counts, and the
// progress line, which the failure lines must not break into.
class Batch
{
  public:
    Batch(const std::vector<BatchJob>& jobs, bool progress)
        : m_jobs(jobs), m_progress(progress), m_start(std::chrono::steady_clock::now())
    {
    }

    // The next file to hand out; false after a stop or when none is left.
    bool Take(size_t* job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (StopRequested() || m_next >= m_jobs.size())
            return false;
        *job = m_next++;
        return true;
    }
    const BatchJob& Job(size_t index) const { return m_jobs[index]; }

    // A worker's reply for a file; a cancelled file stops the batch.
    void Record(size_t job, int code, const std::string& message)
    {
        if (code == kExitCancelled) {
            RequestStop();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (code == kExitOk) {
                ++m_written;
            } else {
                ++m_failed;
                ClearLine();
                fprintf(stderr, "fxhost: failed on %s: %s\n", Quoted(m_jobs[job].input).c_str(),
                        message.c_str());
            }
            DrawLine();
        }
        if (code == kExitOk && m_written == 1)
            PressCtrlCForTest("batch");
    }

    // The files that no worker took because every worker ended.
    void FailUntaken()
    {
        size_t job;
        while (!StopRequested() && Take(&job))
            Record(job, kExitEffectFailed, "no worker was left to render it");
    }

    void Redraw()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DrawLine();
    }
    void EndLine()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ClearLine();
    }
    size_t Written() const { return m_written; }
    size_t Failed() const { return m_failed; }
    size_t Total() const { return m_jobs.size(); }

  private:
    // The files line, forced when the last file is done.
    void DrawLine()
    {
        if (!m_progress)
            return;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        const size_t done = m_written + m_failed;
        char line[128];
        snprintf(line, sizeof line, "%zu/%zu files, %.1f pictures/s", done, m_jobs.size(),
                 seconds > 0 ? done / seconds : 0.0);
        m_line.Draw(line, done == m_jobs.size());
    }
    void ClearLine() { m_line.Clear(); }

    const std::vector<BatchJob>& m_jobs;
    const bool m_progress;
    const std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    size_t m_next = 0;
    size_t m_written = 0;
    size_t m_failed = 0;
    ProgressLine m_line;
};

std::string JobLine(const BatchJob& job)
{
    return Utf8(job.input) + "\t" + Utf8(job.output);
}

// Hands one worker files until none is left, the batch stops or the worker
// ends; then closes its stdin, which tells it to end.
void ServeWorker(Batch& batch, WorkerProcess& worker)
{
    size_t job;
    while (batch.Take(&job)) {
        std::string reply;
        int code;
        std::string message;
        if (!WriteLine(worker.toWorker, JobLine(batch.Job(job))) ||
            !ReadLine(worker.fromWorker, &reply) || !ParseReply(reply, &code, &message)) {
            if (!StopRequested())
                batch.Record(job, kExitEffectFailed, "its worker process ended on the way");
            break;
        }
        batch.Record(job, code, message);
    }
    CloseIfOpen(worker.toWorker);
}

// Reads each worker's first line; throws the first one's failure (the
// module cannot be loaded, say) as the batch's.
void AwaitReady(std::vector<WorkerProcess>& workers)
{
    for (WorkerProcess& worker : workers) {
        std::string line, message;
        int code;
        if (!ReadLine(worker.fromWorker, &line) || !ParseReply(line, &code, &message))
            throw HostError(kExitUsage, "a worker of the batch did not start");
        if (code != kExitOk)
            throw HostError(code, message);
    }
}

// Waits for the workers to end, ending those that do not within the time.
void EndWorkers(std::vector<WorkerProcess>& workers, HANDLE stop)
{
    for (WorkerProcess& worker : workers)
        CloseIfOpen(worker.toWorker);
    const DWORD start = GetTickCount();
    for (WorkerProcess& worker : workers) {
        if (!worker.process)
            continue;
        const DWORD spent = GetTickCount() - start;
        if (WaitForSingleObject(worker.process, spent < kWorkerEndMs ? kWorkerEndMs - spent : 0) !=
            WAIT_OBJECT_0) {
            SetEvent(stop);
            if (WaitForSingleObject(worker.process, 1000) != WAIT_OBJECT_0) {
                TerminateProcess(worker.process, kExitCancelled);
                WaitForSingleObject(worker.process, INFINITE);
            }
        }
        CloseIfOpen(worker.process);
        CloseIfOpen(worker.fromWorker);
    }
}

// The workers' environment: the stop event's handle, and no exit note,
// which is the parent's alone.
HANDLE PrepareWorkerEnvironment()
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE stop = CreateEventW(&inherit, TRUE, FALSE, nullptr);
    if (!stop)
        throw HostError(kExitUsage,
                        "cannot start the batch's workers: " + SystemMessage(GetLastError()));
    SetEnvironmentVariableW(kBatchStopVariable, std::to_wstring((uintptr_t)stop).c_str());
    SetEnvironmentVariableW(kExitNoteVariable, nullptr);
    return stop;
}

// Serves every worker on a thread of its own while this thread keeps the
// progress line and passes a stop on; ends workers that do not stop in time.
void RunWorkers(Batch& batch, std::vector<WorkerProcess>& workers, HANDLE stop)
{
    std::mutex mutex;
    std::condition_variable ended;
    size_t running = workers.size();
    std::vector<std::thread> threads;
    for (WorkerProcess& worker : workers)
        threads.emplace_back([&batch, &worker, &mutex, &ended, &running] {
            ServeWorker(batch, worker);
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            ended.notify_all();
        });
    DWORD stoppedAt = 0;
    bool stopped = false;
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
        ended.wait_for(lock, std::chrono::milliseconds(kTickMs));
        if (StopRequested() && !stopped) {
            stopped = true;
            stoppedAt = GetTickCount();
            SetEvent(stop);
        }
        // A worker that does not answer after a stop is ended, which breaks its pipe.
        if (stopped && GetTickCount() - stoppedAt > kWorkerEndMs)
            for (WorkerProcess& worker : workers)
                TerminateProcess(worker.process, kExitCancelled);
        lock.unlock();
        batch.Redraw();
        lock.lock();
    }
    lock.unlock();
    for (std::thread& thread : threads)
        thread.join();
}

int Summarise(const Batch& batch, bool quiet)
{
    const std::string counts =
        std::to_string(batch.Written()) + " of " + std::to_string(batch.Total()) + " files written";
    if (StopRequested()) {
        fprintf(stderr, "fxhost: cancelled; %s\n", counts.c_str());
        return kExitCancelled;
    }
    if (batch.Failed() > 0) {
        fprintf(stderr, "fxhost: %s, %zu failed\n", counts.c_str(), batch.Failed());
        return kExitEffectFailed;
    }
    if (!quiet)
        fprintf(stderr, "fxhost: %s\n", counts.c_str());
    return kExitOk;
}

} // namespace

int RunBatch(const ApplyOptions& options)
{
    StoppableWork stoppable;
    // A missing mask would fail every file: it is refused before anything starts.
    if (options.mask)
        CheckMaskPath(*options.mask);
    const std::vector<BatchJob> jobs = PlanBatch(options);
    const int count = WorkerCount(options, jobs.size());
    const std::wstring commandLine = WorkerCommandLine(options);
    const HANDLE stop = PrepareWorkerEnvironment();
    std::vector<WorkerProcess> workers;
    try {
        for (int i = 0; i < count; ++i)
            workers.push_back(StartWorker(commandLine, i));
        AwaitReady(workers);
        ThrowIfStopped();
        CreateOutputFolder(*options.outputDir);
    } catch (...) {
        EndWorkers(workers, stop);
        CloseHandle(stop);
        throw;
    }
    Batch batch(jobs, ShowsProgress(options));
    RunWorkers(batch, workers, stop);
    batch.FailUntaken();
    batch.EndLine();
    EndWorkers(workers, stop);
    CloseHandle(stop);
    return Summarise(batch, options.quiet);
}
