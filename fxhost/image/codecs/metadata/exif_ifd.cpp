// Directory copies between TIFF-structured sources (an EXIF block in
// memory, a TIFF file) and new TIFF-structured bytes.
#include "image/codecs/metadata/exif_ifd.h"

#include <cstring>

const uint16_t kExifTextTags[7] = {270, 271, 272, 305, 306, 315, 33432};

// Directories deeper than this (an EXIF directory's interoperability one is
// the deepest EXIF has) are not followed; nor entries of more bytes.
static const int kMaxDepth = 3;
static const uint64_t kMaxEntryBytes = 1u << 20;
static const uint16_t kMaxEntries = 1000;

namespace
{

// Bytes to read directories from, in their byte order.
class Source
{
  public:
    virtual ~Source() = default;
    virtual bool Read(uint64_t at, void* to, size_t size) const = 0;
    bool little = true;

    uint16_t U16(const uint8_t* p) const
    {
        return little ? (uint16_t)(p[0] | p[1] << 8) : (uint16_t)(p[0] << 8 | p[1]);
    }
    uint32_t U32(const uint8_t* p) const
    {
        return little ? (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                            (uint32_t)p[3] << 24
                      : (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    }
    // Starts reading: the byte order from the header; false when it is not TIFF.
    bool Begin(uint32_t* firstIfd)
    {
        uint8_t header[8];
        if (!Read(0, header, sizeof header) || (header[0] != 'I' && header[0] != 'M') ||
            header[0] != header[1])
            return false;
        little = header[0] == 'I';
        *firstIfd = U32(header + 4);
        return U16(header + 2) == 42;
    }
};

class MemorySource : public Source
{
  public:
    explicit MemorySource(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool Read(uint64_t at, void* to, size_t size) const override
    {
        if (at > m_bytes.size() || m_bytes.size() - at < size)
            return false;
        memcpy(to, m_bytes.data() + at, size);
        return true;
    }

  private:
    const std::vector<uint8_t>& m_bytes;
};

class FileSource : public Source
{
  public:
    explicit FileSource(FILE* file) : m_file(file) {}
    bool Read(uint64_t at, void* to, size_t size) const override
    {
        return _fseeki64(m_file, (int64_t)at, SEEK_SET) == 0 && fread(to, 1, size, m_file) == size;
    }

  private:
    FILE* m_file;
};

// New TIFF-structured bytes that will lie at offset base of their file.
class Builder
{
  public:
    Builder(bool little, uint32_t base) : m_little(little), m_base(base) {}
    std::vector<uint8_t>& Bytes() { return m_bytes; }
    uint32_t OffsetOf(size_t position) const { return m_base + (uint32_t)position; }
    size_t Reserve(size_t size)
    {
        Align();
        const size_t at = m_bytes.size();
        m_bytes.resize(at + size);
        return at;
    }
    uint32_t Append(const void* data, size_t size)
    {
        const size_t at = Reserve(size);
        memcpy(m_bytes.data() + at, data, size);
        return OffsetOf(at);
    }
    void Put16(size_t at, uint16_t value)
    {
        for (int i = 0; i < 2; ++i)
            m_bytes[at + (m_little ? i : 1 - i)] = (uint8_t)(value >> (8 * i));
    }
    void Put32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + (m_little ? i : 3 - i)] = (uint8_t)(value >> (8 * i));
    }

  private:
    // Values begin on a word boundary of the file.
    void Align()
    {
        if ((m_base + m_bytes.size()) % 2)
            m_bytes.push_back(0);
    }
    bool m_little;
    uint32_t m_base;
    std::vector<uint8_t> m_bytes;
};

size_t TypeSize(uint16_t type)
{
    static const size_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizeof sizes / sizeof sizes[0] ? sizes[type] : 0;
}

bool IsPointer(uint16_t tag)
{
    return tag == kTagExifIfd || tag == kTagGpsIfd || tag == kTagInteropIfd;
}

// Copies the directory at ifd, the data of its entries and the directories
// its pointer entries name; the copy's offset, or 0 when it cannot be read.
uint32_t CopyIfd(const Source& from, uint64_t ifd, Builder& out, int depth)
{
    uint8_t countBytes[2];
    if (depth > kMaxDepth || ifd == 0 || !from.Read(ifd, countBytes, 2))
        return 0;
    const uint16_t count = from.U16(countBytes);
    std::vector<uint8_t> entries((size_t)count * 12);
    if (count == 0 || count > kMaxEntries || !from.Read(ifd + 2, entries.data(), entries.size()))
        return 0;
    const size_t directory = out.Reserve(2 + entries.size() + 4);
    std::vector<std::pair<size_t, uint32_t>> pointers; // entry, source offset
    uint16_t kept = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = &entries[(size_t)i * 12];
        const uint16_t tag = from.U16(e);
        const uint64_t bytes = (uint64_t)from.U32(e + 4) * TypeSize(from.U16(e + 2));
        if (bytes == 0 || bytes > kMaxEntryBytes)
            continue;
        const size_t at = directory + 2 + (size_t)kept * 12;
        uint32_t moved = 0;
        if (!IsPointer(tag) && bytes > 4) {
            std::vector<uint8_t> data((size_t)bytes);
            if (!from.Read(from.U32(e + 8), data.data(), data.size()))
                continue;
            moved = out.Append(data.data(), data.size());
        }
        memcpy(out.Bytes().data() + at, e, 12);
        if (IsPointer(tag))
            pointers.push_back({at, from.U32(e + 8)});
        else if (bytes > 4)
            out.Put32(at + 8, moved);
        ++kept;
    }
    out.Put16(directory, kept);
    out.Put32(directory + 2 + (size_t)kept * 12, 0);
    for (const auto& pointer : pointers)
        out.Put32(pointer.first + 8, CopyIfd(from, pointer.second, out, depth + 1));
    return out.OffsetOf(directory);
}

// The ASCII value of an entry of the directory, or empty.
std::string TextOf(const Source& from, const std::vector<uint8_t>& entries, uint16_t count,
                   uint16_t tag)
{
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = &entries[(size_t)i * 12];
        const uint32_t length = from.U32(e + 4);
        if (from.U16(e) != tag || from.U16(e + 2) != kTypeAscii || length > kMaxEntryBytes)
            continue;
        std::string text(length, '\0');
        if (length <= 4)
            memcpy(&text[0], e + 8, length);
        else if (!from.Read(from.U32(e + 8), &text[0], length))
            return std::string();
        return text.substr(0, text.find('\0'));
    }
    return std::string();
}

