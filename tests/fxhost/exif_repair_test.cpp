// EXIF blocks made by hand, good and damaged, carried by fxhost apply from
// JPEG, PNG and TIFF files into every format that holds EXIF: each output
// must open in libtiff (TIFF outputs) and pass a strict walk of its own
// here (every output), keep what was readable and say in one warning line
// what was not. The walk and the blocks share no code with fxhost.
#include <windows.h>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "image/codecs/metadata/metadata.h"
#include "image/codecs/metadata/tiff_directory.h"
#include "stb_codecs.h"
#include "test_images.h"

namespace
{

using Bytes = std::vector<uint8_t>;

const wchar_t kFake[] = L"fake_effect.dll";
const size_t kEntry = 12; // bytes of one directory entry
const int kWidth = 96, kHeight = 64;

// The tags the cases look for.
enum : uint16_t {
    kMake = 0x010F,
    kModel = 0x0110,
    kOrientation = 0x0112,
    kExifPointer = 0x8769,
    kGpsPointer = 0x8825,
    kExposureTime = 0x829A,
    kDateTimeOriginal = 0x9003,
    kMakerNote = 0x927C,
    kPixelX = 0xA002,
    kPixelY = 0xA003,
    kInteropPointer = 0xA005,
    kInteropIndex = 0x0001,
    kGpsVersion = 0x0000,
    kThumbnailOffset = 0x0201,
};
enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7 };

// Where the camera-like layout puts each directory and value. A TIFF file
// has its page's directory at kTiffMainAt instead, with the pixels after it.
enum : uint32_t {
    kBlockMainAt = 0x008,
    kExifAt = 0x080,
    kInteropAt = 0x160,
    kGpsAt = 0x180,
    kThumbnailIfdAt = 0x1A0,
    kMakeAt = 0x200,
    kModelAt = 0x208,
    kExposureAt = 0x220,
    kDateAt = 0x230,
    kMakerNoteAt = 0x250,
    kThumbnailAt = 0x280,
    kTiffMainAt = 0x300,
    kPixelsAt = 0x400,
};

// A TIFF-structured byte layout written at chosen offsets in one byte order.
class Layout
{
  public:
    explicit Layout(bool little) : m_little(little) {}
    Bytes bytes;

    void U16(size_t at, uint16_t v) { Put(at, v, 2); }
    void U32(size_t at, uint32_t v) { Put(at, v, 4); }
    void Data(size_t at, const void* data, size_t size)
    {
        Grow(at + size);
        memcpy(&bytes[at], data, size);
    }
    void Text(size_t at, const char* text) { Data(at, text, strlen(text) + 1); }
    void Header(uint32_t first)
    {
        Data(0, m_little ? "II" : "MM", 2);
        U16(2, 42);
        U32(4, first);
    }
    struct Field {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // A directory at the offset; a SHORT value lies in the first half of its field.
    void Ifd(size_t at, const std::vector<Field>& fields, uint32_t next = 0)
    {
        U16(at, (uint16_t)fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            const size_t e = at + 2 + i * kEntry;
            U16(e, fields[i].tag);
            U16(e + 2, fields[i].type);
            U32(e + 4, fields[i].count);
            if (fields[i].type == kShort && fields[i].count == 1)
                U32(e + 8, m_little ? fields[i].value : fields[i].value << 16);
            else
                U32(e + 8, fields[i].value);
        }
        U32(at + 2 + fields.size() * kEntry, next);
    }
    // Replaces the value field of the tag's entry in the directory at the offset.
    void SetField(size_t ifd, uint16_t tag, uint32_t value)
    {
        const uint16_t count = Get16(ifd);
        for (uint16_t i = 0; i < count; ++i)
            if (Get16(ifd + 2 + i * kEntry) == tag)
                U32(ifd + 2 + i * kEntry + 8, value);
    }
    void SetNext(size_t ifd, uint32_t next) { U32(ifd + 2 + Get16(ifd) * kEntry, next); }

  private:
    void Grow(size_t size)
    {
        if (bytes.size() < size)
            bytes.resize(size);
    }
    void Put(size_t at, uint32_t v, int size)
    {
        Grow(at + size);
        for (int i = 0; i < size; ++i)
            bytes[at + (m_little ? i : size - 1 - i)] = (uint8_t)(v >> (8 * i));
    }
    uint16_t Get16(size_t at) const
    {
        return m_little ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1];
    }
    bool m_little;
};

