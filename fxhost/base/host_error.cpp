// The one-line errors and warnings of reading and writing files.
#include "base/host_error.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/text_util.h"

const char kNoMemoryToWrite[] = "not enough memory to encode it; nothing written";

void FailRead(const std::wstring& path, const std::string& reason)
{
    FailInput("cannot read " + Quoted(path) + ": " + reason);
}

void FailWrite(const std::wstring& path, const std::string& reason, bool)
{
    throw HostError(kExitEffectFailed, "cannot write " + Quoted(path) + ": " + reason);
}

bool SaysOutOfMemory(const std::string& message)
{
    std::string lower = message;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (char)tolower((unsigned char)c); });
    return lower.find("out of memory") != std::string::npos ||
           lower.find("insufficient memory") != std::string::npos ||
           lower.find("cannot allocate") != std::string::npos;
}

void Warn(const std::string& message)
{
    fprintf(stderr, "fxhost: %s\n", message.c_str());
}