// The main directory's entries: their count and bytes; false when unreadable.
bool MainDirectory(Source& from, uint32_t* at, uint16_t* count, std::vector<uint8_t>* entries)
{
    uint8_t countBytes[2];
    if (!from.Begin(at) || !from.Read(*at, countBytes, 2))
        return false;
    *count = from.U16(countBytes);
    entries->resize((size_t)*count * 12);
    return *count <= kMaxEntries && from.Read(*at + 2, entries->data(), entries->size());
}

// The offset within the directory's entries of the tag's entry, or -1.
long EntryOf(const Source& from, const std::vector<uint8_t>& entries, uint16_t count, uint16_t tag)
{
    for (uint16_t i = 0; i < count; ++i)
        if (from.U16(&entries[(size_t)i * 12]) == tag)
            return (long)i * 12;
    return -1;
}

} // namespace

std::vector<uint8_t> ExifFromTiff(FILE* file, uint64_t exifIfd, uint64_t gpsIfd,
                                  const std::vector<std::string>& texts)
{
    FileSource from(file);
    uint32_t first;
    if (!from.Begin(&first))
        return std::vector<uint8_t>();
    Builder out(from.little, 0);
    out.Append(from.little ? "II*\0\x08\0\0\0" : "MM\0*\0\0\0\x08", 8);
    // The main directory: texts, orientation 1, then the two pointers.
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        const std::string* text;
    };
    std::vector<Entry> entries;
    bool anyText = false;
    for (size_t i = 0; i < 7; ++i) {
        if (kExifTextTags[i] == kExifTextTags[3]) // the first tag after the orientation
            entries.push_back({kTagOrientation, kTypeShort, 1, nullptr});
        if (i < texts.size() && !texts[i].empty()) {
            entries.push_back(
                {kExifTextTags[i], kTypeAscii, (uint32_t)texts[i].size() + 1, &texts[i]});
            anyText = true;
        }
    }
    if (exifIfd)
        entries.push_back({kTagExifIfd, kTypeLong, 1, nullptr});
    if (gpsIfd)
        entries.push_back({kTagGpsIfd, kTypeLong, 1, nullptr});
    if (!anyText && exifIfd == 0 && gpsIfd == 0)
        return std::vector<uint8_t>();
    const size_t directory = out.Reserve(2 + entries.size() * 12 + 4);
    out.Put16(directory, (uint16_t)entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const size_t at = directory + 2 + i * 12;
        out.Put16(at, e.tag);
        out.Put16(at + 2, e.type);
        out.Put32(at + 4, e.count);
        uint32_t value = 0;
        if (e.text && e.count <= 4)
            memcpy(out.Bytes().data() + at + 8, e.text->c_str(), e.count);
        else if (e.text)
            value = out.Append(e.text->c_str(), e.count);
        else if (e.tag == kTagOrientation)
            value = 1;
        else
            value = CopyIfd(from, e.tag == kTagExifIfd ? exifIfd : gpsIfd, out, 1);
        if (e.tag == kTagOrientation)
            out.Put16(at + 8, 1);
        else if (!e.text || e.count > 4)
            out.Put32(at + 8, value);
    }
    out.Put32(directory + 2 + entries.size() * 12, 0);
    return out.Bytes();
}

