// The text conversions that fxhost takes from Win32, for the native build:
// a wide text here is UTF-32, written out as UTF-8 (a value that is no
// character becomes U+FFFD, as Win32's conversion does for a lone
// surrogate).
#include "base/text_util.h"

// The UTF-8 bytes of one code point.
static void AppendUtf8(std::string& out, uint32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | c >> 6);
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | c >> 12);
        out += (char)(0x80 | (c >> 6 & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | c >> 18);
        out += (char)(0x80 | (c >> 12 & 0x3F));
        out += (char)(0x80 | (c >> 6 & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        AppendUtf8(out, (uint32_t)c);
    return out;
}

std::string Quoted(const std::wstring& path)
{
    return "'" + Utf8(path) + "'";
}
