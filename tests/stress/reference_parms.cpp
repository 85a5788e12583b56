// The reference reading and writing of parameter texts. Positions are offsets into the
// text; the terminating zero is at offset size(), and nothing past it exists.
#include "reference_parms.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Reads a parameter text into a record independently of the module, and writes a record back as
// text. ExpectedParms asks a TextReader for the start of each field and for the number there, then
// derives the direction id from the degrees. The reader steps from character to character by the
// lead-byte ranges AnsiRules took from the process's ANSI code page on its first call. If that
// query fails, the ranges stay zero and each byte counts as one character.
const CodePageRules& AnsiRules()
{
    static const CodePageRules rules = [] {
        CodePageRules r = {};
        r.codePage = GetACP();
        CPINFO info;
        if (GetCPInfo(CP_ACP, &info)) {
            memcpy(r.leadRanges, info.LeadByte, sizeof r.leadRanges);
            r.maxCharSize = info.MaxCharSize;
            r.doubleByte = info.MaxCharSize > 1;
        }
        return r;
    }();
    return rules;
}

namespace
{

class TextReader
{
  public:
    explicit TextReader(const std::string& text) : text_(text), rules_(AnsiRules()) {}

    static const size_t kNone = (size_t)-1;

    // The field's start, or kNone when the text has no field n.
    size_t Field(int32_t n) const
    {
        // Walks over the n fields before the wanted one. In "45 1", field 1 ends the first field
        // at the space at offset 2 and starts at 3. A quoted field ends at its closing quote
        // instead. A text ending right after a delimiter yields size(), which Number reads as 0.
        size_t position = SkipBlanks(0);
        for (int32_t i = 0; i < n; ++i) {
            size_t delimiter =
                Code(position) == '"' ? Find(Next(position), '"') : Find(position, ' ');
            if (delimiter == kNone)
                return kNone;
            position = SkipBlanks(Next(delimiter));
        }
        return position;
    }

    int32_t Number(size_t position) const
    {
        // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967297" reads
        // as 1. A minus sign counts wherever it stands, so "4-5" is -45, and control characters
        // are skipped.
        uint32_t value = 0;
        bool negative = false;
        for (; position < text_.size(); position = Next(position)) {
            const unsigned code = Code(position);
            if (code == '-')
                negative = true;
            else if (code >= '0' && code <= '9')
                value = value * 10u + (code - '0');
            else if (code >= 32)
                break;
        }
        return (int32_t)(negative ? 0u - value : value);
    }

  private:
    uint8_t Byte(size_t position) const
    {
        return position < text_.size() ? (uint8_t)text_[position] : 0;
    }

    // The lead-byte test of stepping, by the code page's ranges.
    bool InLeadRange(uint8_t byte) const
    {
        const BYTE* ranges = rules_.leadRanges;
        if (ranges[0] == 0 || byte < ranges[0])
            return false;
        for (int i = 0; i < MAX_LEADBYTES / 2 && ranges[2 * i] != 0; ++i)
            if (byte >= ranges[2 * i] && byte <= ranges[2 * i + 1])
                return true;
        return false;
    }

    size_t Next(size_t position) const
    {
        // A lead byte at the very end would step past the text, so the step is capped at size().
        return std::min(position + (InLeadRange(Byte(position)) ? 2 : 1), text_.size());
    }

    unsigned Code(size_t position) const
    {
        // The trail byte goes into the high half, so a trail byte equal to a quote or space is not
        // taken for a delimiter.
        const uint8_t byte = Byte(position);
        if (rules_.doubleByte && IsDBCSLeadByte(byte))
            return byte | (unsigned)Byte(position + 1) << 8;
        return byte;
    }

    size_t SkipBlanks(size_t position) const
    {
        while (position < text_.size() && Code(position) <= 32)
            position = Next(position);
        return position;
    }

    size_t Find(size_t position, unsigned code) const
    {
        for (; position < text_.size(); position = Next(position))
            if (Code(position) == code)
                return position;
        return kNone;
    }

    const std::string& text_;
    const CodePageRules& rules_;
};

} // namespace

int32_t ExpectedDirectionId(int32_t degrees)
{
    // The remainder keeps the sign of degrees, so -90 stays -90 and gives 222, whereas 90 falls in
    // the sector up to 112 and gives 219.
    const int32_t r = degrees % 360;
    if (r > 337 || r < 22)
        return 222;
    static const struct {
        int32_t upTo, id;
    } sectors[] = {{67, 221},  {112, 219}, {157, 216}, {202, 217},
                   {247, 218}, {292, 220}, {337, 223}};
    for (const auto& sector : sectors)
        if (r <= sector.upTo)
            return sector.id;
    return 222;
}

RippleParms ExpectedParms(const std::string* text)
{
    RippleParms record = {90, 1, 0, 100, 0};
    if (text) {
        TextReader reader(*text);
        int32_t* fields[] = {&record.degrees, &record.clockwise, &record.width,
                             &record.highQuality};
        // With a text present, a missing field becomes 0 rather than keeping its default: "45"
        // leaves clockwise, width and highQuality at 0.
        for (int n = 0; n < 4; ++n) {
            const size_t start = reader.Field(n);
            *fields[n] = start == TextReader::kNone ? 0 : reader.Number(start);
        }
    }
    record.directionId = ExpectedDirectionId(record.degrees);
    return record;
}

std::string ParmsText(const RippleParms& record)
{
    char text[64];
    sprintf(text, "%d %d %d %d", (int)record.degrees, (int)record.clockwise, (int)record.width,
            (int)record.highQuality);
    return text;
}
