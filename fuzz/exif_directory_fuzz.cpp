// The directory reader and writer over any EXIF block: what it reads it
// writes as a block that reads back without damage, keeps its thumbnail
// where its offset says, and writes the same bytes again.
#include <vector>

#include "fuzz_input.h"
#include "image/codecs/metadata/tiff_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> block(data, data + size);
    ExifTree tree;
    IfdDamage damage;
    if (!ReadExifBlock(block, &tree, &damage))
        return 0;
    const std::vector<uint8_t> first = WriteExifBlock(tree);
    // A main directory of empty pointers is written empty, which is no block.
    if (!tree.main.HoldsAnything())
        return 0;
    ExifTree again;
    IfdDamage againDamage;
    Require(ReadExifBlock(first, &again, &againDamage));
    Require(!againDamage.Any());
    Require(!tree.thumbnail == !again.thumbnail);
    uint32_t thumbnailAt = 0;
    if (again.thumbnail) {
        Require(IntegerOf(again, again.thumbnail->Find(kTagThumbnailOffset), &thumbnailAt));
        Require(thumbnailAt < first.size() - 1 && first[thumbnailAt] == 0xFF &&
                first[thumbnailAt + 1] == 0xD8);
    }
    Require(WriteExifBlock(again) == first);
    return 0;
}
