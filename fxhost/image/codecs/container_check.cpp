// The size a BMP header promises, the block walk of a GIF and the chunk
// walk of a PNG with its CRC-32 checks.
#include "image/codecs/container_check.h"

#include <cstring>
#include <vector>

#include "base/host_error.h"
#include "base/text_util.h"
#include "image/image.h"

// BMP: the file header, then the info header.
static const uint32_t kBmpUncompressed = 0, kBmpBitFields = 3;

// The size is tested first, so a file shorter than the signature is turned down without its bytes
// being touched.
bool LooksLikeBmp(const uint8_t* start, size_t size)
{
    return size >= 2 && start[0] == 'B' && start[1] == 'M';
}

bool LooksLikeGif(const uint8_t* start, size_t size)
{
    return size >= 6 && (memcmp(start, "GIF87a", 6) == 0 || memcmp(start, "GIF89a", 6) == 0);
}

static uint32_t Little32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 as a
    // plain int would overflow into the sign.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint16_t Little16(const uint8_t* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

void CheckBmpHeader(const uint8_t* head, size_t headSize, uint64_t size, const std::wstring& path)
{
    // The fields read below end with the compression at info bytes 16 to 19, the last of the 34
    // that this test guarantees.
    if (headSize < kBmpHeadBytes)
        FailRead(path, "the file ends early, in its header");
    const uint8_t* info = head + kBmpFileHeader;
    const uint32_t pixelsAt = Little32(head + 10);
    if (Little32(info) < 40) // the old 12-byte header is left to the decoder
        return;
    const int32_t width = (int32_t)Little32(info + 4);
    const int32_t height = (int32_t)Little32(info + 8);
    const uint16_t bits = Little16(info + 14);
    const uint32_t compression = Little32(info + 16);
    // The length of compressed rows does not follow from the picture's size, so the arithmetic
    // below holds only for plain and bit-field pixels.
    if (compression != kBmpUncompressed && compression != kBmpBitFields)
        return;
    if (width <= 0 || height == 0 || bits == 0 || bits > 32)
        FailRead(path, "not a BMP: bad header");
    // A negative height marks rows stored from the top down. It is widened before being negated
    // because the lowest 32-bit value has no positive 32-bit counterpart.
    const uint64_t rows = height < 0 ? (uint64_t) - (int64_t)height : (uint64_t)height;
    // A picture too large to hold is refused as such, before its length is looked at.
    try {
        CheckedImageBytes((uint64_t)width, rows, bits == 32 ? 4 : 3);
    } catch (const HostError& error) {
        FailRead(path, error.what());
    }
    // Rows are padded to whole four-byte units: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes for 15 bytes of pixels.
    const uint64_t stride = ((uint64_t)width * bits + 31) / 32 * 4;
    if ((uint64_t)pixelsAt + stride * rows > size)
        FailRead(path, "the file ends early, before its last row of pixels");
}

bool BmpPaletteIsGrey(const uint8_t* head, size_t size)
{
    // The count of used colours sits at info bytes 32 to 35, so 14 + 36 = 50 bytes must be there
    // before it is read.
    if (size < kBmpHeadBytes + 16)
        return false;
    const uint8_t* info = head + kBmpFileHeader;
    const uint32_t infoSize = Little32(info);
    const uint16_t bits = Little16(info + 14);
    if (infoSize < 40 || infoSize > kBmpLongestInfo || bits == 0 || bits > 8)
        return false;
    const uint32_t used = Little32(info + 32);
    // Zero means a full table, and a count beyond what the bits can index is cut to that: at 4
    // bits, both 0 and 300 give 16 colours.
    const uint32_t colours = used == 0 || used > (1u << bits) ? 1u << bits : used;
    const size_t tableAt = kBmpFileHeader + infoSize;
    if (size < tableAt + (size_t)colours * 4)
        return false;
    for (uint32_t i = 0; i < colours; ++i) {
        // Entries are blue, green, red and a fourth byte that plays no part in the colour, hence
        // the step of 4 and the three-way comparison.
        const uint8_t* bgr = head + tableAt + (size_t)i * 4;
        if (bgr[0] != bgr[1] || bgr[1] != bgr[2])
            return false;
    }
    return true;
}

// A cursor over the GIF's bytes that fails in words at their end.
class GifCursor
{
  public:
    GifCursor(const std::vector<uint8_t>& bytes, const std::wstring& path)
        : m_bytes(bytes), m_path(path)
    {
    }
    bool AtEnd() const { return m_at >= m_bytes.size(); }
    uint8_t Byte()
    {
        Need(1);
        return m_bytes[m_at++];
    }
    void Skip(size_t count)
    {
        Need(count);
        m_at += count;
    }
    // Sub-blocks up to and with the empty one that ends them.
    void SkipSubBlocks()
    {
        // The data bytes 02 AA BB 00 move the cursor by four: a length, its two bytes, then the
        // empty block.
        for (uint8_t length = Byte(); length != 0; length = Byte())
            Skip(length);
    }

  private:
    void Need(size_t count)
    {
        // Byte and Skip both call this before they move, so m_at never passes the size and the
        // subtraction cannot wrap, as adding a large count to m_at could.
        if (m_bytes.size() - m_at < count)
            FailRead(m_path, "the file ends early");
    }
    // Both members are references, so the bytes and the path must outlive the cursor.
    const std::vector<uint8_t>& m_bytes;
    const std::wstring& m_path;
    size_t m_at = 0;
};

