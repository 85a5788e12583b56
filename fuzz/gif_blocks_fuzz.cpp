// The GIF block walk over any file.
#include <vector>

#include "fuzz_input.h"
#include "image/codecs/container_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    RefusalAllowed([&] { CheckGifBytes(bytes, FuzzPath()); });
    return 0;
}
