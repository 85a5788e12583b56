// A TIFF file's EXIF and GPS directories made into an EXIF block: the first
// eight bytes are the two directories' offsets (as the TIFF library gives
// them), the rest is the file. The block made reads back without damage
// and comes out of an output as it is.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "image/codecs/metadata/exif_ifd.h"
#include "image/codecs/metadata/metadata.h"
#include "image/codecs/metadata/tiff_directory.h"

static uint32_t Little32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 + kTiffHeaderSize)
        return 0;
    std::vector<uint8_t> file(data + 8, data + size);
    FILE* stream = fmemopen(file.data(), file.size(), "rb");
    Require(stream != nullptr);
    const bool little = file[0] == 'I';
    const uint32_t pageIfd = little
                                 ? Little32(&file[4])
                                 : (uint32_t)file[4] << 24 | file[5] << 16 | file[6] << 8 | file[7];
    const std::vector<std::string> texts = {"", "camera maker", "", "", "", "", ""};
    const std::vector<uint8_t> block =
        ExifFromTiff(stream, pageIfd, Little32(data), Little32(data + 4), texts, FuzzPath());
    fclose(stream);
    Require(!block.empty()); // the text given is always carried
    ExifTree tree;
    IfdDamage damage;
    Require(ReadExifBlock(block, &tree, &damage));
    Require(!damage.Any());
    Require(ExifOrientation(block) == 1); // the page is read upright
    Require(ExifForOutput(block, FuzzPath()) == block);
    return 0;
}
