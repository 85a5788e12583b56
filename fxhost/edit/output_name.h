// Names of Apply's output: where the save dialog starts and what it
// suggests, and the chosen file written as the user writes paths.
#pragma once

#include <string>

struct OutputSuggestion {
    std::wstring folder;    // full path of the folder the dialog opens in
    std::wstring name;      // NAME-ripple.EXT
    std::wstring extension; // EXT, lower case, without the dot
    int filterIndex = 1;    // 1-based, in the dialog's list (OutputFilterText)
};
// The suggestion for an input: its own folder and NAME-ripple.EXT with the
// input's extension when fxhost writes that format, otherwise the first
// written format's (PNG).
OutputSuggestion SuggestOutput(const std::wstring& input);

// The file the save dialog gave (a full path) in the form in which the
// user gave the input: in the input's folder, the folder as the user wrote
// it ("pics/" stays "pics/", a bare name stays bare); below the current
// folder, relative to it; elsewhere the full path, or the Unix path when
// Wine runs fxhost and the user's input had no drive (written from a Unix
// shell). Relative paths use the separator the input used ('/' under Wine
// when it used none).
std::wstring UserFormOf(const std::wstring& chosen, const std::wstring& input);
