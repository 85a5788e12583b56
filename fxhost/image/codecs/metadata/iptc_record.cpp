// The IPTC record read from and written into its three containers, with
// every length checked against what remains of its block.
#include "image/codecs/metadata/iptc_record.h"

#include <cstring>

#include "base/host_error.h"
#include "base/text_util.h"

const char kIptcTextKeyword[] = "Raw profile type iptc";
const char kResourceBlockSignature[] = "Photoshop 3.0"; // and its zero
const size_t kResourceBlockSignatureSize = sizeof kResourceBlockSignature;

// Every image resource opens with these four bytes.
static const char kResourceType[] = "8BIM";
static const uint16_t kIptcResourceId = 0x0404;
// A dataset opens with this byte, its record and dataset numbers and a
// two-byte length (whose top bit says the length's own length follows).
static const uint8_t kDatasetTag = 0x1C;
static const size_t kDatasetHeader = 5;
static const size_t kHexDigitsPerLine = 72;

static uint32_t BigEndian(const uint8_t* p, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// One warning line for a block that is left out.
static void WarnIptcDamage(const std::wstring& path, const char* reason)
{
    Warn("warning: the IPTC record of " + Quoted(path) + " cannot be read (" + reason +
         "); it is left out");
}

// The bytes the datasets at data span (the padding after them not
// counted), or 0 with reason set when one runs past the end or a byte that
// is neither a dataset nor padding follows them.
static size_t DatasetsSpan(const uint8_t* data, size_t size, const char** reason)
{
    size_t at = 0;
    while (at < size && data[at] == kDatasetTag) {
        if (size - at < kDatasetHeader) {
            *reason = "a dataset runs past its end";
            return 0;
        }
        size_t length = BigEndian(data + at + 3, 2);
        at += kDatasetHeader;
        if (length & 0x8000) {
            // The extended form: the length's own length, then the length.
            const size_t lengthBytes = length & 0x7FFF;
            if (lengthBytes > 4 || lengthBytes > size - at) {
                *reason = "a dataset has a bad length";
                return 0;
            }
            length = BigEndian(data + at, lengthBytes);
            at += lengthBytes;
        }
        if (length > size - at) {
            *reason = "a dataset runs past its end";
            return 0;
        }
        at += length;
    }
    for (size_t i = at; i < size; ++i)
        if (data[i] != 0) {
            *reason = "bytes that are not a dataset";
            return 0;
        }
    if (at == 0)
        *reason = "no dataset";
    return at;
}

// The record checked, zero padding and all (a TIFF's tag typed LONG holds
// a whole number of four bytes), or empty with the reason set.
static std::vector<uint8_t> CheckedRecord(const uint8_t* data, size_t size, const char** reason)
{
    if (DatasetsSpan(data, size, reason) == 0)
        return std::vector<uint8_t>();
    return std::vector<uint8_t>(data, data + size);
}

// The record checked, or empty with a warning naming path when it cannot
// be read.
static std::vector<uint8_t> RecordOrWarn(const uint8_t* data, size_t size, const std::wstring& path)
{
    const char* reason = "";
    std::vector<uint8_t> record = CheckedRecord(data, size, &reason);
    if (record.empty() && size > 0)
        WarnIptcDamage(path, reason);
    return record;
}

// Walks the resources up to 0x0404, which found and foundSize are set to
// (null when the block has none); false, with the reason set, when a
// resource before it runs past the end of the block. Each resource: its
// type, its id, its name (a length byte and the name, padded to an even
// size), its data's size and the data, padded to an even size.
static bool FindIptcResource(const uint8_t* data, size_t size, const uint8_t** found,
                             size_t* foundSize, const char** reason)
{
    *reason = "a resource runs past the block's end";
    size_t at = 0;
    while (size - at >= 4) {
        if (memcmp(data + at, kResourceType, 4) != 0) {
            *reason = "a resource without its type";
            return false;
        }
        if (size - at < 8)
            return false;
        const uint16_t id = (uint16_t)BigEndian(data + at + 4, 2);
        const size_t nameBytes = ((size_t)data[at + 6] + 2) & ~(size_t)1;
        at += 6;
        if (nameBytes > size - at || size - at - nameBytes < 4)
            return false;
        at += nameBytes;
        const size_t length = BigEndian(data + at, 4);
        at += 4;
        if (length > size - at)
            return false;
        if (id == kIptcResourceId) {
            *found = data + at;
            *foundSize = length;
            return true;
        }
        at += length;
        at += (length & 1) && at < size ? 1 : 0;
    }
    return true;
}

std::vector<uint8_t> IptcFromResources(const uint8_t* data, size_t size, const std::wstring& path)
{
    const uint8_t* found = nullptr;
    size_t foundSize = 0;
    const char* reason = "";
    if (!FindIptcResource(data, size, &found, &foundSize, &reason)) {
        WarnIptcDamage(path, reason);
        return std::vector<uint8_t>();
    }
    return found ? RecordOrWarn(found, foundSize, path) : std::vector<uint8_t>();
}

std::vector<uint8_t> IptcFromTiffTag(const uint8_t* data, size_t size, const std::wstring& path)
{
    return RecordOrWarn(data, size, path);
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of the hex text: after a line naming the profile, the count of
// bytes and as many pairs of hex digits, white space between them ignored.
// False when the count or the digits are missing or something else is there.
static bool DecodeHexText(const std::string& text, std::vector<uint8_t>* bytes)
{
    size_t at = text.find_first_not_of('\n');
    at = at == std::string::npos ? at : text.find('\n', at); // past the name
    if (at == std::string::npos)
        return false;
    at = text.find_first_not_of(" \t\r\n", at);
    uint64_t count = 0;
    size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 10; ++at, ++digits)
        count = count * 10 + (uint64_t)(text[at] - '0');
    if (digits == 0 || count > text.size() / 2)
        return false;
    bytes->reserve((size_t)count);
    int high = -1;
    for (; at < text.size() && bytes->size() < count; ++at) {
        if (text[at] == '\n' || text[at] == '\r' || text[at] == ' ' || text[at] == '\t')
            continue;
        const int value = HexValue(text[at]);
        if (value < 0)
            return false;
        if (high < 0)
            high = value;
        else {
            bytes->push_back((uint8_t)(high << 4 | value));
            high = -1;
        }
    }
    return bytes->size() == count;
}

std::vector<uint8_t> IptcFromHexText(const std::string& text, const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    if (!DecodeHexText(text, &bytes)) {
        WarnIptcDamage(path, "its hex text is cut short or malformed");
        return std::vector<uint8_t>();
    }
    size_t skip = 0;
    if (bytes.size() >= kResourceBlockSignatureSize &&
        memcmp(bytes.data(), kResourceBlockSignature, kResourceBlockSignatureSize) == 0)
        skip = kResourceBlockSignatureSize;
    if (bytes.size() - skip >= 4 && memcmp(bytes.data() + skip, kResourceType, 4) == 0)
        return IptcFromResources(bytes.data() + skip, bytes.size() - skip, path);
    return RecordOrWarn(bytes.data(), bytes.size(), path);
}

std::vector<uint8_t> IptcResource(const std::vector<uint8_t>& iptc)
{
    const uint32_t size = (uint32_t)iptc.size();
    const uint8_t header[12] = {'8',
                                'B',
                                'I',
                                'M',
                                kIptcResourceId >> 8,
                                kIptcResourceId & 0xFF,
                                0, // the empty name, padded
                                0,
                                (uint8_t)(size >> 24),
                                (uint8_t)(size >> 16),
                                (uint8_t)(size >> 8),
                                (uint8_t)size};
    std::vector<uint8_t> resource(sizeof header + iptc.size() + (iptc.size() & 1));
    memcpy(resource.data(), header, sizeof header);
    if (!iptc.empty())
        memcpy(resource.data() + sizeof header, iptc.data(), iptc.size());
    return resource;
}

std::string IptcHexText(const std::vector<uint8_t>& iptc)
{
    static const char kDigits[] = "0123456789abcdef";
    const std::vector<uint8_t> resource = IptcResource(iptc);
    std::string count = std::to_string(resource.size());
    std::string text = "\nIPTC profile\n" +
                       std::string(count.size() < 8 ? 8 - count.size() : 0, ' ') + count + "\n";
    for (size_t i = 0; i < resource.size(); ++i) {
        text += kDigits[resource[i] >> 4];
        text += kDigits[resource[i] & 15];
        if ((2 * (i + 1)) % kHexDigitsPerLine == 0 || i + 1 == resource.size())
            text += '\n';
    }
    return text;
}
