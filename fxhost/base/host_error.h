// fxhost's exit codes and the one error type its units throw: a message for
// the user's one-line report and the exit code it leads to.
#pragma once

#include <stdexcept>
#include <string>

enum ExitCode {
    kExitOk = 0,
    kExitEffectFailed = 1, // the module ran and reported failure
    kExitUsage = 2,        // usage, input, module or output-file errors
    kExitCancelled = 3,    // the user cancelled the render (Ctrl-C)
};

class HostError : public std::runtime_error
{
  public:
    HostError(int exitCode, const std::string& message)
        : std::runtime_error(message), m_exitCode(exitCode)
    {
    }
    int ExitCode() const { return m_exitCode; }

  private:
    int m_exitCode;
};

// Throws a HostError with exit code kExitUsage.
[[noreturn]] inline void FailInput(const std::string& message)
{
    throw HostError(kExitUsage, message);
}
