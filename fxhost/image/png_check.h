// A check of a PNG file's chunks before the platform's decoder reads it: the
// decoder as Wine provides it takes chunks whose CRC-32 does not match, so a
// damaged file would give damaged pixels without a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when the bytes begin with the eight-byte PNG signature.
bool LooksLikePng(const uint8_t* start, size_t size);

// Walks the chunks from the signature to IEND; throws a HostError (input)
// naming the file when a chunk is cut short, overruns the file or fails its
// CRC-32, or when the file ends before IEND.
void CheckPngChunks(const std::wstring& path);
