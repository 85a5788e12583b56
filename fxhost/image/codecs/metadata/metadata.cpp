// EXIF blocks read and patched in place (only values that fit their entry
// change, so no offset in the block moves), and the XMP orientation edit.
#include "image/codecs/metadata/metadata.h"

#include <cmath>
#include <cstring>

#include "image/codecs/metadata/exif_ifd.h"

// A one-inch figure converted to a whole number per metre is off by at most
// half a pixel per metre: 0.0127 per inch.
static const double kInchTolerance = 0.013;

namespace
{

// Reads a TIFF-structured block in its own byte order; every read is
// bounds-checked and a bad offset reads as absent. Writes go to the block
// given as writable and stay inside it.
class TiffBlock
{
  public:
    explicit TiffBlock(const std::vector<uint8_t>& bytes) : m_bytes(bytes)
    {
        m_valid = bytes.size() >= 8 && ((bytes[0] == 'I' && bytes[1] == 'I' && U16(2) == 42) ||
                                        (bytes[0] == 'M' && bytes[1] == 'M' && U16(2) == 42));
    }
    explicit TiffBlock(std::vector<uint8_t>& bytes) : TiffBlock((const std::vector<uint8_t>&)bytes)
    {
        m_writable = bytes.data();
    }
    bool Valid() const { return m_valid; }
    uint32_t FirstIfd() const { return U32(4); }

    uint16_t U16(size_t at) const
    {
        if (at + 2 > m_bytes.size())
            return 0;
        const uint8_t* p = &m_bytes[at];
        return Little() ? (uint16_t)(p[0] | p[1] << 8) : (uint16_t)(p[0] << 8 | p[1]);
    }
    uint32_t U32(size_t at) const
    {
        if (at + 4 > m_bytes.size())
            return 0;
        const uint8_t* p = &m_bytes[at];
        return Little() ? (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                              (uint32_t)p[3] << 24
                        : (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    }
    void PutU16(size_t at, uint16_t value)
    {
        for (int i = 0; i < 2 && m_writable && at + 2 <= m_bytes.size(); ++i)
            m_writable[at + (Little() ? i : 1 - i)] = (uint8_t)(value >> (8 * i));
    }
    void PutU32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4 && m_writable && at + 4 <= m_bytes.size(); ++i)
            m_writable[at + (Little() ? i : 3 - i)] = (uint8_t)(value >> (8 * i));
    }

    // The offset of the directory's entry for the tag, or 0.
    size_t Entry(uint32_t ifd, uint16_t tag) const
    {
        const uint16_t count = U16(ifd);
        if (ifd == 0 || (uint64_t)ifd + 2 + 12ull * count > m_bytes.size())
            return 0;
        for (uint16_t i = 0; i < count; ++i) {
            const size_t entry = ifd + 2 + 12u * i;
            if (U16(entry) == tag)
                return entry;
        }
        return 0;
    }
    // The offset just past the directory's entries, where the next one's offset is.
    size_t NextIfdField(uint32_t ifd) const
    {
        const uint16_t count = U16(ifd);
        const uint64_t at = (uint64_t)ifd + 2 + 12ull * count;
        return ifd && at + 4 <= m_bytes.size() ? (size_t)at : 0;
    }
    // A SHORT or LONG value of one count.
    bool Integer(size_t entry, uint32_t* value) const
    {
        if (!entry || U32(entry + 4) != 1)
            return false;
        const uint16_t type = U16(entry + 2);
        if (type == kTypeShort)
            *value = U16(entry + 8);
        else if (type == kTypeLong)
            *value = U32(entry + 8);
        else
            return false;
        return true;
    }
    double Rational(size_t entry) const
    {
        if (!entry || U16(entry + 2) != kTypeRational || U32(entry + 4) != 1)
            return 0;
        const uint32_t at = U32(entry + 8);
        const uint32_t denominator = U32(at + 4);
        return denominator ? (double)U32(at) / denominator : 0;
    }
    // Swaps the type, count and value of two entries (found by Entry, so inside the block).
    void SwapEntryValues(size_t a, size_t b)
    {
        if (!m_writable)
            return;
        uint8_t held[10];
        memcpy(held, m_writable + a + 2, 10);
        memcpy(m_writable + a + 2, m_writable + b + 2, 10);
        memcpy(m_writable + b + 2, held, 10);
    }

