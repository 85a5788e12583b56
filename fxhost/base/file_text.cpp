// Text read from a file, made safe to show in a message. Apart from the
// Win32 text conversions, so that the parsers that quote file text also
// build natively, for fuzzing.
#include <cstdint>
#include <cstdio>

#include "base/text_util.h"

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
