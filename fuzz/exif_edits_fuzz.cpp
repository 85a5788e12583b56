// The EXIF and XMP edits over any block: the first byte chooses a quarter
// turn and where a TIFF file's directories go; the rest is the block, and
// also the XMP packet. Every edit gives a block that reads back without
// damage and that the same edit leaves as it is.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const std::vector<uint8_t> block(data + 1, data + size);
    CheckUpright(block, choice & 1);
    CheckForOutput(block);
    CheckForTiff(block, (uint32_t)kTiffHeaderSize + (choice >> 1));
    ExifResolution(block);
    const std::string xmp(block.begin(), block.end());
    const std::string upright = MakeXmpUpright(xmp);
    Require(MakeXmpUpright(upright) == upright);
    return 0;
}