ExifForTiff ReadExifForTiff(const std::vector<uint8_t>& exif)
{
    ExifForTiff result;
    MemorySource from(exif);
    uint32_t at;
    uint16_t count;
    std::vector<uint8_t> entries;
    if (!MainDirectory(from, &at, &count, &entries))
        return result;
    result.order = from.little ? 'I' : 'M';
    for (uint16_t tag : kExifTextTags)
        result.texts.push_back(TextOf(from, entries, count, tag));
    result.hasExif = EntryOf(from, entries, count, kTagExifIfd) >= 0;
    result.hasGps = EntryOf(from, entries, count, kTagGpsIfd) >= 0;
    return result;
}

bool AppendExifToTiff(FILE* file, const std::vector<uint8_t>& exif)
{
    MemorySource block(exif);
    FileSource written(file);
    uint32_t blockAt, fileAt;
    uint16_t blockCount, fileCount;
    std::vector<uint8_t> blockEntries, fileEntries;
    if (!MainDirectory(block, &blockAt, &blockCount, &blockEntries) ||
        !MainDirectory(written, &fileAt, &fileCount, &fileEntries) ||
        block.little != written.little || _fseeki64(file, 0, SEEK_END) != 0)
        return false;
    const int64_t end = _ftelli64(file);
    if (end < 0 || end > 0x7FFFFFFF)
        return false;
    Builder out(written.little, (uint32_t)end);
    std::vector<std::pair<int64_t, uint32_t>> patches; // file offset of a value, new offset
    for (uint16_t tag : {kTagExifIfd, kTagGpsIfd}) {
        const long source = EntryOf(block, blockEntries, blockCount, tag);
        const long target = EntryOf(written, fileEntries, fileCount, tag);
        if (source < 0 || target < 0)
            continue;
        const uint32_t copied = CopyIfd(block, block.U32(&blockEntries[source + 8]), out, 1);
        patches.push_back({(int64_t)fileAt + 2 + target + 8, copied});
    }
    std::vector<uint8_t>& bytes = out.Bytes();
    if (_fseeki64(file, end, SEEK_SET) != 0 ||
        fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return false;
    for (const auto& patch : patches) {
        Builder value(written.little, 0);
        const size_t at = value.Reserve(4);
        value.Put32(at, patch.second);
        if (_fseeki64(file, patch.first, SEEK_SET) != 0 ||
            fwrite(value.Bytes().data(), 1, 4, file) != 4)
            return false;
    }
    return fflush(file) == 0;
}
