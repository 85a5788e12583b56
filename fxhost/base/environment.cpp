// The one reader of environment variables for fxhost.
#include "base/environment.h"

#include <windows.h>

#include <cwchar>

std::optional<std::wstring> EnvironmentText(const wchar_t* name)
{
    // The size with room for the terminating zero; 0 when it is not set.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size <= 1)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, &value[0], size);
    // Another thread may have changed the variable in between.
    if (length == 0 || length >= size)
        return std::nullopt;
    value.resize(length);
    return value;
}

std::optional<double> EnvironmentNumber(const wchar_t* name)
{
    const std::optional<std::wstring> text = EnvironmentText(name);
    if (!text)
        return std::nullopt;
    wchar_t* end = nullptr;
    const double number = wcstod(text->c_str(), &end);
    if (end == text->c_str() || *end != L'\0')
        return std::nullopt;
    return number;
}