// The maker note: a private structure whose second word is the absolute
// offset of its own third word, as some cameras write them.
void PutMakerNote(Layout& l)
{
    l.Data(kMakerNoteAt, "FXMN", 4);
    l.U32(kMakerNoteAt + 4, kMakerNoteAt + 8);
    l.Data(kMakerNoteAt + 8, "note-body", 8);
}

// The main directory's camera entries; the TIFF page adds its own.
std::vector<Layout::Field> CameraMainFields(int orientation)
{
    return {{kMake, kAscii, 6, kMakeAt},
            {kModel, kAscii, 5, kModelAt},
            {kOrientation, kShort, 1, (uint32_t)orientation},
            {kExifPointer, kLong, 1, kExifAt},
            {kGpsPointer, kLong, 1, kGpsAt}};
}

// The EXIF, interoperability and GPS directories and the values of all.
void PutCameraDirectories(Layout& l)
{
    l.Ifd(kExifAt, {{kExposureTime, kRational, 1, kExposureAt},
                    {0x9000, kUndefined, 4, 0x32333230}, // ExifVersion "0232"
                    {kDateTimeOriginal, kAscii, 20, kDateAt},
                    {kMakerNote, kUndefined, 16, kMakerNoteAt},
                    {kPixelX, kShort, 1, kWidth},
                    {kPixelY, kShort, 1, kHeight},
                    {kInteropPointer, kLong, 1, kInteropAt}});
    l.Ifd(kInteropAt, {{kInteropIndex, kAscii, 4, 0}});
    l.Data(kInteropAt + 2 + 8, "R98", 4);
    l.Ifd(kGpsAt, {{kGpsVersion, kByte, 4, 0}});
    l.Data(kGpsAt + 2 + 8, "\x02\x03\x00\x00", 4);
    l.Text(kMakeAt, "FxCam");
    l.Text(kModelAt, "FX 1");
    l.U32(kExposureAt, 1);
    l.U32(kExposureAt + 4, 125);
    l.Text(kDateAt, "2024:05:06 07:08:09");
    PutMakerNote(l);
}

// A camera's EXIF block: main directory, EXIF with interoperability, GPS,
// and a thumbnail directory with a 4-byte JPEG.
Layout CameraBlock(bool little, int orientation)
{
    Layout l(little);
    l.Header(kBlockMainAt);
    l.Ifd(kBlockMainAt, CameraMainFields(orientation), kThumbnailIfdAt);
    PutCameraDirectories(l);
    l.Ifd(kThumbnailIfdAt, {{0x0103, kShort, 1, 6},
                            {kThumbnailOffset, kLong, 1, kThumbnailAt},
                            {0x0202, kLong, 1, 4}});
    l.Data(kThumbnailAt, "\xFF\xD8\xFF\xD9", 4);
    return l;
}

// A grey uncompressed TIFF page whose directory holds the camera entries.
Layout CameraTiff(bool little, int orientation)
{
    Layout l(little);
    l.Header(kTiffMainAt);
    std::vector<Layout::Field> fields = {
        {256, kShort, 1, kWidth}, {257, kShort, 1, kHeight}, {258, kShort, 1, 8},
        {259, kShort, 1, 1},      {262, kShort, 1, 1},       {273, kLong, 1, kPixelsAt},
        {277, kShort, 1, 1},      {278, kShort, 1, kHeight}, {279, kLong, 1, kWidth * kHeight},
        {284, kShort, 1, 1}};
    for (const Layout::Field& f : CameraMainFields(orientation))
        fields.push_back(f);
    std::sort(fields.begin(), fields.end(),
              [](const Layout::Field& a, const Layout::Field& b) { return a.tag < b.tag; });
    l.Ifd(kTiffMainAt, fields);
    PutCameraDirectories(l);
    l.bytes.resize(kPixelsAt + kWidth * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i)
        l.bytes[kPixelsAt + i] = (uint8_t)(i * 7);
    return l;
}

// ---------------------------------------------------------------------------
// Containers.

