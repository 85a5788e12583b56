// The save dialog's suggestion, and paths turned back into the user's form.
#include "edit/output_name.h"

#include <windows.h>

#include "base/file_path.h"
#include "base/text_util.h"
#include "image/formats.h"

// Converts paths between the full form the save dialog works with and the form the user typed.
// SuggestOutput resolves the input to a start folder, a suggested name and a filter index;
// UserFormOf takes the chosen file back, trying the input's folder, then the current folder, then
// a Unix path, before settling for the full path. Both resolve relative paths against the
// process's current folder at the time of the call.
static std::wstring FullPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    // On a buffer too small the call returns the size needed, not a length, so such a path comes
    // back as given, as it does on failure (0).
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : path;
}

static bool SameText(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) ==
           CSTR_EQUAL;
}

OutputSuggestion SuggestOutput(const std::wstring& input)
{
    const PathParts full = SplitPath(FullPath(input));
    OutputSuggestion suggestion;
    suggestion.folder = full.folder;
    // The dialog takes a folder without its last separator, but a drive's root with it.
    if (suggestion.folder.size() > 3 &&
        (suggestion.folder.back() == L'\\' || suggestion.folder.back() == L'/'))
        suggestion.folder.pop_back();
    // Without a written extension of its own, the first written format's.
    std::wstring stem = full.name, extension = FormatsBegin()->extensions[0];
    suggestion.filterIndex = OutputFilterIndex(FormatsBegin()->format);
    const size_t dot = stem.find_last_of(L'.');
    if (dot != std::wstring::npos) {
        if (const FormatInfo* own = WrittenFormatOfPath(full.name)) {
            extension = stem.substr(dot + 1); // as the user spelt it
            suggestion.filterIndex = OutputFilterIndex(own->format);
        }
        // The old extension goes even when its format isn't written: "scan.xyz" then becomes
        // "scan-ripple" with the first format's extension.
        stem.resize(dot);
    }
    suggestion.name = stem + L"-ripple." + extension;
    suggestion.extension = LowerExtension(suggestion.name);
    return suggestion;
}

// Wine's own call for the Unix name of a Windows path; absent on Windows.
typedef char*(__cdecl* UnixFileNameFn)(const wchar_t* path);

static UnixFileNameFn UnixFileName()
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? (UnixFileNameFn)(void*)GetProcAddress(kernel, "wine_get_unix_file_name")
                  : nullptr;
}

static std::wstring UnixPathOf(const std::wstring& path)
{
    const UnixFileNameFn unixName = UnixFileName();
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name)
        return std::wstring();
    const std::wstring result = Wide(name);
    // Wine allocates the name on the process heap and leaves it to the caller, so it is freed
    // here, once converted.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

static bool HasDrive(const std::wstring& path)
{
    return (path.size() >= 2 && path[1] == L':') || path.compare(0, 2, L"\\\\") == 0;
}

static wchar_t SeparatorOf(const std::wstring& input)
{
    if (input.find(L'/') != std::wstring::npos)
        return L'/';
    if (input.find(L'\\') != std::wstring::npos)
        return L'\\';
    return UnixFileName() ? L'/' : L'\\';
}

std::wstring UserFormOf(const std::wstring& chosen, const std::wstring& input)
{
    const std::wstring full = FullPath(chosen);
    const PathParts parts = SplitPath(full);
    // With input "pics/a.png", a chosen "b.png" in that same folder becomes "pics/b.png".
    if (SameText(SplitPath(FullPath(input)).folder, parts.folder))
        return SplitPath(input).folder + parts.name;
    std::wstring current = FullPath(L".");
    // The closing separator keeps "C:\work" from matching "C:\workshop\b.png"; a drive's root
    // already ends in one.
    if (!current.empty() && current.back() != L'\\')
        current += L'\\';
    if (full.size() > current.size() && SameText(full.substr(0, current.size()), current)) {
        std::wstring relative = full.substr(current.size());
        for (wchar_t& c : relative)
            if (c == L'\\')
                c = SeparatorOf(input);
        return relative;
    }
    // An empty Unix path, as on Windows, falls through to the full path.
    if (!HasDrive(input)) {
        const std::wstring unixPath = UnixPathOf(full);
        if (!unixPath.empty())
            return unixPath;
    }
    return full;
}
