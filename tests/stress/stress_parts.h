// The parts of the stress run. Each loads the built module itself, runs its
// cases and returns its figures and the faults it saw. The sizes choose
// between the long run of the stress program and the short one of the tests.
#pragma once

#include <cstdint>
#include <string>

#include "part_result.h"

struct StressSizes {
    uint32_t randomStart = 20240601;
    int hostileTexts = 100000;     // through FXBeginEffect
    int hostileDialogTexts = 1000; // through FXBeginParms, with the dialog
    int renders = 10000;
    int cycles = 1000;
    int badFileLengths = 0; // truncations per file; 0: every length
    // fxhost.exe; empty: beside this program.
    std::string fxhost;
};

// The sizes of the short versions that run among the tests.
StressSizes ShortSizes();

// Every allocation of each phase failing in turn (GlobalAlloc, then GlobalLock).
PartResult RunAllocFailures(const StressSizes& sizes);
// Load, parameter phase with dialog changes, effect phase, unload, many times.
PartResult RunLongRun(const StressSizes& sizes);
// Random parameter texts against fence pages, read as the field reader's rules say.
PartResult RunHostileTexts(const StressSizes& sizes);
// Random parameters, frames and rectangles against fence pages.
PartResult RunRandomRenders(const StressSizes& sizes);
// A 50-row rendering stopped at each of its rows.
PartResult RunCancelRows(const StressSizes& sizes);
// Broken and hostile image files given to fxhost.
PartResult RunBadImageFiles(const StressSizes& sizes);
