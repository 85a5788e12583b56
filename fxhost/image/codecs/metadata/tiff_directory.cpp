// The one reader and writer of TIFF-structured directories: every read is
// bounds-checked in 64 bits, every directory is read at most once, and the
// writer lays out each directory it is given with its values after it.
#include "image/codecs/metadata/tiff_directory.h"

#include <algorithm>
#include <cstring>

// No directory lies deeper than an EXIF directory's interoperability one
// (main 0, EXIF 1, interoperability 2).
static const int kMaxDepth = 2;
static const uint16_t kMaxEntries = 1000;
// One value, and all the values of a tree together, are at most this large.
static const uint64_t kMaxValueBytes = 1u << 20;
static const uint64_t kMaxTreeBytes = 16u << 20;

namespace
{

uint16_t Get16(const uint8_t* p, bool little)
{
    return little ? (uint16_t)(p[0] | p[1] << 8) : (uint16_t)(p[0] << 8 | p[1]);
}

uint32_t Get32(const uint8_t* p, bool little)
{
    return little
               ? (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24
               : (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void Put16(uint8_t* p, uint16_t value, bool little)
{
    for (int i = 0; i < 2; ++i)
        p[little ? i : 1 - i] = (uint8_t)(value >> (8 * i));
}

void Put32(uint8_t* p, uint32_t value, bool little)
{
    for (int i = 0; i < 4; ++i)
        p[little ? i : 3 - i] = (uint8_t)(value >> (8 * i));
}

size_t TypeSize(uint16_t type)
{
    static const size_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizeof sizes / sizeof sizes[0] ? sizes[type] : 0;
}

// Bytes that directories are read from.
class ByteSource
{
  public:
    virtual ~ByteSource() = default;
    virtual bool Read(uint64_t at, void* to, size_t size) const = 0;
};

class MemorySource : public ByteSource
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

class FileSource : public ByteSource
{
  public:
    explicit FileSource(FILE* file) : m_file(file) {}
    bool Read(uint64_t at, void* to, size_t size) const override
    {
        return at <= (uint64_t)INT64_MAX && _fseeki64(m_file, (int64_t)at, SEEK_SET) == 0 &&
               fread(to, 1, size, m_file) == size;
    }

  private:
    FILE* m_file;
};

// The byte order and first directory of a TIFF header; false when it is none.
bool ReadHeader(const ByteSource& from, bool* little, uint32_t* firstIfd)
{
    uint8_t header[kTiffHeaderSize];
    if (!from.Read(0, header, sizeof header) || (header[0] != 'I' && header[0] != 'M') ||
        header[0] != header[1])
        return false;
    *little = header[0] == 'I';
    *firstIfd = Get32(header + 4, *little);
    return Get16(header + 2, *little) == kTiffMagic;
}

// The kinds of directory, which decide the pointer entries each may hold.
enum class IfdKind { Main, Exif, Gps, Interop, Thumbnail };

// The tag's directory kind when a directory of the given kind may point to it.
bool PointerKind(IfdKind parent, uint16_t tag, IfdKind* kind)
{
    if (parent == IfdKind::Main && (tag == kTagExifIfd || tag == kTagGpsIfd))
        *kind = tag == kTagExifIfd ? IfdKind::Exif : IfdKind::Gps;
    else if (parent == IfdKind::Exif && tag == kTagInteropIfd)
        *kind = IfdKind::Interop;
    else
        return false;
    return true;
}

bool IsPointerTag(uint16_t tag)
{
    return tag == kTagExifIfd || tag == kTagGpsIfd || tag == kTagInteropIfd;
}

// Entries whose values are offsets of data that an EXIF block does not
// carry (the container's pixels, other pictures): they could only dangle.
bool NamesUncarriedData(uint16_t tag, uint16_t type)
{
    return type == kTypeIfd || tag == kTagStripOffsets || tag == kTagTileOffsets ||
           tag == kTagSubIfds || tag == kTagThumbnailOffset;
}

// Reads directories from one source, each byte range at most once.
class IfdReader
{
  public:
    IfdReader(const ByteSource& from, bool little, IfdDamage& damage)
        : m_from(from), m_little(little), m_damage(damage)
    {
        Claim(0, kTiffHeaderSize);
    }

    // Marks bytes as read already: no directory is taken from them.
    void Claim(uint64_t at, uint64_t size) { m_claimed.push_back({at, at + size}); }

    // The directory at the offset with what it points to; null when there
    // is none (offset 0), it is empty, or it cannot be read (noted). The
    // offset of the directory after it goes to next when asked for.
    std::unique_ptr<Ifd> Read(uint64_t at, IfdKind kind, int depth, uint32_t* next = nullptr)
    {
        uint8_t countBytes[kIfdCountSize];
        if (at == 0)
            return nullptr;
        if (depth > kMaxDepth)
            return Cut("a directory is nested too deep");
        if (!m_from.Read(at, countBytes, sizeof countBytes))
            return Cut("a directory lies beyond the data");
        const uint16_t count = Get16(countBytes, m_little);
        if (count == 0)
            return nullptr;
        if (count > kMaxEntries)
            return Cut("a directory has too many entries");
        if (Overlaps(at, IfdBytes(count)))
            return Cut("a directory points into one already read");
        std::vector<uint8_t> bytes((size_t)IfdBytes(count));
        if (!m_from.Read(at, bytes.data(), bytes.size())) {
            // Without the next directory's offset the entries still count.
            bytes.resize(bytes.size() - kIfdNextSize);
            if (!m_from.Read(at, bytes.data(), bytes.size()))
                return Cut("a directory lies beyond the data");
            bytes.resize(bytes.size() + kIfdNextSize, 0);
        }
        Claim(at, IfdBytes(count));
        if (next)
            *next = Get32(&bytes[kIfdCountSize + (size_t)count * kIfdEntrySize], m_little);
        auto ifd = std::make_unique<Ifd>();
        for (uint16_t i = 0; i < count; ++i)
            Take(&bytes[kIfdCountSize + (size_t)i * kIfdEntrySize], kind, depth, *ifd);
        if (ifd->entries.empty())
            return nullptr;
        return ifd;
    }

    // Reads a value's bytes, each byte at most once (so the tree is never
    // larger than what it was read from) and all of them within the tree's
    // total; false (noted) when they are too many, taken already or lie
    // beyond the data.
    bool ReadValue(uint64_t at, uint64_t size, std::vector<uint8_t>* value)
    {
        if (size > kMaxValueBytes || m_total + size > kMaxTreeBytes) {
            m_damage.Note("a value is too large");
            return false;
        }
        if (Overlaps(at, size)) {
            m_damage.Note("a value shares its bytes with another");
            return false;
        }
        value->resize((size_t)size);
        if (!m_from.Read(at, value->data(), value->size())) {
            m_damage.Note("a value lies beyond the data");
            return false;
        }
        Claim(at, size);
        m_total += size;
        return true;
    }

    // Where the last maker note read lay.
    uint64_t MakerNoteAt() const { return m_makerNoteAt; }

  private:
    std::unique_ptr<Ifd> Cut(const char* phrase)
    {
        m_damage.Note(phrase);
        return nullptr;
    }

    bool Overlaps(uint64_t at, uint64_t size) const
    {
        for (const auto& range : m_claimed)
            if (at < range.second && range.first < at + size)
                return true;
        return false;
    }

    // Adds the entry to the directory unless it must be left out.
    void Take(const uint8_t* raw, IfdKind kind, int depth, Ifd& ifd)
    {
        IfdEntry entry;
        entry.tag = Get16(raw, m_little);
        entry.type = Get16(raw + 2, m_little);
        entry.count = Get32(raw + 4, m_little);
        const uint32_t field = Get32(raw + kIfdEntryValueAt, m_little);
        if (ifd.Find(entry.tag))
            return; // a repeated tag: the first one counts
        if (IsPointerTag(entry.tag)) {
            TakePointer(std::move(entry), field, kind, depth, ifd);
            return;
        }
        const uint64_t size = (uint64_t)entry.count * TypeSize(entry.type);
        if (TypeSize(entry.type) == 0 || entry.count == 0) {
            m_damage.Note(TypeSize(entry.type) ? "an entry has no value" : "an entry has no type");
            return;
        }
        // The thumbnail's JPEG offset is kept for ReadThumbnail to follow.
        if (NamesUncarriedData(entry.tag, entry.type) &&
            !(kind == IfdKind::Thumbnail && entry.tag == kTagThumbnailOffset))
            return;
        if (size <= kInlineValueBytes)
            entry.value.assign(raw + kIfdEntryValueAt, raw + kIfdEntryValueAt + size);
        else if (!ReadValue(field, size, &entry.value))
            return;
        if (entry.tag == kTagMakerNote && kind == IfdKind::Exif && size > kInlineValueBytes)
            m_makerNoteAt = field;
        ifd.entries.push_back(std::move(entry));
        SortLast(ifd);
    }

    // A pointer entry keeps the directory it names, read now.
    void TakePointer(IfdEntry entry, uint32_t field, IfdKind kind, int depth, Ifd& ifd)
    {
        IfdKind pointed;
        // Some cameras give the thumbnail an interoperability directory of
        // its own; it goes with no word, as the thumbnail's rules are not
        // fxhost's to carry.
        if (kind == IfdKind::Thumbnail)
            return;
        if (!PointerKind(kind, entry.tag, &pointed)) {
            m_damage.Note("a directory pointer lies where none belongs");
            return;
        }
        if ((entry.type != kTypeLong && entry.type != kTypeIfd) || entry.count != 1) {
            m_damage.Note("a directory pointer is not one offset");
            return;
        }
        entry.directory = Read(field, pointed, depth + 1);
        if (!entry.directory)
            return;
        entry.type = kTypeLong;
        ifd.entries.push_back(std::move(entry));
        SortLast(ifd);
    }

    // Moves the entry just added to its place in tag order.
    static void SortLast(Ifd& ifd)
    {
        auto& e = ifd.entries;
        for (size_t i = e.size() - 1; i > 0 && e[i - 1].tag > e[i].tag; --i)
            std::swap(e[i - 1], e[i]);
    }

    const ByteSource& m_from;
    bool m_little;
    IfdDamage& m_damage;
    std::vector<std::pair<uint64_t, uint64_t>> m_claimed; // [from, to)
    uint64_t m_total = 0;
    uint64_t m_makerNoteAt = 0;
};

// True when the bytes begin as a JPEG does (its start-of-image marker).
bool IsJpeg(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

// The thumbnail's directory with its JPEG, or nothing: a thumbnail of
// another kind (strips of pixels, or bytes that are no JPEG) is not carried.
void ReadThumbnail(IfdReader& reader, uint32_t at, ExifTree* tree)
{
    std::unique_ptr<Ifd> ifd = reader.Read(at, IfdKind::Thumbnail, 0);
    uint32_t offset = 0, length = 0;
    if (!ifd || !IntegerOf(*tree, ifd->Find(kTagThumbnailOffset), &offset) ||
        !IntegerOf(*tree, ifd->Find(kTagThumbnailLength), &length) || length == 0 ||
        !reader.ReadValue(offset, length, &tree->thumbnailJpeg))
        return;
    if (!IsJpeg(tree->thumbnailJpeg)) {
        tree->thumbnailJpeg.clear();
        return;
    }
    // The writer puts the JPEG's 32-bit offset in the entry: a SHORT one
    // becomes the LONG that readers of the block expect there.
    SetInteger(*tree, *ifd->Find(kTagThumbnailOffset), kTypeLong, offset);
    tree->thumbnail = std::move(ifd);
}

// Lays out directories and their values as new bytes that will lie at an
// offset of their file, each item on a word boundary. One stretch (the
// hole) may be kept for the maker note, at the place it had.
class BlockWriter
{
  public:
    BlockWriter(bool little, uint64_t base) : m_little(little), m_base(base) {}

    void KeepHole(uint64_t at, uint64_t size)
    {
        m_holeAt = at;
        m_holeSize = size;
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }
    uint64_t OffsetOf(size_t position) const { return m_base + position; }

    // The position of size new bytes, zero until written.
    size_t Place(uint64_t size)
    {
        uint64_t at = Aligned(m_bytes.size());
        if (m_holeSize && at < m_holeAt + m_holeSize && m_holeAt < at + size)
            at = Aligned(m_holeAt + m_holeSize);
        m_bytes.resize((size_t)(at + size));
        return (size_t)at;
    }

    // Writes the directory, its values and the directories it points to;
    // the directory's position. A thumbnail entry points to the JPEG given.
    size_t WriteIfd(const Ifd& ifd, const std::vector<uint8_t>* thumbnail = nullptr)
    {
        std::vector<const IfdEntry*> kept;
        for (const IfdEntry& e : ifd.entries)
            if (!IsPointerTag(e.tag) || (e.directory && e.directory->HoldsAnything()))
                kept.push_back(&e);
        const size_t at = Place(IfdBytes(kept.size()));
        Put16(&m_bytes[at], (uint16_t)kept.size(), m_little);
        std::vector<std::pair<size_t, const Ifd*>> pointers; // value field, directory
        for (size_t i = 0; i < kept.size(); ++i) {
            const size_t entry = at + kIfdCountSize + i * kIfdEntrySize;
            WriteEntry(*kept[i], entry, thumbnail);
            if (kept[i]->directory)
                pointers.push_back({entry + kIfdEntryValueAt, kept[i]->directory.get()});
        }
        for (const auto& pointer : pointers) {
            const size_t written = WriteIfd(*pointer.second);
            Put32(&m_bytes[pointer.first], (uint32_t)OffsetOf(written), m_little);
        }
        return at;
    }

    // Where the directory at the position holds its next one's offset.
    size_t NextFieldOf(size_t ifd) const
    {
        return ifd + (size_t)IfdBytes(Get16(&m_bytes[ifd], m_little)) - kIfdNextSize;
    }

  private:
    uint64_t Aligned(uint64_t position) const { return position + ((m_base + position) & 1); }

    void WriteEntry(const IfdEntry& e, size_t at, const std::vector<uint8_t>* thumbnail)
    {
        Put16(&m_bytes[at], e.tag, m_little);
        Put16(&m_bytes[at + 2], e.type, m_little);
        Put32(&m_bytes[at + 4], e.count, m_little);
        const size_t field = at + kIfdEntryValueAt;
        if (e.directory)
            return; // its offset comes once it is written
        if (e.tag == kTagThumbnailOffset && thumbnail) {
            const size_t data = Place(thumbnail->size());
            memcpy(&m_bytes[data], thumbnail->data(), thumbnail->size());
            Put32(&m_bytes[field], (uint32_t)OffsetOf(data), m_little);
        } else if (e.value.size() <= kInlineValueBytes) {
            memcpy(&m_bytes[field], e.value.data(), e.value.size());
        } else {
            const size_t data = ValuePlace(e);
            memcpy(&m_bytes[data], e.value.data(), e.value.size());
            Put32(&m_bytes[field], (uint32_t)OffsetOf(data), m_little);
        }
    }

    // The maker note goes to the hole kept for it, anything else to a new place.
    size_t ValuePlace(const IfdEntry& e)
    {
        if (e.tag != kTagMakerNote || m_holeSize != e.value.size() || m_holeUsed)
            return Place(e.value.size());
        m_holeUsed = true;
        if (m_bytes.size() < m_holeAt + m_holeSize)
            m_bytes.resize((size_t)(m_holeAt + m_holeSize));
        return (size_t)m_holeAt;
    }

    bool m_little;
    uint64_t m_base;
    std::vector<uint8_t> m_bytes;
    uint64_t m_holeAt = 0, m_holeSize = 0;
    bool m_holeUsed = false;
};

} // namespace

IfdEntry* Ifd::Find(uint16_t tag)
{
    for (IfdEntry& e : entries)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

const IfdEntry* Ifd::Find(uint16_t tag) const
{
    return const_cast<Ifd*>(this)->Find(tag);
}

Ifd* Ifd::Pointed(uint16_t tag)
{
    IfdEntry* e = Find(tag);
    return e ? e->directory.get() : nullptr;
}

const Ifd* Ifd::Pointed(uint16_t tag) const
{
    return const_cast<Ifd*>(this)->Pointed(tag);
}

bool Ifd::HoldsAnything() const
{
    for (const IfdEntry& e : entries)
        if (!IsPointerTag(e.tag) || (e.directory && e.directory->HoldsAnything()))
            return true;
    return false;
}

IfdEntry& Ifd::Put(IfdEntry entry)
{
    auto at = std::lower_bound(entries.begin(), entries.end(), entry.tag,
                               [](const IfdEntry& e, uint16_t tag) { return e.tag < tag; });
    if (at != entries.end() && at->tag == entry.tag)
        *at = std::move(entry);
    else
        at = entries.insert(at, std::move(entry));
    return *at;
}

void IfdDamage::Note(const char* phrase)
{
    if (std::find(m_phrases.begin(), m_phrases.end(), phrase) == m_phrases.end())
        m_phrases.push_back(phrase);
}

std::string IfdDamage::Text() const
{
    std::string text;
    for (const std::string& phrase : m_phrases)
        text += (text.empty() ? "" : ", ") + phrase;
    return text;
}

bool ReadExifBlock(const std::vector<uint8_t>& block, ExifTree* tree, IfdDamage* damage)
{
    MemorySource from(block);
    uint32_t first;
    if (!ReadHeader(from, &tree->little, &first)) {
        damage->Note("it has no TIFF header");
        return false;
    }
    if (first == 0) {
        damage->Note("its first directory is at offset 0");
        return false;
    }
    IfdReader reader(from, tree->little, *damage);
    uint32_t next = 0;
    std::unique_ptr<Ifd> main = reader.Read(first, IfdKind::Main, 0, &next);
    if (!main)
        return false;
    tree->main = std::move(*main);
    tree->makerNoteAt = reader.MakerNoteAt();
    ReadThumbnail(reader, next, tree);
    return true;
}

bool ReadTiffExif(FILE* file, uint64_t pageIfd, uint64_t exifIfd, uint64_t gpsIfd, ExifTree* tree,
                  IfdDamage* damage)
{
    FileSource from(file);
    uint32_t first;
    if (!ReadHeader(from, &tree->little, &first))
        return false;
    IfdReader reader(from, tree->little, *damage);
    uint8_t count[kIfdCountSize];
    if (pageIfd && from.Read(pageIfd, count, sizeof count))
        reader.Claim(pageIfd, IfdBytes(Get16(count, tree->little)));
    const struct {
        uint16_t tag;
        uint64_t at;
        IfdKind kind;
    } pointers[] = {{kTagExifIfd, exifIfd, IfdKind::Exif}, {kTagGpsIfd, gpsIfd, IfdKind::Gps}};
    for (const auto& p : pointers) {
        IfdEntry entry;
        entry.tag = p.tag;
        entry.type = kTypeLong;
        entry.count = 1;
        entry.directory = reader.Read(p.at, p.kind, 1);
        if (entry.directory)
            tree->main.Put(std::move(entry));
    }
    return true;
}

std::vector<uint8_t> WriteExifBlock(const ExifTree& tree)
{
    BlockWriter out(tree.little, 0);
    const Ifd* exif = tree.main.Pointed(kTagExifIfd);
    const IfdEntry* makerNote = exif ? exif->Find(kTagMakerNote) : nullptr;
    if (makerNote && tree.makerNoteAt >= kTiffHeaderSize &&
        makerNote->value.size() > kInlineValueBytes)
        out.KeepHole(tree.makerNoteAt, makerNote->value.size());
    const size_t header = out.Place(kTiffHeaderSize);
    const size_t main = out.WriteIfd(tree.main);
    if (tree.thumbnail) {
        const size_t thumbnail = out.WriteIfd(*tree.thumbnail, &tree.thumbnailJpeg);
        Put32(&out.Bytes()[out.NextFieldOf(main)], (uint32_t)thumbnail, tree.little);
    }
    uint8_t* h = &out.Bytes()[header];
    h[0] = h[1] = tree.little ? 'I' : 'M';
    Put16(h + 2, kTiffMagic, tree.little);
    Put32(h + 4, (uint32_t)main, tree.little);
    return out.Bytes();
}

bool WritePointedDirectories(const ExifTree& tree, uint32_t base, const std::vector<uint16_t>& tags,
                             std::vector<uint8_t>* bytes, std::vector<uint32_t>* offsets)
{
    BlockWriter out(tree.little, base);
    for (uint16_t tag : tags) {
        const Ifd* ifd = tree.main.Pointed(tag);
        offsets->push_back(ifd && ifd->HoldsAnything() ? (uint32_t)out.OffsetOf(out.WriteIfd(*ifd))
                                                       : 0);
    }
    *bytes = std::move(out.Bytes());
    return (uint64_t)base + bytes->size() <= UINT32_MAX;
}

bool FirstIfdValueAt(FILE* file, bool little, uint16_t tag, uint64_t* at)
{
    FileSource from(file);
    bool fileLittle;
    uint32_t first;
    uint8_t count[kIfdCountSize];
    if (!ReadHeader(from, &fileLittle, &first) || fileLittle != little || first == 0 ||
        !from.Read(first, count, sizeof count))
        return false;
    const uint16_t entries = Get16(count, little);
    std::vector<uint8_t> bytes((size_t)entries * kIfdEntrySize);
    if (!from.Read((uint64_t)first + kIfdCountSize, bytes.data(), bytes.size()))
        return false;
    for (uint16_t i = 0; i < entries; ++i)
        if (Get16(&bytes[(size_t)i * kIfdEntrySize], little) == tag) {
            *at = (uint64_t)first + kIfdCountSize + (uint64_t)i * kIfdEntrySize + kIfdEntryValueAt;
            return true;
        }
    return false;
}

bool IntegerOf(const ExifTree& tree, const IfdEntry* entry, uint32_t* value)
{
    if (!entry || entry->count != 1)
        return false;
    if (entry->type == kTypeShort && entry->value.size() == 2)
        *value = Get16(entry->value.data(), tree.little);
    else if (entry->type == kTypeLong && entry->value.size() == 4)
        *value = Get32(entry->value.data(), tree.little);
    else
        return false;
    return true;
}

double RationalOf(const ExifTree& tree, const IfdEntry* entry)
{
    if (!entry || entry->type != kTypeRational || entry->count != 1 || entry->value.size() != 8)
        return 0;
    const uint32_t numerator = Get32(entry->value.data(), tree.little);
    const uint32_t denominator = Get32(entry->value.data() + 4, tree.little);
    return denominator ? (double)numerator / denominator : 0;
}

std::string TextOf(const IfdEntry* entry)
{
    if (!entry || entry->type != kTypeAscii)
        return std::string();
    const std::string text(entry->value.begin(), entry->value.end());
    return text.substr(0, text.find('\0'));
}

void SetInteger(const ExifTree& tree, IfdEntry& entry, uint16_t type, uint32_t value)
{
    entry.type = type;
    entry.count = 1;
    entry.value.assign(type == kTypeShort ? 2 : 4, 0);
    if (type == kTypeShort)
        Put16(entry.value.data(), (uint16_t)value, tree.little);
    else
        Put32(entry.value.data(), value, tree.little);
}

void PutU32(const ExifTree& tree, uint8_t* at, uint32_t value)
{
    Put32(at, value, tree.little);
}