std::string Be32(uint32_t v)
{
    return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

uint32_t Crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

void Collect(void* context, void* data, int size)
{
    ((std::string*)context)->append((const char*)data, size);
}

Picture CameraPicture()
{
    return PatternPicture(kWidth, kHeight, 3);
}

// A JPEG from stb with the block in an APP1 marker right after SOI.
std::string JpegWith(const Bytes& block)
{
    const Picture p = CameraPicture();
    std::string jpeg;
    stbi_write_jpg_to_func(Collect, &jpeg, p.width, p.height, p.channels, p.pixels.data(), 95);
    const size_t length = 2 + 6 + block.size();
    const std::string app1 = std::string("\xFF\xE1", 2) + (char)(length >> 8) + (char)length +
                             std::string("Exif\0\0", 6) + std::string(block.begin(), block.end());
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

// A PNG from stb with the block in an eXIf chunk right after IHDR.
std::string PngWith(const Bytes& block)
{
    const Picture p = CameraPicture();
    std::string png;
    stbi_write_png_to_func(Collect, &png, p.width, p.height, p.channels, p.pixels.data(), 0);
    const std::string body = "eXIf" + std::string(block.begin(), block.end());
    const std::string chunk = Be32((uint32_t)block.size()) + body + Be32(Crc32(body));
    const size_t afterIhdr = 8 + 8 + 13 + 4;
    return png.substr(0, afterIhdr) + chunk + png.substr(afterIhdr);
}

// The EXIF block of a JPEG (its first Exif APP1) or PNG (its eXIf); empty
// when there is none. found says whether the marker or chunk was there.
Bytes BlockOf(const std::string& file, bool* found)
{
    *found = false;
    if (file.compare(0, 2, "\xFF\xD8") == 0) {
        for (size_t at = 2; at + 4 <= file.size() && (uint8_t)file[at] == 0xFF;) {
            const size_t length = (uint8_t)file[at + 2] << 8 | (uint8_t)file[at + 3];
            if ((uint8_t)file[at + 1] == 0xDA)
                break;
            if ((uint8_t)file[at + 1] == 0xE1 && file.compare(at + 4, 6, "Exif\0\0", 6) == 0) {
                *found = true;
                return Bytes(file.begin() + at + 10, file.begin() + at + 2 + length);
            }
            at += 2 + length;
        }
        return Bytes();
    }
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t length = (uint8_t)file[at] << 24 | (uint8_t)file[at + 1] << 16 |
                                (uint8_t)file[at + 2] << 8 | (uint8_t)file[at + 3];
        if (file.compare(at + 4, 4, "eXIf") == 0) {
            *found = true;
            return Bytes(file.begin() + at + 8, file.begin() + at + 8 + length);
        }
        at += 12 + (size_t)length;
    }
    return Bytes();
}

// ---------------------------------------------------------------------------
// The strict walk: what a careful reader demands of TIFF-structured bytes.

enum class Dir { Main, Exif, Gps, Interop, Thumbnail };

struct WalkedEntry {
    uint16_t type;
    uint32_t count;
    uint64_t valueAt; // where a value of more than 4 bytes lies, else 0
    uint32_t value;   // a single SHORT or LONG
};

struct Walk {
    std::string problem; // empty when every rule holds
    std::map<Dir, std::map<uint16_t, WalkedEntry>> dirs;

    bool Has(Dir d, uint16_t tag) const
    {
        auto it = dirs.find(d);
        return it != dirs.end() && it->second.count(tag);
    }
};

class Walker
{
  public:
    Walker(const Bytes& bytes, bool thumbnail) : m_b(bytes), m_thumbnail(thumbnail) {}

    Walk Run()
    {
        if (m_b.size() < 8 ||
            !((m_b[0] == 'I' && m_b[1] == 'I') || (m_b[0] == 'M' && m_b[1] == 'M')))
            return Fail("no byte-order mark");
        m_little = m_b[0] == 'I';
        if (U16(2) != 42)
            return Fail("no 42");
        m_claimed.push_back({0, 8});
        const uint32_t next = Visit(U32(4), Dir::Main);
        if (m_walk.problem.empty() && next && m_thumbnail)
            Visit(next, Dir::Thumbnail);
        else if (m_walk.problem.empty() && next)
            Fail("a second page");
        return m_walk;
    }

  private:
    Walk Fail(const std::string& problem)
    {
        if (m_walk.problem.empty())
            m_walk.problem = problem;
        return m_walk;
    }
    uint16_t U16(uint64_t at) const
    {
        return m_little ? m_b[at] | m_b[at + 1] << 8 : m_b[at] << 8 | m_b[at + 1];
    }
    uint32_t U32(uint64_t at) const
    {
        return m_little ? (uint32_t)U16(at) | (uint32_t)U16(at + 2) << 16
                        : (uint32_t)U16(at) << 16 | U16(at + 2);
    }
    bool Inside(uint64_t at, uint64_t size) const { return at + size <= m_b.size(); }
    bool Claim(uint64_t at, uint64_t size)
    {
        for (const auto& c : m_claimed)
            if (at < c.second && c.first < at + size)
                return false;
        m_claimed.push_back({at, at + size});
        return true;
    }

    // Checks the directory and those it points to; its next offset.
    uint32_t Visit(uint64_t at, Dir dir)
    {
        static const uint32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
        if (at == 0 || at % 2 || !Inside(at, 2))
            return Fail("a directory offset " + std::to_string(at)), 0;
        const uint16_t count = U16(at);
        const uint64_t size = 2 + (uint64_t)count * kEntry + 4;
        if (count == 0 || !Inside(at, size) || !Claim(at, size))
            return Fail("directory at " + std::to_string(at) + " empty, outside or shared"), 0;
        auto& seen = m_walk.dirs[dir];
        if (!seen.empty())
            return Fail("a second directory of one kind"), 0;
        uint32_t last = 0;
        for (uint16_t i = 0; i < count; ++i) {
            const uint64_t e = at + 2 + (uint64_t)i * kEntry;
            const uint16_t tag = U16(e), type = U16(e + 2);
            const uint32_t n = U32(e + 4), field = U32(e + 8);
            if (i > 0 && tag <= last)
                return Fail("tags out of order at " + std::to_string(tag)), 0;
            last = tag;
            if (type == 0 || type > 13 || n == 0)
                return Fail("entry " + std::to_string(tag) + " of type or count 0"), 0;
            const uint64_t bytes = (uint64_t)n * sizes[type];
            WalkedEntry w{type, n, 0, type == kShort ? U16(e + 8) : field};
            if (bytes > 4) {
                if (field == 0 || field % 2 || !Inside(field, bytes) || !Claim(field, bytes))
                    return Fail("value of " + std::to_string(tag) + " outside or shared"), 0;
                w.valueAt = field;
            }
            seen[tag] = w;
            const bool pointer =
                tag == kExifPointer || tag == kGpsPointer || tag == kInteropPointer;
            if (pointer && dir != Dir::Main && dir != Dir::Exif)
                return Fail("a pointer in a leaf directory"), 0;
            if (pointer && (n != 1 || (type != kLong && type != 13)))
                return Fail("a pointer that is not one LONG"), 0;
            if (pointer)
                Visit(field, tag == kExifPointer  ? Dir::Exif
                             : tag == kGpsPointer ? Dir::Gps
                                                  : Dir::Interop);
            // The thumbnail's offset, read as its type says, leads to a JPEG.
            if (tag == kThumbnailOffset && dir == Dir::Thumbnail &&
                (!Inside(w.value, 2) || m_b[w.value] != 0xFF || m_b[w.value + 1] != 0xD8))
                return Fail("thumbnail offset not at a JPEG"), 0;
        }
        return U32(at + size - 4);
    }

    const Bytes& m_b;
    bool m_thumbnail;
    bool m_little = true;
    std::vector<std::pair<uint64_t, uint64_t>> m_claimed;
    Walk m_walk;
};

// ---------------------------------------------------------------------------
// libtiff's reading of a TIFF output.

std::string g_libtiffSaid;

void Record(const char* module, const char* format, va_list args)
{
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    g_libtiffSaid += std::string(module ? module : "") + ": " + text + "\n";
}

// What libtiff said opening the file and its EXIF and GPS directories
// (empty when it said nothing), and the EXIF values the cases look at.
struct LibtiffReading {
    std::string said;
    bool exif = false, gps = false;
    uint32_t pixelX = 0;
    std::string dateTimeOriginal;
};

LibtiffReading ReadWithLibtiff(const std::wstring& path)
{
    LibtiffReading r;
    g_libtiffSaid.clear();
    TIFFErrorHandler oldError = TIFFSetErrorHandler(Record);
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(Record);
    if (TIFF* tiff = TIFFOpenW(path.c_str(), "r")) {
        toff_t exif = 0, gps = 0;
        const bool hasExif = TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exif) == 1;
        const bool hasGps = TIFFGetField(tiff, TIFFTAG_GPSIFD, &gps) == 1;
        if (hasExif) {
            r.exif = TIFFReadEXIFDirectory(tiff, exif) == 1;
            const char* date = nullptr;
            if (r.exif && TIFFGetField(tiff, EXIFTAG_DATETIMEORIGINAL, &date) && date)
                r.dateTimeOriginal = date;
            if (r.exif)
                TIFFGetField(tiff, EXIFTAG_PIXELXDIMENSION, &r.pixelX);
        }
        if (hasGps)
            r.gps = TIFFReadGPSDirectory(tiff, gps) == 1;
        TIFFClose(tiff);
    } else {
        g_libtiffSaid += "TIFFOpen failed\n";
    }
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    r.said = g_libtiffSaid;
    return r;
}

