// The EXIF and XMP edits over any block: the first byte chooses a quarter
// turn and where a TIFF file's directories go; the rest is the block, and
// also the XMP packet. Every edit gives a block that reads back without
// damage and that the same edit leaves as it is; the directories a TIFF
// writer appends to its page read back through the page's pointers.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "image/codecs/metadata/exif_ifd.h"
#include "image/codecs/metadata/metadata.h"
#include "image/codecs/metadata/tiff_directory.h"

// The upright block reads without damage, has no thumbnail after a quarter
// turn, and is upright already: made upright again it stays the same.
static void CheckUpright(const std::vector<uint8_t>& block, bool quarterTurn)
{
    std::vector<uint8_t> upright = block;
    MakeExifUpright(upright, quarterTurn, FuzzPath());
    if (upright.empty())
        return;
    Require(ExifOrientation(upright) == 1);
    // A quarter turn leaves no thumbnail, which was not turned.
    ExifTree tree;
    IfdDamage damage;
    Require(ReadExifBlock(upright, &tree, &damage) && !damage.Any());
    Require(!quarterTurn || !tree.thumbnail);
    std::vector<uint8_t> again = upright;
    MakeExifUpright(again, false, FuzzPath());
    Require(again == upright);
}

// The block as an output carries it is one that comes out as it is.
static void CheckForOutput(const std::vector<uint8_t>& block)
{
    const std::vector<uint8_t> out = ExifForOutput(block, FuzzPath());
    if (!out.empty())
        Require(ExifForOutput(out, FuzzPath()) == out);
}

// The EXIF and GPS directories a TIFF writer appends at base read back from
// the file made of them as the same directories.
static void CheckForTiff(const std::vector<uint8_t>& block, uint32_t base)
{
    const ExifForTiff exif = ReadExifForTiff(block, FuzzPath());
    if (!exif.order)
        return;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;
    const std::vector<uint16_t> tags = {kTagExifIfd, kTagGpsIfd};
    Require(WritePointedDirectories(exif.tree, base, tags, &bytes, &offsets));
    // A file of a bare header (its first directory left at 0) with the
    // directories at base.
    std::vector<uint8_t> file(base, 0);
    file[0] = file[1] = exif.order;
    file[exif.order == 'I' ? 2 : 3] = (uint8_t)kTiffMagic;
    file.insert(file.end(), bytes.begin(), bytes.end());
    FILE* stream = fmemopen(file.data(), file.size(), "rb");
    Require(stream != nullptr);
    ExifTree read;
    IfdDamage damage;
    Require(ReadTiffExif(stream, 0, offsets[0], offsets[1], &read, &damage));
    fclose(stream);
    Require(!damage.Any());
    std::vector<uint8_t> again;
    std::vector<uint32_t> againOffsets;
    Require(WritePointedDirectories(read, base, tags, &again, &againOffsets));
    Require(again == bytes && againOffsets == offsets);
}

// A TIFF page as the TIFF writer leaves it for AppendExifToTiff: the header
// and a first directory of placeholders (LONG 0) for the pointers the block
// needs, in its byte order.
static std::vector<uint8_t> PageWithPlaceholders(const ExifForTiff& exif)
{
    const bool little = exif.order == 'I';
    std::vector<uint16_t> tags;
    if (exif.hasExif)
        tags.push_back(kTagExifIfd);
    if (exif.hasGps)
        tags.push_back(kTagGpsIfd);
    std::vector<uint8_t> page(kTiffHeaderSize + IfdBytes(tags.size()), 0);
    auto put = [&](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            page[at + (little ? i : size - 1 - i)] = (uint8_t)(value >> (8 * i));
    };
    page[0] = page[1] = exif.order;
    put(2, kTiffMagic, 2);
    put(4, kTiffHeaderSize, 4);
    put(kTiffHeaderSize, (uint32_t)tags.size(), 2);
    for (size_t i = 0; i < tags.size(); ++i) {
        const size_t entry = kTiffHeaderSize + kIfdCountSize + i * kIfdEntrySize;
        put(entry, tags[i], 2);
        put(entry + 2, kTypeLong, 2);
        put(entry + 4, 1, 4);
    }
    return page;
}

// The pointer value the first directory of the page holds for the tag.
static uint32_t PointerOf(FILE* file, bool little, uint16_t tag)
{
    uint64_t at = 0;
    uint8_t value[4];
    if (!FirstIfdValueAt(file, little, tag, &at) || fseeko(file, (off_t)at, SEEK_SET) != 0 ||
        fread(value, 1, 4, file) != 4)
        return 0;
    return little ? (uint32_t)value[0] | value[1] << 8 | value[2] << 16 | (uint32_t)value[3] << 24
                  : (uint32_t)value[0] << 24 | value[1] << 16 | value[2] << 8 | value[3];
}

// The directories appended to a TIFF page read back from it, through the
// page's pointers, as the same directories.
static void CheckAppendToTiff(const std::vector<uint8_t>& block)
{
    const ExifForTiff exif = ReadExifForTiff(block, FuzzPath());
    if (!exif.order || (!exif.hasExif && !exif.hasGps))
        return;
    const std::vector<uint8_t> page = PageWithPlaceholders(exif);
    std::vector<char> buffer(page.size() + 2 * block.size() + 64);
    FILE* file = fmemopen(buffer.data(), buffer.size(), "w+b");
    Require(file != nullptr);
    Require(fwrite(page.data(), 1, page.size(), file) == page.size());
    Require(AppendExifToTiff(file, exif));
    const bool little = exif.order == 'I';
    const uint32_t exifAt = PointerOf(file, little, kTagExifIfd);
    const uint32_t gpsAt = PointerOf(file, little, kTagGpsIfd);
    Require(exifAt || gpsAt);
    ExifTree read;
    IfdDamage damage;
    Require(ReadTiffExif(file, kTiffHeaderSize, exifAt, gpsAt, &read, &damage));
    fclose(file);
    Require(!damage.Any());
    std::vector<uint8_t> again, expected;
    std::vector<uint32_t> offsets, expectedOffsets;
    const std::vector<uint16_t> tags = {kTagExifIfd, kTagGpsIfd};
    Require(WritePointedDirectories(read, (uint32_t)page.size(), tags, &again, &offsets));
    Require(WritePointedDirectories(exif.tree, (uint32_t)page.size(), tags, &expected,
                                    &expectedOffsets));
    Require(again == expected && offsets == expectedOffsets);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const std::vector<uint8_t> block(data + 1, data + size);
    CheckUpright(block, choice & 1);
    CheckForOutput(block);
    CheckForTiff(block, (uint32_t)kTiffHeaderSize + (choice >> 1));
    CheckAppendToTiff(block);
    ExifResolution(block);
    const std::string xmp(block.begin(), block.end());
    const std::string upright = MakeXmpUpright(xmp);
    Require(MakeXmpUpright(upright) == upright);
    return 0;
}
