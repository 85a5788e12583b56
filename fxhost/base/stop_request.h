// Ctrl-C, Ctrl-Break and the closing of the console, as a request that the
// work under way stop: fxhost's console control handler and its flag.
#pragma once

// Installs the console control handler, once, at the start of the program.
// Ctrl-C is enabled even when the parent started fxhost in a new process
// group, where it would otherwise be ignored. Outside stoppable work the
// handler says "cancelled" on stderr and calls endNow with the "cancelled"
// exit code, which is to end the process at once.
void InstallStopHandler(void (*endNow)(int exitCode));

// True once Ctrl-C, Ctrl-Break or the console's closing came while stoppable
// work was under way.
bool StopRequested();
// Raises the stop request as Ctrl-C does during stoppable work: a batch's
// parent asks its workers to stop this way when their console is not its own.
void RequestStop();
// Throws the "cancelled" HostError (exit code 3) once a stop was requested.
void ThrowIfStopped();

// Stoppable work: while one exists, Ctrl-C, Ctrl-Break and the console's
// closing ask the work to stop (StopRequested) instead of ending the
// process. Without one the process ends at once, which is safe: an output
// being written is a partial file that goes with its handle.
class StoppableWork
{
  public:
    StoppableWork();
    ~StoppableWork();
    StoppableWork(const StoppableWork&) = delete;
    StoppableWork& operator=(const StoppableWork&) = delete;
};

// Tells a handler that holds the closing console that fxhost is done: the
// process may end now.
void StopHandlingDone();

// The tests' way to press Ctrl-C at a known moment: when the environment
// variable FXHOST_TEST_CTRL_C names this stage ("read", "write", "move",
// "rows": a reader's first rows, "batch"),
// raises Ctrl-C on a console of the process's own and waits until the
// handler has taken it. Does nothing otherwise.
void PressCtrlCForTest(const char* stage);
