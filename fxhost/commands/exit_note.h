// The exit note: the file a launcher names in this variable receives
// fxhost's exit code when fxhost itself ends, by returning or by its crash
// report (main.cpp). Under Wine a process whose server goes away, or that
// SIGQUIT ends, exits with status 0 without running any of its code: the
// launcher tells such an end from a real success by the missing note. The
// batch's workers are started without it: the note is the parent's alone.
#pragma once

inline constexpr wchar_t kExitNoteVariable[] = L"FXHOST_EXIT_NOTE";

// Once a run's outcome is known (its output in place, or its error said),
// what is left is teardown: COM, the module's and the system's libraries,
// the C runtime. Under Wine that can wait on the server or its services;
// a run that has finished must end all the same. This makes sure it does:
// if the process has not ended kEndGraceMs after the first call, it is
// ended with the code (and its note). Later calls change nothing.
void EndWithinGrace(int code);
inline constexpr unsigned long kEndGraceMs = 5000;
