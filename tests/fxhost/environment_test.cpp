// fxhost's reader of environment variables, in-process: which values are
// numbers, and that a value of any length comes back whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "base/environment.h"

namespace
{

const wchar_t kName[] = L"FXHOST_ENVIRONMENT_TEST";

// Sets the test's variable (null: removes it) for one test and removes it after.
class TestVariable
{
  public:
    explicit TestVariable(const wchar_t* value) { SetEnvironmentVariableW(kName, value); }
    ~TestVariable() { SetEnvironmentVariableW(kName, nullptr); }
};

TEST(Environment, NumbersAreWholeValuesOnly)
{
    const struct {
        const wchar_t* value; // null: not set
        std::optional<double> number;
    } cases[] = {
        {nullptr, std::nullopt}, {L"", std::nullopt},  {L"4", 4.0},          {L"2.5", 2.5},
        {L"-1", -1.0},           {L" 3", 3.0},         {L"1e2", 100.0},      {L"3 ", std::nullopt},
        {L"3x", std::nullopt},   {L"x", std::nullopt}, {L"-", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? testing::PrintToString(std::wstring(c.value)) : "not set");
        const TestVariable variable(c.value);
        EXPECT_EQ(c.number, EnvironmentNumber(kName));
    }
}

// A path in the variable may be longer than any fixed buffer.
TEST(Environment, TextsOfAnyLengthComeBackWhole)
{
    for (size_t length : {1u, 31u, 32u, 260u, 520u, 4000u}) {
        SCOPED_TRACE(length);
        std::wstring value(length, L'a');
        value.back() = L'z';
        const TestVariable variable(value.c_str());
        EXPECT_EQ(std::optional<std::wstring>(value), EnvironmentText(kName));
    }
    const TestVariable unset(nullptr);
    EXPECT_EQ(std::nullopt, EnvironmentText(kName));
}

} // namespace
