// The BMP header check over any file: given the file's first bytes, as
// fxhost reads them, and its size.
#include <algorithm>
#include <vector>

#include "fuzz_input.h"
#include "image/codecs/container_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the bytes read, so that a read past them is seen.
    const std::vector<uint8_t> head(data, data + std::min(size, kBmpHeadBytes));
    RefusalAllowed([&] { CheckBmpHeader(head.data(), head.size(), size, FuzzPath()); });
    return 0;
}