  private:
    bool Little() const { return m_bytes[0] == 'I'; }

    const std::vector<uint8_t>& m_bytes;
    uint8_t* m_writable = nullptr;
    bool m_valid;
};

} // namespace

int ExifOrientation(const std::vector<uint8_t>& exif)
{
    const TiffBlock block(exif);
    uint32_t value = 1;
    if (!block.Valid() || !block.Integer(block.Entry(block.FirstIfd(), kTagOrientation), &value))
        return 1;
    return value >= 1 && value <= 8 ? (int)value : 1;
}

void MakeExifUpright(std::vector<uint8_t>& exif, bool quarterTurn)
{
    TiffBlock block(exif);
    if (!block.Valid())
        return;
    const uint32_t ifd0 = block.FirstIfd();
    const size_t orientation = block.Entry(ifd0, kTagOrientation);
    if (orientation && block.U16(orientation + 2) == kTypeShort)
        block.PutU16(orientation + 8, 1);
    else if (orientation && block.U16(orientation + 2) == kTypeLong)
        block.PutU32(orientation + 8, 1);
    if (!quarterTurn)
        return;
    uint32_t exifIfd = 0;
    if (block.Integer(block.Entry(ifd0, kTagExifIfd), &exifIfd)) {
        const size_t x = block.Entry(exifIfd, kTagPixelXDimension);
        const size_t y = block.Entry(exifIfd, kTagPixelYDimension);
        if (x && y)
            block.SwapEntryValues(x, y);
    }
    if (const size_t next = block.NextIfdField(ifd0))
        block.PutU32(next, 0);
}

Resolution ExifResolution(const std::vector<uint8_t>& exif)
{
    const TiffBlock block(exif);
    Resolution resolution;
    if (!block.Valid())
        return resolution;
    const uint32_t ifd0 = block.FirstIfd();
    resolution.x = block.Rational(block.Entry(ifd0, kTagXResolution));
    resolution.y = block.Rational(block.Entry(ifd0, kTagYResolution));
    uint32_t unit = 2; // inches unless it says otherwise
    block.Integer(block.Entry(ifd0, kTagResolutionUnit), &unit);
    resolution.unit = unit == 3   ? ResolutionUnit::Centimetre
                      : unit == 1 ? ResolutionUnit::None
                                  : ResolutionUnit::Inch;
    return resolution;
}

// Replaces the digits that follow each occurrence of the key.
static void SetDigitsAfter(std::string& xmp, const std::string& key)
{
    for (size_t at = xmp.find(key); at != std::string::npos; at = xmp.find(key, at + 1)) {
        const size_t first = at + key.size();
        size_t end = first;
        while (end < xmp.size() && xmp[end] >= '0' && xmp[end] <= '9')
            ++end;
        if (end > first)
            xmp.replace(first, end - first, "1");
    }
}

std::string MakeXmpUpright(const std::string& xmp)
{
    std::string upright = xmp;
    SetDigitsAfter(upright, "tiff:Orientation=\"");
    SetDigitsAfter(upright, "tiff:Orientation='");
    SetDigitsAfter(upright, "<tiff:Orientation>");
    return upright;
}

Resolution PreferInches(const Resolution& resolution)
{
    if (resolution.unit != ResolutionUnit::Centimetre)
        return resolution;
    const double x = resolution.x * 2.54, y = resolution.y * 2.54;
    if (std::fabs(x - std::round(x)) > kInchTolerance ||
        std::fabs(y - std::round(y)) > kInchTolerance)
        return resolution;
    return Resolution{std::round(x), std::round(y), ResolutionUnit::Inch};
}
