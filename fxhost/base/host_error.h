// fxhost's exit codes and the one error type its units throw: a message for
// the user's one-line report and the exit code it leads to; the errors and
// warnings of reading and writing files, and the excerpts of file text they
// quote.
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

// "cannot read 'PATH': REASON", an input error.
[[noreturn]] void FailRead(const std::wstring& path, const std::string& reason);
// "cannot write 'PATH': REASON", an error of the run itself (exit 1: the
// input was read by then), whether the disk, the system or memory refused
// the write; outOfMemory says which it was, for the callers' reasons.
[[noreturn]] void FailWrite(const std::wstring& path, const std::string& reason,
                            bool outOfMemory = false);
// The reason written when a writer runs out of memory.
extern const char kNoMemoryToWrite[];
// True when a library's message says that it ran out of memory.
bool SaysOutOfMemory(const std::string& message);

// One line on stderr about the input that does not stop the run.
void Warn(const std::string& message);

// How many characters of a file's text a message shows.
const size_t kFileTextExcerpt = 40;
// Text read from a file, made safe to show on any terminal: at most
// kFileTextExcerpt characters of it (then "..."), with control characters,
// the backslash and bytes that are not UTF-8 written as "\x1b" and "\\".
std::string FileTextExcerpt(const std::string& text);
// "'<excerpt>'": FileTextExcerpt in quotes, for messages.
std::string QuotedFileText(const std::string& text);
