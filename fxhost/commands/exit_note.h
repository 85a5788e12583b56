// The exit note: the file a launcher names in this variable receives
// fxhost's exit code when fxhost itself ends, by returning or by its crash
// report (main.cpp). Under Wine a process whose server goes away, or that
// SIGQUIT ends, exits with status 0 without running any of its code: the
// launcher tells such an end from a real success by the missing note. The
// batch's workers are started without it: the note is the parent's alone.
#pragma once

inline constexpr wchar_t kExitNoteVariable[] = L"FXHOST_EXIT_NOTE";
