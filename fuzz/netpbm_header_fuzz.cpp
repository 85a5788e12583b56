// The Netpbm header parser over any file start: a header it takes lies
// within the bytes, has maxval 255 and gives grey, RGB or RGBA, whose size
// is checked before anything is allocated.
#include "fuzz_input.h"
#include "image/codecs/netpbm_io.h"
#include "image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RefusalAllowed([&] {
        int channels = 0;
        const NetpbmHeader header = ParseNetpbmHeader(data, size, FuzzPath(), &channels);
        Require(header.bytes <= size);
        Require(header.maxval == 255);
        Require(channels == 1 || channels == 3 || channels == 4);
        CheckedImageBytes(header.width, header.height, channels);
    });
    return 0;
}
