// Checks of BMP and GIF files before the platform's decoder reads them: it
// fails on a short file with a bare E_FAIL, and reads a GIF cut short in
// its last frame as if it were whole. These name the problem in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

bool LooksLikeBmp(const uint8_t* start, size_t size);
bool LooksLikeGif(const uint8_t* start, size_t size);

// Throws a HostError naming the file when its header is cut short or
// damaged, or when an uncompressed BMP ends before its last row.
void CheckBmpSize(const std::wstring& path);
// Walks the GIF's blocks; throws a HostError naming the file when one is
// cut short or unknown. The closing trailer byte is not needed.
void CheckGifBlocks(const std::wstring& path);
