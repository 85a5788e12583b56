// TIFF-structured directories (an EXIF block, a TIFF file's EXIF and GPS
// directories) read once into the entries worth keeping, and written afresh
// from them: nothing the writer lays out depends on the offsets it read, so
// a damaged input cannot make a damaged output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The header: byte-order mark, the magic number, the first directory's offset.
constexpr size_t kTiffHeaderSize = 8;
constexpr uint16_t kTiffMagic = 42;
// A directory: the count of its entries, the entries, the next one's offset.
constexpr size_t kIfdCountSize = 2;
constexpr size_t kIfdEntrySize = 12; // tag 2, type 2, count 4, value or its offset 4
constexpr size_t kIfdEntryValueAt = 8;
constexpr size_t kIfdNextSize = 4;
// Values of up to this many bytes lie in their entry; longer ones elsewhere.
constexpr size_t kInlineValueBytes = 4;

// The bytes of a directory of count entries.
inline uint64_t IfdBytes(uint64_t count)
{
    return kIfdCountSize + count * kIfdEntrySize + kIfdNextSize;
}

// The EXIF tags and field types that fxhost reads or changes.
enum : uint16_t {
    kTagStripOffsets = 0x0111,
    kTagOrientation = 0x0112,
    kTagXResolution = 0x011A,
    kTagYResolution = 0x011B,
    kTagResolutionUnit = 0x0128,
    kTagTileOffsets = 0x0144,
    kTagSubIfds = 0x014A,
    kTagThumbnailOffset = 0x0201, // JPEGInterchangeFormat
    kTagThumbnailLength = 0x0202,
    kTagExifIfd = 0x8769,
    kTagGpsIfd = 0x8825,
    kTagMakerNote = 0x927C,
    kTagPixelXDimension = 0xA002,
    kTagPixelYDimension = 0xA003,
    kTagInteropIfd = 0xA005,
};
enum : uint16_t {
    kTypeAscii = 2,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeRational = 5,
    kTypeIfd = 13,
};

struct Ifd;

// One entry as read: its value's bytes in the tree's byte order, or for a
// pointer entry (EXIF, GPS, interoperability) the directory it names.
struct IfdEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value;
    std::unique_ptr<Ifd> directory;
};

// A directory's entries in ascending tag order, each tag once.
struct Ifd {
    std::vector<IfdEntry> entries;

    IfdEntry* Find(uint16_t tag);
    const IfdEntry* Find(uint16_t tag) const;
    // The directory a pointer entry of the tag names, or null.
    Ifd* Pointed(uint16_t tag);
    const Ifd* Pointed(uint16_t tag) const;
    // Adds or replaces the tag's entry, keeping the order.
    IfdEntry& Put(IfdEntry entry);
    // True when the directory has an entry to write: a value, or a pointer
    // to a directory that has one. Only such directories are written.
    bool HoldsAnything() const;
};

// An EXIF block's directories: the main one (IFD0) with those it points
// to, and the thumbnail's (IFD1), kept only with its JPEG.
struct ExifTree {
    bool little = true;
    Ifd main;
    std::unique_ptr<Ifd> thumbnail;
    std::vector<uint8_t> thumbnailJpeg;
    // Where the maker note lay in the block read (0: nowhere known). Maker
    // notes hold offsets of their own, often counted from the block's
    // start, so a rewritten block puts it back at the same place.
    uint64_t makerNoteAt = 0;
};

// What reading found wrong and left out: short phrases, each kind once.
class IfdDamage
{
  public:
    void Note(const char* phrase);
    bool Any() const { return !m_phrases.empty(); }
    // The phrases joined by commas.
    std::string Text() const;

  private:
    std::vector<std::string> m_phrases;
};

// Reads an EXIF block: its header, its main directory and what that points
// to, and the thumbnail's directory. False, with the reason noted, when
// the block has no readable main directory.
bool ReadExifBlock(const std::vector<uint8_t>& block, ExifTree* tree, IfdDamage* damage);

// Reads a classic TIFF file's EXIF and GPS directories at the offsets given
// (0 when absent) into a tree whose main directory holds only the pointers
// to them; the page's own directory at pageIfd counts as read, so that
// nothing is taken twice from it. False when the file has no TIFF header.
bool ReadTiffExif(FILE* file, uint64_t pageIfd, uint64_t exifIfd, uint64_t gpsIfd, ExifTree* tree,
                  IfdDamage* damage);

// The tree as a whole EXIF block from its header on.
std::vector<uint8_t> WriteExifBlock(const ExifTree& tree);

// The directories that the main one points to (EXIF, GPS), written as
// bytes that will lie at offset base of their file; each tag's directory
// offset goes to offsets, in the order of tags. False when they would not
// lie within 4 GB.
bool WritePointedDirectories(const ExifTree& tree, uint32_t base, const std::vector<uint16_t>& tags,
                             std::vector<uint8_t>* bytes, std::vector<uint32_t>* offsets);

// Where in a classic TIFF file the value of the tag's entry in the first
// directory lies; false when the file or the entry cannot be read or the
// file is not in the byte order given.
bool FirstIfdValueAt(FILE* file, bool little, uint16_t tag, uint64_t* at);

// A SHORT or LONG entry of one value.
bool IntegerOf(const ExifTree& tree, const IfdEntry* entry, uint32_t* value);
// A RATIONAL entry of one value; 0 for anything else or a 0 denominator.
double RationalOf(const ExifTree& tree, const IfdEntry* entry);
// An ASCII entry's text up to its first zero; empty for anything else.
std::string TextOf(const IfdEntry* entry);
// Makes the entry a single value of the type (SHORT or LONG).
void SetInteger(const ExifTree& tree, IfdEntry& entry, uint16_t type, uint32_t value);
// The bytes of a 32-bit value in the tree's byte order.
void PutU32(const ExifTree& tree, uint8_t* at, uint32_t value);
