// fxhost's commands; each returns the exit code or throws a HostError.
#pragma once

#include "cli/options.h"

// Renders the input through the module's effect phase into the output.
int RunApply(const ApplyOptions& options);
// apply -o DIR INPUT...: every input rendered into DIR by worker processes
// (batch_command.cpp); 0 all written, 1 some failed, 3 cancelled.
int RunBatch(const ApplyOptions& options);
// One of a batch's worker processes (batch_worker.cpp).
int RunBatchWorker(const ApplyOptions& options);
// Prints the module's exports and its FXQuery answers for codes 0 to 3.
int RunQuery(const QueryOptions& options);
// Prints the registered effects.
int RunList();
// Shows the module's dialog beside a live preview (edit_command.cpp).
int RunEdit(const EditOptions& options);
// Registers a module for hosts, or removes its registration
// (register_command.cpp).
int RunRegister(const RegistrationOptions& options);
int RunUnregister(const RegistrationOptions& options);
