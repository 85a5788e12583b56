// The PNG chunk walk over any file, read as fxhost reads one: through a
// reader of its bytes that knows their count.
#include "fuzz_input.h"
#include "image/codecs/container_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RefusalAllowed([&] {
        SpanReader reader(data, size, FuzzPath());
        CheckPngStream(reader, size, FuzzPath());
    });
    return 0;
}
