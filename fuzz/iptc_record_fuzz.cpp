// The IPTC record's readers over any bytes, taken as image resources, as a
// TIFF's tag and as a PNG's hex text: a record one of them finds reads back
// the same through each writer's form of it.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "image/codecs/metadata/iptc_record.h"

// The record reads back unchanged from the resource and the hex text made of it.
static void RequireRoundTrip(const std::vector<uint8_t>& record)
{
    if (record.empty())
        return;
    const std::vector<uint8_t> resource = IptcResource(record);
    Require(IptcFromResources(resource.data(), resource.size(), FuzzPath()) == record);
    Require(IptcFromHexText(IptcHexText(record), FuzzPath()) == record);
    Require(IptcFromTiffTag(record.data(), record.size(), FuzzPath()) == record);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RequireRoundTrip(IptcFromResources(data, size, FuzzPath()));
    RequireRoundTrip(IptcFromTiffTag(data, size, FuzzPath()));
    RequireRoundTrip(IptcFromHexText(std::string((const char*)data, size), FuzzPath()));
    return 0;
}