// ---------------------------------------------------------------------------
// The cases.

// A damage done to a camera layout; mainAt is where its main directory lies.
using Damage = std::function<void(Layout&, uint32_t mainAt)>;

struct RepairCase {
    const char* name;
    Damage damage;
    bool warning;                               // one warning line, naming the input
    std::vector<std::pair<Dir, uint16_t>> kept; // entries the output still has
    std::vector<std::pair<Dir, uint16_t>> gone; // entries it has no more
    bool blocksOnly;                            // not made as a TIFF page
    bool wholeBlockGone;                        // the output has no EXIF at all
};

std::vector<std::pair<Dir, uint16_t>> WithThumbnail(std::vector<std::pair<Dir, uint16_t>> tags)
{
    tags.push_back({Dir::Thumbnail, kThumbnailOffset});
    return tags;
}

const std::vector<RepairCase>& RepairCases()
{
    const std::vector<std::pair<Dir, uint16_t>> camera = {
        {Dir::Main, kMake},         {Dir::Main, kModel},
        {Dir::Exif, kExposureTime}, {Dir::Exif, kDateTimeOriginal},
        {Dir::Exif, kPixelX},       {Dir::Interop, kInteropIndex},
        {Dir::Gps, kGpsVersion}};
    static const std::vector<RepairCase> cases = {
        {"good camera block",
         [](Layout&, uint32_t) {},
         false,
         WithThumbnail(camera),
         {},
         false,
         false},
        {"empty EXIF directory",
         [](Layout& l, uint32_t) { l.U16(kExifAt, 0); },
         false,
         {{Dir::Main, kMake}, {Dir::Gps, kGpsVersion}},
         {{Dir::Main, kExifPointer}},
         false,
         false},
        {"EXIF directory holding only its interoperability pointer",
         [](Layout& l, uint32_t) {
             l.Ifd(kExifAt, {{kInteropPointer, kLong, 1, kInteropAt}});
         },
         false,
         {{Dir::Main, kMake}, {Dir::Interop, kInteropIndex}},
         {},
         false,
         false},
        {"EXIF pointer into the main directory",
         [](Layout& l, uint32_t main) { l.SetField(main, kExifPointer, main + 2 + kEntry); },
         true,
         {{Dir::Main, kMake}, {Dir::Gps, kGpsVersion}},
         {{Dir::Main, kExifPointer}},
         false,
         false},
        {"EXIF pointer at the main directory",
         [](Layout& l, uint32_t main) { l.SetField(main, kExifPointer, main); },
         true,
         {{Dir::Main, kMake}},
         {{Dir::Main, kExifPointer}},
         false,
         false},
        {"interoperability pointer at its own EXIF directory",
         [](Layout& l, uint32_t) { l.SetField(kExifAt, kInteropPointer, kExifAt); },
         true,
         {{Dir::Exif, kExposureTime}, {Dir::Exif, kDateTimeOriginal}},
         {{Dir::Exif, kInteropPointer}},
         false,
         false},
        {"EXIF pointer beyond the end",
         [](Layout& l, uint32_t main) { l.SetField(main, kExifPointer, 0x7FFFFFF0); },
         true,
         {{Dir::Main, kModel}},
         {{Dir::Main, kExifPointer}},
         false,
         false},
        {"a value beyond the end",
         [](Layout& l, uint32_t) { l.SetField(kExifAt, kExposureTime, 0xFFFFFFF0); },
         true,
         {{Dir::Main, kMake}, {Dir::Exif, kDateTimeOriginal}},
         {{Dir::Exif, kExposureTime}},
         false,
         false},
        {"two entries sharing one value",
         [](Layout& l, uint32_t) { l.SetField(kExifAt, kMakerNote, kDateAt); },
         true,
         {{Dir::Exif, kDateTimeOriginal}},
         {{Dir::Exif, kMakerNote}},
         false,
         false},
        {"thumbnail directory pointing back at the main one",
         [](Layout& l, uint32_t main) { l.SetNext(main, main); },
         true,
         camera,
         {{Dir::Thumbnail, kThumbnailOffset}},
         true,
         false},
        {"thumbnail offset given as a SHORT",
         [](Layout& l, uint32_t) {
             l.Ifd(kThumbnailIfdAt, {{0x0103, kShort, 1, 6},
                                     {kThumbnailOffset, kShort, 1, kThumbnailAt},
                                     {0x0202, kLong, 1, 4}});
         },
         false,
         WithThumbnail(camera),
         {},
         true,
         false},
        {"thumbnail offset one byte before its JPEG",
         [](Layout& l, uint32_t) {
             l.SetField(kThumbnailIfdAt, kThumbnailOffset, kThumbnailAt - 1);
         },
         false,
         camera,
         {{Dir::Thumbnail, kThumbnailOffset}},
         true,
         false},
        {"first directory at offset 0",
         [](Layout& l, uint32_t) { l.U32(4, 0); },
         true,
         {},
         {},
         true,
         true},
    };
    return cases;
}

