// Cutting paths into folder, name and extension, and making them full.
#include "base/file_path.h"

#include <windows.h>

#include <cwctype>

#include "base/text_util.h"

// Wine's own conversion of a Unix path into a drive path, allocated on the
// process heap; the platform has it only under Wine.
typedef WCHAR*(CDECL* UnixToDosFn)(const char* unixPath);

PathParts SplitPath(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L"\\/:");
    if (separator == std::wstring::npos)
        return PathParts{std::wstring(), path};
    return PathParts{path.substr(0, separator + 1), path.substr(separator + 1)};
}

std::wstring LowerExtension(const std::wstring& path)
{
    const std::wstring name = SplitPath(path).name;
    const size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos)
        return std::wstring();
    std::wstring extension = name.substr(dot + 1);
    for (wchar_t& c : extension)
        c = (wchar_t)std::towlower(c);
    return extension;
}

static bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// A character that no Windows file or folder name may hold; ':' is one but
// for a drive letter's, which the caller leaves out.
static bool UnusableInNames(wchar_t c)
{
    return c < 32 || wcschr(L"\"<>|?*:", c) != nullptr;
}

std::string UnusableNameReason(const std::wstring& path)
{
    // "\\?\" paths are the system's own spelling; a drive's colon is allowed.
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return std::string();
    const size_t start = path.size() >= 2 && path[1] == L':' ? 2 : 0;
    for (size_t i = start; i < path.size(); ++i) {
        if (IsSeparator(path[i]) || !UnusableInNames(path[i]))
            continue;
        size_t end = i;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string held =
            path[i] < 32 ? "a control character" : "'" + Utf8(std::wstring(1, path[i])) + "'";
        return Quoted(path.substr(0, end)) + " is a name Windows cannot use (it holds " + held +
               ")";
    }
    return std::string();
}

std::wstring FolderOf(const std::wstring& path)
{
    std::wstring folder = SplitPath(path).folder;
    // A root ("/", "C:\") keeps its separator: without it, it names another place.
    while (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != L':')
        folder.pop_back();
    return folder;
}

PathKind KindOf(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

std::wstring SystemPath(const std::wstring& path)
{
    if (path.empty() || path[0] != L'/')
        return path;
    const auto unixToDos = (UnixToDosFn)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                                              "wine_get_dos_file_name");
    if (!unixToDos)
        return path;
    WCHAR* dos = unixToDos(Utf8(path).c_str());
    if (!dos)
        return path;
    const std::wstring result(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

std::wstring AbsolutePath(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    const std::wstring fullA = AbsolutePath(a), fullB = AbsolutePath(b);
    return CompareStringOrdinal(fullA.c_str(), (int)fullA.size(), fullB.c_str(), (int)fullB.size(),
                                TRUE) == CSTR_EQUAL;
}
