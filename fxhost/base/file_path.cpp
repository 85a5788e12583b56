// Cutting paths into folder, name and extension.
#include "base/file_path.h"

#include <cwctype>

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
