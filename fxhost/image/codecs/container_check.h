// Checks of a file's container before its decoder reads it. The platform's
// decoder fails on a short BMP with a bare E_FAIL and reads a GIF cut short
// in its last frame as if it were whole; libpng reads past a damaged chunk
// it does not need. These name the problem in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FileHandle;

bool LooksLikeBmp(const uint8_t* start, size_t size);
bool LooksLikeGif(const uint8_t* start, size_t size);

// The checks read the open file from its start and name it as it was given.

// Throws a HostError naming the file when its header is cut short or
// damaged, or when an uncompressed BMP ends before its last row.
void CheckBmpSize(FileHandle& file);
// True when the BMP has a colour table (1 to 8 bits per pixel) whose every
// colour is a grey: its picture is grey, whatever form the decoder gives
// its pixels in (run-length coded ones come as 32-bit colour).
bool BmpPaletteIsGrey(FileHandle& file);
// Walks the GIF's blocks; throws a HostError naming the file when one is
// cut short or unknown, or a picture has no colour table (neither its own
// nor the screen's). The closing trailer byte is not needed.
void CheckGifBlocks(FileHandle& file);

// True when the bytes begin with the eight-byte PNG signature.
bool LooksLikePng(const uint8_t* start, size_t size);

// Walks the chunks from the signature to IEND; throws a HostError (input)
// naming the file when a chunk is cut short, overruns the file or fails its
// CRC-32, or when the file ends before IEND.
void CheckPngChunks(FileHandle& file);
