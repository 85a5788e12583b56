// fxhost apply where Wine can make no window: under Wine's X11 driver
// without a display, the run goes on in a copy of fxhost on a desktop of
// its own served by Wine's null driver, where the module's hidden
// parameter phase (its defaults for --degrees and the like) makes its
// windows.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Under Wine, with no DISPLAY and a graphics driver other than Wine's null
// one, for the apply command: runs this very command line again in a copy
// of fxhost.exe on a desktop with the null driver and returns its exit
// code. A Ctrl-C that reaches this process goes on to the copy, which stops
// as it would itself. None when this process is to run the command: on
// Windows, on a display, with the null driver, for other commands and in
// the copy itself. Must run before the process makes any window or device
// context: the first one settles the process's graphics driver. Throws a
// usage HostError when the desktop or the copy cannot be started.
std::optional<int> RunOnWindowlessDesktopWhenNeeded(const std::vector<std::wstring>& args);

// In the copy: raises the stop request when the process that started it
// passes a Ctrl-C on. Does nothing in any other process.
void WatchWindowlessRunStop();
