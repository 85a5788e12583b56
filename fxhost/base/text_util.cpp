// Text conversions, number parsing and message pieces of fxhost.
#include "base/text_util.h"

#include <windows.h>

#include <cstdio>

static std::string Narrow(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(codePage, 0, text.data(), (int)text.size(), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(codePage, 0, text.data(), (int)text.size(), &result[0], size, nullptr,
                            nullptr);
    return result;
}

std::string Utf8(const std::wstring& text)
{
    return Narrow(text, CP_UTF8);
}

std::string Ansi(const std::wstring& text)
{
    return Narrow(text, CP_ACP);
}

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring result(size > 0 ? size : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &result[0], size);
    return result;
}

bool ParseInt32(const std::wstring& text, int32_t* value)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+'))
        i = 1;
    if (i == text.size())
        return false;
    // Accumulate the magnitude in 64 bits; the digit count bound keeps it exact.
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        magnitude = magnitude * 10 + (text[i] - L'0');
        if (magnitude > 2147483648LL)
            return false;
    }
    if (!negative && magnitude > 2147483647LL)
        return false;
    *value = (int32_t)(negative ? -magnitude : magnitude);
    return true;
}

std::vector<std::wstring> SplitCommas(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(L',', start);
        pieces.push_back(text.substr(start, comma - start));
        if (comma == std::wstring::npos)
            return pieces;
        start = comma + 1;
    }
}

std::string SystemMessage(unsigned long error)
{
    if (error == 0)
        return "the system gave no reason";
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, (wchar_t*)&buffer, 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    if (text.empty()) {
        char code[32];
        snprintf(code, sizeof code, "system error 0x%08lX", error);
        return code;
    }
    return Utf8(text);
}

std::string Quoted(const std::wstring& path)
{
    return "'" + Utf8(path) + "'";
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

std::wstring CommandLineArgument(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::vector<std::string> BlankSeparatedFields(const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        while (start < text.size() && (unsigned char)text[start] <= ' ')
            ++start;
        if (start == text.size())
            return fields;
        size_t end = start;
        while (end < text.size() && (unsigned char)text[end] > ' ')
            ++end;
        fields.push_back(text.substr(start, end - start));
        start = end;
    }
}