// The directory kind as messages name it.
std::string NameOf(Dir d)
{
    static const char* names[] = {"main", "EXIF", "GPS", "interoperability", "thumbnail"};
    return names[(int)d];
}

// The walk of an output's EXIF: the TIFF file itself, or the block a JPEG
// or PNG holds.
Walk WalkOutput(const std::wstring& path, bool tiff, bool* found)
{
    const std::string file = ReadBytes(path);
    if (tiff) {
        *found = true;
        return Walker(Bytes(file.begin(), file.end()), false).Run();
    }
    const Bytes block = BlockOf(file, found);
    return *found ? Walker(block, true).Run() : Walk();
}

// Runs fxhost on the input and checks each output format against the case.
void CheckCase(const RepairCase& c, const std::wstring& input, const std::string& bytes)
{
    for (const wchar_t* output : {L"out.tif", L"out.jpg", L"out.png"}) {
        SCOPED_TRACE(Narrow(input) + " to " + Narrow(output));
        ScratchFolder folder;
        WriteBytes(folder.Path(input), bytes);
        const FxhostRun run =
            folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(kFake), L"--params", L"keep",
                        folder.Path(input), folder.Path(output)});
        ASSERT_EQ(0u, run.exitCode) << run.err;
        if (c.warning) {
            EXPECT_EQ(0u, run.err.find("fxhost: warning: the EXIF block of '")) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(Narrow(input) + "'")) << run.err;
            EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
        } else {
            EXPECT_EQ("", run.err);
        }
        const bool tiff = output[4] == 't';
        // A thumbnail and a maker note's place come only from EXIF blocks.
        const bool fromBlock = input != L"in.tif";
        bool found = false;
        const Walk walk = WalkOutput(folder.Path(output), tiff, &found);
        EXPECT_EQ("", walk.problem);
        if (c.wholeBlockGone) {
            EXPECT_FALSE(tiff ? walk.Has(Dir::Main, kExifPointer) : found);
            continue;
        }
        ASSERT_TRUE(found);
        for (const auto& k : c.kept) {
            // A TIFF output has no thumbnail, nor the interoperability
            // directory, which names the rules of camera JPEGs.
            if (tiff ? k.first != Dir::Thumbnail && k.first != Dir::Interop
                     : fromBlock || k.first != Dir::Thumbnail) {
                EXPECT_TRUE(walk.Has(k.first, k.second)) << NameOf(k.first) << " tag " << k.second;
            }
        }
        for (const auto& g : c.gone)
            EXPECT_FALSE(walk.Has(g.first, g.second)) << NameOf(g.first) << " tag " << g.second;
        if (tiff) {
            EXPECT_FALSE(walk.Has(Dir::Exif, kInteropPointer));
        }
        if (walk.Has(Dir::Exif, kPixelX)) {
            // TIFF readers take the pixel dimensions as LONG; EXIF blocks keep their type.
            EXPECT_EQ(tiff ? kLong : kShort, walk.dirs.at(Dir::Exif).at(kPixelX).type);
        }
        if (tiff) {
            const LibtiffReading r = ReadWithLibtiff(folder.Path(output));
            EXPECT_EQ("", r.said);
            EXPECT_EQ(walk.Has(Dir::Main, kExifPointer), r.exif);
            EXPECT_EQ(walk.Has(Dir::Main, kGpsPointer), r.gps);
            if (walk.Has(Dir::Exif, kDateTimeOriginal)) {
                EXPECT_EQ("2024:05:06 07:08:09", r.dateTimeOriginal);
            }
            if (walk.Has(Dir::Exif, kPixelX)) {
                EXPECT_EQ((uint32_t)kWidth, r.pixelX);
            }
        } else if (fromBlock && walk.Has(Dir::Exif, kMakerNote)) {
            // The maker note's own offsets count from the block's start: it stays in place.
            EXPECT_EQ(kMakerNoteAt, walk.dirs.at(Dir::Exif).at(kMakerNote).valueAt);
        }
    }
}

