// The line format of a batch's pipes.
#include "commands/batch/batch_protocol.h"

#include <cstdlib>

// Builds, sends and takes apart the one-line messages that a batch's parent and workers exchange.
// FailLine and ParseReply share one failure prefix, so a change to the format has to reach both.
// WriteLine adds the line feed that ReadLine strips.
const wchar_t kBatchWorkerFlag[] = L"--batch-worker";
const wchar_t kBatchStopVariable[] = L"FXHOST_BATCH_STOP";
const wchar_t kBatchWorkerVariable[] = L"FXHOST_BATCH_WORKER";
const char kReadyLine[] = "ready";
const char kOkLine[] = "ok";

static const char kFailWord[] = "fail ";

bool ReadLine(HANDLE pipe, std::string* line)
{
    line->clear();
    // One byte at a time: the lines are short, and nothing past the line
    // feed may be taken from the pipe.
    for (;;) {
        char c;
        DWORD read = 0;
        if (!ReadFile(pipe, &c, 1, &read, nullptr) || read == 0)
            return !line->empty();
        if (c == '\n')
            return true;
        *line += c;
    }
}

bool WriteLine(HANDLE pipe, const std::string& line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    return WriteFile(pipe, text.data(), (DWORD)text.size(), &written, nullptr) &&
           written == text.size();
}

std::string FailLine(int code, const std::string& message)
{
    std::string line = kFailWord + std::to_string(code) + " " + message;
    // A line break kept in the message would end the reply early, and the reader would take the
    // rest for another reply.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

bool ParseReply(const std::string& line, int* code, std::string* message)
{
    message->clear();
    if (line == kOkLine || line == kReadyLine) {
        *code = 0;
        return true;
    }
    if (line.compare(0, sizeof kFailWord - 1, kFailWord) != 0)
        return false;
    const char* start = line.c_str() + sizeof kFailWord - 1;
    char* end = nullptr;
    const long value = strtol(start, &end, 10);
    // "fail 3 no room" gives code 3 and "no room"; "fail 0 x" and "fail 3" are refused, since 0
    // means success and the space is required.
    if (end == start || value <= 0 || *end != ' ')
        return false;
    *code = (int)value;
    *message = end + 1;
    return true;
}
