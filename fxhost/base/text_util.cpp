// Text conversions, number parsing and message pieces of fxhost.
#include "base/text_util.h"

#include <windows.h>

#include <cstdio>

// Converts text between wide and byte forms, parses and splits it, and builds pieces of messages.
// Narrow does the work of both Utf8 and Ansi, which differ only in the code page; SystemMessage
// and Quoted build on Utf8. Each conversion calls the system twice, first to measure and then to
// fill a string of that size. Nothing is kept between calls.
static std::string Narrow(const std::wstring& text, UINT codePage)
{
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(codePage, 0, text.data(), (int)text.size(), nullptr, 0,
                                         nullptr, nullptr);
    // A size of 0 means the conversion failed; the result is then an empty string.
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
    // Refuses empty text and a sign with no digit after it.
    if (i == text.size())
        return false;
    // Accumulate the magnitude in 64 bits; the digit count bound keeps it exact.
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        magnitude = magnitude * 10 + (text[i] - L'0');
        // Tested after each digit, so the next multiplication starts from at most 2147483648 and
        // cannot overflow 64 bits. That value itself passes, since "-2147483648" is in range;
        // without the minus it is refused after the loop.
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
        // At the last piece comma is npos and substr stops at the end of the text. "a," gives "a"
        // and "", and empty text gives one empty piece.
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
    // The system allocated the buffer, so the text is copied before LocalFree releases it.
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
        // Backslashes matter to the C runtime only before a quote: there each is doubled and one
        // more escapes the quote, so \" becomes \\\". Before other characters they stay as
        // counted.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows these, so they are doubled; otherwise the last one would escape
    // it.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::vector<std::string> BlankSeparatedFields(const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        // The cast keeps bytes from 0x80 up from being negative, and so blank, where char is
        // signed.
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