TEST(ExifRepair, JpegBlocksComeOutWellFormedInEveryFormat)
{
    for (const RepairCase& c : RepairCases()) {
        SCOPED_TRACE(c.name);
        Layout l = CameraBlock(true, 1);
        c.damage(l, kBlockMainAt);
        CheckCase(c, L"in.jpg", JpegWith(l.bytes));
    }
}

TEST(ExifRepair, PngBlocksComeOutWellFormedInEveryFormat)
{
    for (const RepairCase& c : RepairCases()) {
        SCOPED_TRACE(c.name);
        Layout l = CameraBlock(false, 1); // big-endian, as some writers make them
        c.damage(l, kBlockMainAt);
        CheckCase(c, L"in.png", PngWith(l.bytes));
    }
}

TEST(ExifRepair, TiffPagesComeOutWellFormedInEveryFormat)
{
    for (const RepairCase& c : RepairCases()) {
        if (c.blocksOnly)
            continue;
        SCOPED_TRACE(c.name);
        Layout l = CameraTiff(true, 1);
        c.damage(l, kTiffMainAt);
        CheckCase(c, L"in.tif", std::string(l.bytes.begin(), l.bytes.end()));
    }
}

// A quarter turn, of a JPEG's EXIF orientation or a TIFF page's own: the
// pixel dimensions trade places and the thumbnail, which was not turned, is
// dropped; the camera tags stay.
TEST(ExifRepair, QuarterTurnSwapsTheDimensionsAndDropsTheThumbnail)
{
    const Bytes tiff = CameraTiff(true, 6).bytes;
    const struct {
        const wchar_t* name;
        std::string bytes;
    } inputs[] = {{L"in.jpg", JpegWith(CameraBlock(true, 6).bytes)},
                  {L"in.tif", std::string(tiff.begin(), tiff.end())}};
    for (const auto& input : inputs)
        for (const wchar_t* output : {L"out.jpg", L"out.png"}) {
            SCOPED_TRACE(Narrow(input.name) + " to " + Narrow(output));
            ScratchFolder folder;
            WriteBytes(folder.Path(input.name), input.bytes);
            const FxhostRun run =
                folder.Run({L"apply", L"--quiet", L"--module", BuiltFile(kFake), L"--params",
                            L"keep", folder.Path(input.name), folder.Path(output)});
            ASSERT_EQ(0u, run.exitCode) << run.err;
            EXPECT_EQ("", run.err);
            bool found = false;
            const Walk walk = WalkOutput(folder.Path(output), false, &found);
            ASSERT_TRUE(found);
            EXPECT_EQ("", walk.problem);
            EXPECT_TRUE(walk.Has(Dir::Exif, kExposureTime));
            EXPECT_FALSE(walk.Has(Dir::Thumbnail, kThumbnailOffset));
            const auto& main = walk.dirs.at(Dir::Main);
            const auto& exif = walk.dirs.at(Dir::Exif);
            ASSERT_TRUE(main.count(kOrientation) && exif.count(kPixelX) && exif.count(kPixelY));
            EXPECT_EQ(1u, main.at(kOrientation).value);
            EXPECT_EQ((uint32_t)kHeight, exif.at(kPixelX).value);
            EXPECT_EQ((uint32_t)kWidth, exif.at(kPixelY).value);
        }
}
// The writer's own check, in-process: what a JPEG or PNG output would carry
// of each block passes the walk and rebuilds to the same bytes; blocks too
// hostile to be worth a file each are in the table too.
TEST(ExifRepair, BlocksForJpegAndPngPassTheWalkAndRebuildToThemselves)
{
    struct Hostile {
        const char* name;
        Bytes block;
        bool empty;
    };
    std::vector<Hostile> blocks;
    for (const RepairCase& c : RepairCases()) {
        Layout l = CameraBlock(true, 1);
        c.damage(l, kBlockMainAt);
        blocks.push_back({c.name, l.bytes, c.wholeBlockGone});
    }
    Layout entriesBeyond = CameraBlock(true, 1);
    entriesBeyond.U16(kBlockMainAt, 0xFFFF);
    blocks.push_back(
        {"main directory counting more entries than the block holds", entriesBeyond.bytes, true});
    // A thousand entries sharing one value of 40000 bytes would make 40 MB.
    Layout shared(true);
    shared.Header(kBlockMainAt);
    shared.Ifd(kBlockMainAt, {{kMake, kAscii, 6, 0x3000}, {kExifPointer, kLong, 1, 0x100}});
    std::vector<Layout::Field> many;
    for (uint16_t i = 0; i < 1000; ++i)
        many.push_back({(uint16_t)(0xC000 + i), kUndefined, 40000, 0x4000});
    shared.Ifd(0x100, many);
    shared.Text(0x3000, "FxCam");
    shared.Data(0x4000 + 40000 - 1, "", 1);
    blocks.push_back({"a thousand entries sharing one value", shared.bytes, false});
    for (const Hostile& h : blocks) {
        SCOPED_TRACE(h.name);
        const Bytes out = ExifForOutput(h.block, L"out.jpg");
        EXPECT_EQ(h.empty, out.empty());
        if (out.empty())
            continue;
        EXPECT_EQ("", Walker(out, true).Run().problem);
        EXPECT_LE(out.size(), h.block.size() + 64);
        EXPECT_EQ(out, ExifForOutput(out, L"out.jpg"));
    }
}

