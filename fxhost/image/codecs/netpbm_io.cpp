// Netpbm headers: P5, P6 and P7 parsed from the bytes a file starts with.
#include "image/codecs/netpbm_io.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/host_error.h"
#include "base/text_util.h"

// Larger numbers are all too large for an image, so parsing saturates here.
static const uint64_t kNumberCap = 1ull << 32;

// Reads the header's numbers and words, skipping white space and # comments.
class HeaderCursor
{
  public:
    HeaderCursor(const uint8_t* start, size_t size)
        : m_p(start), m_start(start), m_end(start + size)
    {
    }
    // Counted from where the cursor was set, not from the start of the file; ParseNetpbmHeader
    // sets it past the magic number and adds those two bytes back.
    size_t Offset() const { return (size_t)(m_p - m_start); }
    bool AtEnd() const { return m_p == m_end; }
    static bool IsSpace(uint8_t c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    void SkipSpaceAndComments()
    {
        // SkipComment stops on the line end, which the next turn then skips as white space, so
        // runs of comments and blanks go in one call.
        while (m_p < m_end && (IsSpace(*m_p) || *m_p == '#')) {
            if (*m_p == '#')
                SkipComment();
            else
                ++m_p;
        }
    }
    // The one white-space byte that ends a P5 or P6 header; a comment
    // there counts as the line end that closes it, as Netpbm reads it.
    void SkipHeaderEnd()
    {
        // Leaves the cursor on the comment's line end, the byte that Skip then takes. No further
        // white space may be skipped here, since a pixel byte can have the value of a space.
        if (m_p < m_end && *m_p == '#')
            SkipComment();
        Skip(1);
    }
    // A decimal number, saturated at kNumberCap, and its digits as written.
    bool Number(uint64_t* value, std::string* written)
    {
        SkipSpaceAndComments();
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            return false;
        const uint8_t* first = m_p;
        uint64_t n = 0;
        // Capping at each digit keeps n at 2^32 or less, so n * 10 + 9 cannot overflow 64 bits
        // however many digits follow: 4294967300 becomes 4294967296 and stays there.
        for (; m_p < m_end && *m_p >= '0' && *m_p <= '9'; ++m_p)
            n = std::min(n * 10 + (*m_p - '0'), kNumberCap);
        *value = n;
        written->assign((const char*)first, (size_t)(m_p - first));
        // A number that runs into the end of the bytes is refused, as more digits might have
        // followed. The delimiter is left unread for SkipHeaderEnd.
        return m_p < m_end && (IsSpace(*m_p) || *m_p == '#');
    }
    // One line, without its line feed; false when no line feed ends it.
    bool Line(std::string* line)
    {
        // Without a line feed neither the cursor nor line changes, so a repeated call fails in the
        // same way.
        const uint8_t* feed = (const uint8_t*)memchr(m_p, '\n', (size_t)(m_end - m_p));
        if (!feed)
            return false;
        line->assign((const char*)m_p, (size_t)(feed - m_p));
        m_p = feed + 1;
        return true;
    }
    void Skip(size_t count) { m_p += std::min(count, (size_t)(m_end - m_p)); }

  private:
    // From '#' up to the line end that closes the comment.
    void SkipComment()
    {
        while (m_p < m_end && *m_p != '\n' && *m_p != '\r')
            ++m_p;
    }

    // Stays within m_start and m_end; each method tests for the end before it reads a byte.
    const uint8_t* m_p;
    const uint8_t* m_start;
    const uint8_t* m_end;
};

[[noreturn]] static void FailHeader(const std::wstring& path, const std::string& what)
{
    FailInput("malformed Netpbm header in " + Quoted(path) + ": " + what);
}

bool LooksLikeNetpbm(const uint8_t* start, size_t size)
{
    // The size test comes first, so that the three bytes can be read.
    return size >= 3 && start[0] == 'P' && start[1] >= '1' && start[1] <= '7' &&
           (HeaderCursor::IsSpace(start[2]) || start[2] == '#');
}

// P5 and P6: width, height and maxval, then exactly one white-space byte;
// a comment may follow any of them, the magic number too.
static NetpbmHeader ParsePlainHeader(HeaderCursor& cursor, int depth, const std::wstring& path)
{
    NetpbmHeader header;
    header.depth = depth;
    if (!cursor.Number(&header.width, &header.widthText) ||
        !cursor.Number(&header.height, &header.heightText) ||
        !cursor.Number(&header.maxval, &header.maxvalText))
        FailHeader(path, "expected width, height and maxval");
    cursor.SkipHeaderEnd();
    header.bytes = cursor.Offset();
    return header;
}

static std::string Trimmed(const std::string& text)
{
    // The carriage return is trimmed too, so lines ending in CR LF give the same keywords and
    // values.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

static void ReadPamField(const std::string& keyword, const std::string& value, NetpbmHeader& header,
                         const std::wstring& path)
{
    // Where the number and its digits go; both pointers are null for a keyword that is not one of
    // the four.
    const std::pair<uint64_t*, std::string*> number =
        keyword == "WIDTH"    ? std::make_pair(&header.width, &header.widthText)
        : keyword == "HEIGHT" ? std::make_pair(&header.height, &header.heightText)
        : keyword == "DEPTH"  ? std::make_pair(&header.depth, &header.depthText)
        : keyword == "MAXVAL" ? std::make_pair(&header.maxval, &header.maxvalText)
                              : std::make_pair(nullptr, nullptr);
    if (keyword == "TUPLTYPE") {
        header.tupleType = value;
        return;
    }
    // Number wants a delimiter after the digits, and Line has removed the line feed. The string
    // must outlive the cursor, which points into it.
    std::string digits = value + "\n";
    HeaderCursor cursor((const uint8_t*)digits.data(), digits.size());
    // The null test must come first, as Number writes through both pointers. An empty value fails
    // in Number.
    if (!number.first || !cursor.Number(number.first, number.second))
        FailHeader(path, "unexpected line " + QuotedFileText(keyword + " " + value));
}

// P7: "KEYWORD value" lines up to ENDHDR.
static NetpbmHeader ParsePamHeader(HeaderCursor& cursor, const std::wstring& path)
{
    NetpbmHeader header;
    std::string line;
    // The result can be ignored: if no line feed is found, the loop's first call fails too and
    // reports it.
    cursor.Line(&line); // the rest of the magic number's line
    for (;;) {
        if (!cursor.Line(&line))
            FailHeader(path, "no ENDHDR line");
        line = Trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "ENDHDR")
            break;
        // On a line without a blank this is npos, so the whole line becomes the keyword and the
        // value is empty.
        const size_t space = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, space);
        ReadPamField(keyword, space == std::string::npos ? "" : Trimmed(line.substr(space)), header,
                     path);
    }
    header.bytes = cursor.Offset();
    // Zero stands for a missing line as well as a written 0; both are refused.
    if (!header.width || !header.height || !header.depth || !header.maxval)
        FailHeader(path, "WIDTH, HEIGHT, DEPTH and MAXVAL are all needed");
    return header;
}

