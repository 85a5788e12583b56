// The stress program: runs the parts named on its command line (all by
// default) at full size and prints one line per figure, "stress: NAME=VALUE
// ...", on stdout, the faults it saw on stderr. Exit code 0 when no part saw
// a fault, 1 when one did, 3 when the program itself crashed.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "parms_host.h"
#include "stress_parts.h"

namespace
{

struct Part {
    const char* name;
    PartResult (*run)(const StressSizes&);
};

const Part kParts[] = {
    {"alloc_failures", &RunAllocFailures}, {"long_run", &RunLongRun},
    {"hostile_texts", &RunHostileTexts},   {"random_renders", &RunRandomRenders},
    {"cancel_rows", &RunCancelRows},       {"bad_files", &RunBadImageFiles},
};

const char* currentPart = "startup";

// A fault outside any fence: say where it happened, then end with code 3.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info)
{
    fprintf(stdout, "stress: crashed part=%s code=0x%08lx address=%p\n", currentPart,
            (unsigned long)info->ExceptionRecord->ExceptionCode,
            info->ExceptionRecord->ExceptionAddress);
    fflush(stdout);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

int Usage()
{
    fprintf(stderr,
            "usage: stress.exe [--short] [--verbose] [--random-start N] [--fxhost PATH] [PART...]\nparts:");
    for (const Part& part : kParts)
        fprintf(stderr, " %s", part.name);
    fprintf(stderr, "\n");
    return 2;
}

// Faults described on stderr unless --verbose asks for all that were kept.
size_t shownFaults = 12;

void Print(const PartResult& result)
{
    printf("stress: %s\n", result.Line().c_str());
    for (const std::string& line : result.ExtraLines())
        printf("stress: %s %s\n", result.Part().c_str(), line.c_str());
    const std::vector<std::string>& notes = result.FaultNotes();
    for (size_t i = 0; i < notes.size() && i < shownFaults; ++i)
        fprintf(stderr, "stress: fault: %s: %s\n", result.Part().c_str(), notes[i].c_str());
    if (result.Faults() > (int)std::min(notes.size(), shownFaults))
        fprintf(stderr, "stress: fault: %s: ... %d fault(s) in all\n", result.Part().c_str(),
                result.Faults());
    fflush(stdout);
    fflush(stderr);
}

// The options in FX_STRESS_OPTIONS (blank-separated, e.g. "--random-start 7"),
// then the command line's: CTest runs each part with a fixed command line.
std::vector<std::string> Arguments(int argc, char** argv)
{
    std::vector<std::string> args;
    if (const char* options = getenv("FX_STRESS_OPTIONS")) {
        std::string word;
        for (const char* p = options;; ++p) {
            if (*p && *p != ' ' && *p != '\t') {
                word += *p;
                continue;
            }
            if (!word.empty())
                args.push_back(word);
            word.clear();
            if (!*p)
                break;
        }
    }
    args.insert(args.end(), argv + 1, argv + argc);
    return args;
}

} // namespace

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetUnhandledExceptionFilter(&OnCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    StressSizes sizes;
    std::vector<const Part*> chosen;
    const std::vector<std::string> args = Arguments(argc, argv);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--short") {
            const StressSizes quick = ShortSizes();
            sizes.hostileTexts = quick.hostileTexts;
            sizes.hostileDialogTexts = quick.hostileDialogTexts;
            sizes.renders = quick.renders;
            sizes.cycles = quick.cycles;
            sizes.badFileLengths = quick.badFileLengths;
        } else if (arg == "--verbose") {
            shownFaults = (size_t)-1;
        } else if (arg == "--random-start" && i + 1 < args.size()) {
            sizes.randomStart = (uint32_t)strtoul(args[++i].c_str(), nullptr, 0);
        } else if (arg == "--fxhost" && i + 1 < args.size()) {
            sizes.fxhost = args[++i];
        } else {
            const Part* found = nullptr;
            for (const Part& part : kParts)
                if (arg == part.name)
                    found = &part;
            if (!found)
                return Usage();
            chosen.push_back(found);
        }
    }
    if (chosen.empty())
        for (const Part& part : kParts)
            chosen.push_back(&part);

    InitHostControls();
    int faults = 0;
    for (const Part* part : chosen) {
        currentPart = part->name;
        const PartResult result = part->run(sizes);
        Print(result);
        faults += result.Faults();
    }
    return faults ? 1 : 0;
}
