// The TIFF codec's side of EXIF: a file's directories made into a block,
// and a block's directories added to a file.
#include "image/codecs/metadata/exif_ifd.h"

#include <algorithm>

#include "image/codecs/metadata/metadata.h"

const uint16_t kExifTextTags[7] = {270, 271, 272, 305, 306, 315, 33432};

namespace
{

// An ASCII entry of the text and its zero.
IfdEntry AsciiEntry(uint16_t tag, const std::string& text)
{
    IfdEntry entry;
    entry.tag = tag;
    entry.type = kTypeAscii;
    entry.count = (uint32_t)text.size() + 1;
    entry.value.assign(text.begin(), text.end());
    entry.value.push_back(0);
    return entry;
}

// The EXIF directory as TIFF readers take it: the pixel dimensions as
// LONG, and no interoperability directory, which names the rules of
// camera JPEGs and which TIFF readers do not expect there.
void MakeTiffReadable(ExifTree& tree)
{
    Ifd* exif = tree.main.Pointed(kTagExifIfd);
    if (!exif)
        return;
    for (uint16_t tag : {kTagPixelXDimension, kTagPixelYDimension}) {
        IfdEntry* entry = exif->Find(tag);
        uint32_t value;
        if (entry && entry->type != kTypeLong && IntegerOf(tree, entry, &value))
            SetInteger(tree, *entry, kTypeLong, value);
    }
    exif->entries.erase(std::remove_if(exif->entries.begin(), exif->entries.end(),
                                       [](const IfdEntry& e) { return e.tag == kTagInteropIfd; }),
                        exif->entries.end());
}

} // namespace

std::vector<uint8_t> ExifFromTiff(FILE* file, uint64_t pageIfd, uint64_t exifIfd, uint64_t gpsIfd,
                                  const std::vector<std::string>& texts, const std::wstring& path)
{
    ExifTree tree;
    IfdDamage damage;
    if ((exifIfd == 0 && gpsIfd == 0) ||
        !ReadTiffExif(file, pageIfd, exifIfd, gpsIfd, &tree, &damage))
        tree.main.entries.clear();
    if (damage.Any())
        WarnExifDamage(path, damage, false);
    bool anyText = false;
    for (size_t i = 0; i < texts.size() && i < 7; ++i)
        if (!texts[i].empty()) {
            tree.main.Put(AsciiEntry(kExifTextTags[i], texts[i]));
            anyText = true;
        }
    if (!anyText && !tree.main.HoldsAnything())
        return std::vector<uint8_t>();
    IfdEntry orientation;
    orientation.tag = kTagOrientation;
    SetInteger(tree, orientation, kTypeShort, 1);
    tree.main.Put(std::move(orientation));
    return WriteExifBlock(tree);
}

ExifForTiff ReadExifForTiff(const std::vector<uint8_t>& exif, const std::wstring& shownPath)
{
    ExifForTiff result;
    IfdDamage damage;
    if (exif.empty())
        return result;
    const bool read = ReadExifBlock(exif, &result.tree, &damage);
    if (damage.Any())
        WarnExifDamage(shownPath, damage, !read, true);
    if (!read)
        return result;
    result.order = result.tree.little ? 'I' : 'M';
    for (uint16_t tag : kExifTextTags)
        result.texts.push_back(TextOf(result.tree.main.Find(tag)));
    MakeTiffReadable(result.tree);
    const Ifd* exifIfd = result.tree.main.Pointed(kTagExifIfd);
    const Ifd* gpsIfd = result.tree.main.Pointed(kTagGpsIfd);
    result.hasExif = exifIfd && exifIfd->HoldsAnything();
    result.hasGps = gpsIfd && gpsIfd->HoldsAnything();
    return result;
}

bool AppendExifToTiff(FILE* file, const ExifForTiff& exif)
{
    std::vector<uint16_t> tags;
    std::vector<uint64_t> fields; // where each placeholder's value lies in the file
    for (uint16_t tag : {kTagExifIfd, kTagGpsIfd}) {
        uint64_t at;
        const Ifd* ifd = exif.tree.main.Pointed(tag);
        if (!ifd || !ifd->HoldsAnything())
            continue;
        // The placeholder must be there: a pointer left at 0 would break the file.
        if (!FirstIfdValueAt(file, exif.tree.little, tag, &at))
            return false;
        tags.push_back(tag);
        fields.push_back(at);
    }
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return false;
    const int64_t end = _ftelli64(file);
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;
    if (end < 0 || end > 0x7FFFFFFF ||
        !WritePointedDirectories(exif.tree, (uint32_t)end, tags, &bytes, &offsets) ||
        fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        uint8_t value[4];
        PutU32(exif.tree, value, offsets[i]);
        if (_fseeki64(file, (int64_t)fields[i], SEEK_SET) != 0 ||
            fwrite(value, 1, sizeof value, file) != sizeof value)
            return false;
    }
    return fflush(file) == 0;
}
