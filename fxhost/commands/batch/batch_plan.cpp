// The checks and names of a batch's files, and its number of workers.
#include "commands/batch/batch_plan.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <set>

#include "base/environment.h"
#include "base/file_path.h"
#include "base/host_error.h"
#include "base/text_util.h"
#include "image/formats.h"

static const wchar_t kQuotaVariable[] = L"FX_CPU_QUOTA";

static std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = (wchar_t)std::towlower(c);
    return text;
}

static bool EndsInSeparator(const std::wstring& path)
{
    return !path.empty() && (path.back() == L'/' || path.back() == L'\\' || path.back() == L':');
}

static void CheckOutputFolder(const std::wstring& folder)
{
    const std::string unusable = UnusableNameReason(folder);
    if (!unusable.empty())
        FailInput("cannot write into " + Quoted(folder) + ": " + unusable);
    const PathKind kind = KindOf(folder);
    if (kind == PathKind::File)
        FailInput("cannot write into " + Quoted(folder) + ": it is a file, not a folder");
    if (kind == PathKind::Folder)
        return;
    std::wstring trimmed = folder;
    while (trimmed.size() > 1 && (trimmed.back() == L'/' || trimmed.back() == L'\\'))
        trimmed.pop_back();
    const std::wstring parent = FolderOf(trimmed);
    if (!parent.empty() && KindOf(parent) != PathKind::Folder)
        FailInput("cannot create the folder " + Quoted(folder) + ": there is no folder " +
                  Quoted(parent));
}

// True when a path is written with '/' alone.
static bool WrittenWithSlashes(const std::wstring& path)
{
    return path.find(L'/') != std::wstring::npos && path.find(L'\\') == std::wstring::npos;
}

static bool HasSeparator(const std::wstring& path)
{
    return path.find_first_of(L"/\\") != std::wstring::npos;
}

// DIR/NAME in the separator the user wrote DIR with, or the input when DIR
// has none ("-o out bb/p01.png" gives "out/p01.png").
static std::wstring OutputPathOf(const ApplyOptions& options, const std::wstring& input)
{
    std::wstring name = SplitPath(input).name;
    if (!options.format.empty()) {
        const size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos && dot > 0)
            name.resize(dot);
        name += L"." + options.format;
    }
    const std::wstring& folder = *options.outputDir;
    if (EndsInSeparator(folder))
        return folder + name;
    const bool slash =
        HasSeparator(folder) ? WrittenWithSlashes(folder) : WrittenWithSlashes(input);
    return folder + (slash ? L"/" : L"\\") + name;
}

std::vector<BatchJob> PlanBatch(const ApplyOptions& options)
{
    CheckOutputFolder(*options.outputDir);
    std::set<std::wstring> inputs;
    for (const std::wstring& input : options.inputs) {
        if (KindOf(input) == PathKind::Folder)
            FailInput("cannot open " + Quoted(input) + ": it is a folder, not an image file");
        inputs.insert(Lower(AbsolutePath(input)));
    }
    std::vector<BatchJob> jobs;
    std::map<std::wstring, std::wstring> byName; // output name, lower case: its input
    for (const std::wstring& input : options.inputs) {
        const std::wstring output = OutputPathOf(options, input);
        OutputFormatOf(output);
        const std::wstring name = Lower(SplitPath(output).name);
        const auto taken = byName.find(name);
        if (taken != byName.end())
            FailInput(Quoted(taken->second) + " and " + Quoted(input) +
                      " would both be written as " + Quoted(output));
        byName[name] = input;
        if (inputs.count(Lower(AbsolutePath(output))))
            FailInput("cannot write " + Quoted(output) + ": it is one of the inputs");
        jobs.push_back({input, output});
    }
    return jobs;
}

void CreateOutputFolder(const std::wstring& folder)
{
    if (KindOf(folder) == PathKind::Folder)
        return;
    if (!CreateDirectoryW(SystemPath(folder).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        FailInput("cannot create the folder " + Quoted(folder) + ": " +
                  SystemMessage(GetLastError()));
}

// FX_CPU_QUOTA as a whole number of processors, a fraction rounded up; 0
// when it is not set or holds no positive number.
static int QuotaProcessors()
{
    const std::optional<double> quota = EnvironmentNumber(kQuotaVariable);
    if (!quota || !(*quota > 0) || *quota > 4096)
        return 0;
    return (int)std::ceil(*quota);
}

static int MachineProcessors()
{
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (active > 0)
        return (int)active;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? (int)info.dwNumberOfProcessors : 1;
}

// The processors a batch may keep busy: the machine's, or FX_CPU_QUOTA when
// that is smaller.
static int UsableProcessors()
{
    const int machine = MachineProcessors();
    const int quota = QuotaProcessors();
    return quota > 0 && quota < machine ? quota : machine;
}

// The fewest workers that take the files in as few rounds as the processors
// do: 32 files on 15 processors take three rounds either way, and 11 workers
// make them 11, 11 and 10 files, where 15 would leave 13 workers idle while
// the last 2 files finish.
static int EvenRoundsWorkers(size_t files)
{
    const size_t processors = (size_t)UsableProcessors();
    const size_t rounds = (files + processors - 1) / processors;
    return rounds ? (int)((files + rounds - 1) / rounds) : 1;
}

int WorkerCount(const ApplyOptions& options, size_t files)
{
    int count = options.jobs.value_or(0);
    if (count <= 0)
        count = EvenRoundsWorkers(files);
    if ((size_t)count > files)
        count = (int)files;
    return count < 1 ? 1 : count;
}