static int PamChannels(const NetpbmHeader& header, const std::wstring& path)
{
    // A header without a TUPLTYPE line matches none of these and is refused below.
    const int channels = header.tupleType == "GRAYSCALE"   ? 1
                         : header.tupleType == "RGB"       ? 3
                         : header.tupleType == "RGB_ALPHA" ? 4
                                                           : 0;
    if (!channels)
        FailInput(Quoted(path) + " has TUPLTYPE " + QuotedFileText(header.tupleType) +
                  "; only GRAYSCALE, RGB and RGB_ALPHA are read");
    // Compared in 64 bits: a depth saturated at 2^32 would not fit an int.
    if (header.depth != (uint64_t)channels)
        FailHeader(path, "DEPTH " + FileTextExcerpt(header.depthText) + " does not fit TUPLTYPE " +
                             header.tupleType);
    return channels;
}

NetpbmHeader ParseNetpbmHeader(const uint8_t* start, size_t size, const std::wstring& path,
                               int* channels)
{
    // Passing this also means size is at least 3, so size - 2 below cannot wrap around.
    if (!LooksLikeNetpbm(start, size))
        FailHeader(path, "no magic number");
    const char kind = (char)start[1];
    if (kind < '5')
        FailInput(Quoted(path) + " is a Netpbm P" + std::string(1, kind) +
                  " file; only P5, P6 and P7 are read");
    HeaderCursor cursor(start + 2, size - 2);
    NetpbmHeader header = kind == '7' ? ParsePamHeader(cursor, path)
                                      : ParsePlainHeader(cursor, kind == '5' ? 1 : 3, path);
    // For "P5\n2 3\n255\n" the cursor counts 9 bytes after the magic number, so the pixels start
    // at byte 11.
    header.bytes += 2;
    *channels = kind == '7' ? PamChannels(header, path) : (int)header.depth;
    if (header.maxval != 255)
        FailInput(Quoted(path) + " has maxval " + FileTextExcerpt(header.maxvalText) +
                  "; only 255 is read");
    return header;
}

bool NetpbmHolds(NetpbmKind kind, int channels)
{
    switch (kind) {
    case NetpbmKind::Pgm:
        return channels == 1;
    case NetpbmKind::Ppm:
        return channels == 3;
    case NetpbmKind::Pam:
        return channels == 1 || channels == 3 || channels == 4;
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}
