// A batch's files: each INPUT with the OUTPUT it gives in the output folder,
// checked before anything starts.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

struct BatchJob {
    std::wstring input;
    std::wstring output;
};

// The jobs of apply -o DIR: DIR/NAME with the input's file name, or its stem
// and --format's extension. Throws a usage HostError, touching nothing, when
// DIR is a file or its parent folder is missing, an input is a folder, an
// output's extension names no format, two inputs give the same output name
// (case aside) or an output would be one of the inputs.
std::vector<BatchJob> PlanBatch(const ApplyOptions& options);
// Creates the output folder when it does not exist; throws a usage HostError.
void CreateOutputFolder(const std::wstring& folder);
// The number of workers: -j, else at most the processors the machine runs at
// once (or FX_CPU_QUOTA when that is smaller), as few as take the files in
// the same number of rounds; never more than the files.
int WorkerCount(const ApplyOptions& options, size_t files);