// Every byte of the camera block changed in turn, to values that make
// counts, offsets and types wild: the reader never fails to give a tree the
// writer lays out well, and a block so written reads back with no damage
// and writes the same bytes again.
TEST(ExifRepair, EveryByteChangedStillGivesAWellFormedBlock)
{
    const Bytes good = CameraBlock(true, 1).bytes;
    int rebuilt = 0;
    for (size_t at = 0; at < good.size(); ++at)
        for (uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
            Bytes block = good;
            if (block[at] == value)
                continue;
            block[at] = value;
            ExifTree tree;
            IfdDamage damage;
            if (!ReadExifBlock(block, &tree, &damage) || tree.main.entries.empty())
                continue;
            const Bytes out = WriteExifBlock(tree);
            const std::string problem = Walker(out, true).Run().problem;
            ASSERT_EQ("", problem) << "byte " << at << " set to " << (int)value;
            ExifTree again;
            IfdDamage none;
            ASSERT_TRUE(ReadExifBlock(out, &again, &none));
            EXPECT_FALSE(none.Any()) << none.Text() << ", byte " << at << " set to " << (int)value;
            EXPECT_EQ(out, WriteExifBlock(again)) << "byte " << at << " set to " << (int)value;
            ++rebuilt;
        }
    EXPECT_GT(rebuilt, (int)good.size()); // most changes leave a readable block
}

} // namespace
