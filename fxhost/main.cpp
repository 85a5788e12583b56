// fxhost: a host program for effect modules. Reads the command line, runs
// the command and turns its errors into one line on stderr and an exit code.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <new>
#include <vector>

#include "commands.h"
#include "host_error.h"
#include "options.h"

static int Run(const std::vector<std::wstring>& args)
{
    const CommandLine line = ParseCommandLine(args);
    switch (line.command) {
    case Command::Help: fputs(HelpText(), stdout); return kExitOk;
    case Command::Version: printf("fxhost %s\n", FXHOST_VERSION); return kExitOk;
    case Command::Apply: return RunApply(line.apply);
    case Command::Query: return RunQuery(line.query);
    case Command::List: return RunList();
    case Command::Edit: return RunEdit(line.edit);
    }
    return kExitUsage;
}

int wmain(int argc, wchar_t** argv)
{
    // Plain line feeds: the output goes to Unix terminals and pipes as often as to consoles.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::wstring> args(argv + 1, argv + argc);
    int code;
    try {
        code = Run(args);
    } catch (const HostError& error) {
        fprintf(stderr, "fxhost: %s\n", error.what());
        code = error.ExitCode();
    } catch (const std::bad_alloc&) {
        fputs("fxhost: not enough memory\n", stderr);
        code = kExitUsage;
    }
    fflush(stdout);
    return code;
}
