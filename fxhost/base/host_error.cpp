// The one-line errors and warnings of reading and writing files, and the
// excerpts of a file's text that they quote. Portable: the parsers that use
// them also build natively, for fuzzing.
#include "base/host_error.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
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

// The length of the well-formed UTF-8 sequence at text[at] of a character
// that is not a control character, or 0.
static size_t Utf8Printable(const std::string& text, size_t at)
{
    const unsigned char lead = (unsigned char)text[at];
    if (lead >= 0x20 && lead < 0x7F)
        return 1;
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || text.size() - at < length)
        return 0;
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = (unsigned char)text[at + i];
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates, values past U+10FFFF and the C1 controls.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
        (code >= 0x80 && code <= 0x9F))
        return 0;
    return length;
}

std::string FileTextExcerpt(const std::string& text)
{
    std::string quoted;
    size_t shown = 0, at = 0;
    for (; at < text.size() && shown < kFileTextExcerpt; ++shown) {
        const size_t length = Utf8Printable(text, at);
        if (length == 1 && text[at] == '\\') {
            quoted += "\\\\";
        } else if (length > 0) {
            quoted.append(text, at, length);
        } else {
            char escape[8];
            snprintf(escape, sizeof escape, "\\x%02x", (unsigned char)text[at]);
            quoted += escape;
        }
        at += length > 0 ? length : 1;
    }
    return at < text.size() ? quoted + "..." : quoted;
}

std::string QuotedFileText(const std::string& text)
{
    return "'" + FileTextExcerpt(text) + "'";
}