static size_t ColourTableBytes(uint8_t flags)
{
    // The top bit says whether a table follows, and the low three bits give its size: 0x80 means 2
    // colours or 6 bytes, 0x87 means 256 colours or 768 bytes.
    return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
}

void CheckGifBytes(const std::vector<uint8_t>& bytes, const std::wstring& path)
{
    GifCursor cursor(bytes, path);
    cursor.Skip(6 + 4); // signature and screen size
    const uint8_t screenFlags = cursor.Byte();
    const bool screenColours = ColourTableBytes(screenFlags) != 0;
    // The 2 bytes are the background colour's index and the pixel aspect ratio, which stand
    // between the flags and the table.
    cursor.Skip(2 + ColourTableBytes(screenFlags));
    bool sawImage = false;
    while (!cursor.AtEnd()) {
        const uint8_t introducer = cursor.Byte();
        if (introducer == 0x3B) // the trailer
            return;
        if (introducer == 0x21) { // an extension: its label, then sub-blocks
            cursor.Skip(1);
            cursor.SkipSubBlocks();
        } else if (introducer == 0x2C) { // an image: descriptor, table, LZW data
            // The picture's left, top, width and height, two bytes each.
            cursor.Skip(8);
            const uint8_t flags = cursor.Byte();
            // The platform's decoder crashes on a picture with no colours.
            if (!screenColours && ColourTableBytes(flags) == 0)
                FailRead(path, "the file is damaged (a picture without a colour table)");
            // The extra byte is the LZW minimum code size, which precedes the data's sub-blocks.
            cursor.Skip(ColourTableBytes(flags) + 1);
            cursor.SkipSubBlocks();
            sawImage = true;
        } else {
            FailRead(path, "the file is damaged (a block of unknown kind)");
        }
    }
    // Reached only when the bytes run out between blocks with no trailer, which is accepted once a
    // picture has been walked whole.
    if (!sawImage)
        FailRead(path, "the file ends early, before its first picture");
}

static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk's data may be at most 2^31 - 1 bytes long.
static const uint32_t kMaxChunkLength = 0x7FFFFFFFu;

bool LooksLikePng(const uint8_t* start, size_t size)
{
    return size >= sizeof kSignature && memcmp(start, kSignature, sizeof kSignature) == 0;
}

// The CRC-32 of the PNG format (reflected polynomial 0xEDB88320), continued
// from crc over the bytes.
static uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t size)
{
    static uint32_t table[256];
    if (!table[1])
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The mask 0 - (c & 1) is all ones when the bit shifted out is set and zero otherwise,
            // so the polynomial is applied without a branch.
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            table[n] = c;
        }
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

static uint32_t BigEndian(const uint8_t* bytes)
{
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

[[noreturn]] static void FailPng(const std::wstring& path, const std::string& what)
{
    FailInput(Quoted(path) + " is a damaged PNG file: " + what);
}

void CheckPngStream(ByteReader& file, uint64_t size, const std::wstring& path)
{
    // Counts the bytes not yet consumed. Every read is checked against it first, so a short file
    // is reported in PNG terms and not as a failed read.
    uint64_t left = size;
    uint8_t signature[sizeof kSignature];
    if (left < sizeof signature)
        FailPng(path, "no PNG signature");
    file.ReadAll(signature, sizeof signature);
    if (!LooksLikePng(signature, sizeof signature))
        FailPng(path, "no PNG signature");
    left -= sizeof signature;
    for (;;) {
        uint8_t head[8];
        if (left < sizeof head)
            FailPng(path, "it ends before its IEND chunk");
        file.ReadAll(head, sizeof head);
        left -= sizeof head;
        const uint32_t length = BigEndian(head);
        const std::string type = FileTextExcerpt(std::string((const char*)head + 4, 4));
        // The 4 is the CRC after the data. The sum is made in 64 bits so that a length near the
        // 32-bit limit cannot wrap and pass.
        if (length > kMaxChunkLength || (uint64_t)length + 4 > left)
            FailPng(path, "its " + type + " chunk runs past the end of the file");
        // The CRC covers the chunk's type and data but not its length. It starts from all ones and
        // is inverted at the end, hence the ~crc in the comparison below.
        uint32_t crc = UpdateCrc(0xFFFFFFFFu, head + 4, 4);
        uint8_t buffer[16384];
        for (uint32_t done = 0; done < length;) {
            // The data goes through a fixed buffer, so a chunk's claimed length never sets the
            // memory used: 40000 bytes are read as 16384, 16384 and 7232.
            const uint32_t piece = length - done < sizeof buffer ? length - done : sizeof buffer;
            file.ReadAll(buffer, piece);
            crc = UpdateCrc(crc, buffer, piece);
            done += piece;
        }
        uint8_t stored[4];
        file.ReadAll(stored, sizeof stored);
        left -= (uint64_t)length + 4;
        if (BigEndian(stored) != ~crc)
            FailPng(path, "the checksum of its " + type + " chunk does not match");
        // Tested after the checksum, so IEND itself must be whole too; bytes that follow it are
        // not looked at.
        if (type == "IEND")
            return;
    }
}
