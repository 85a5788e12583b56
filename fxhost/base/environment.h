// Reading the environment: the settings that fxhost's launcher, a batch's
// parent and the tests hand a process in its environment variables.
#pragma once

#include <optional>
#include <string>

// The variable's value; none when it is not set or empty.
std::optional<std::wstring> EnvironmentText(const wchar_t* name);
// The decimal number the variable holds as a whole (blanks before it, a
// sign, a fraction and an exponent allowed); none when it is not set or
// holds anything else.
std::optional<double> EnvironmentNumber(const wchar_t* name);
