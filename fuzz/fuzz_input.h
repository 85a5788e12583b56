// What the fuzz targets share: the name their messages give the input, and
// the failures a parser is allowed (a HostError: one line naming the file).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/host_error.h"

// The file name the parsers' messages give.
inline const std::wstring& FuzzPath()
{
    static const std::wstring path = L"fuzz-input";
    return path;
}

// Runs the parse; a HostError is a refusal, which is fine, and must say
// something. Anything else (another exception, a sanitizer report) ends the
// run as a crash.
template <typename Parse> void RefusalAllowed(Parse parse)
{
    try {
        parse();
    } catch (const HostError& error) {
        if (error.what()[0] == '\0' || error.ExitCode() != kExitUsage)
            abort();
    }
}

// Stops the run when a property that must hold does not: the input is saved
// as a crash.
inline void Require(bool holds)
{
    if (!holds)
        abort();
}
