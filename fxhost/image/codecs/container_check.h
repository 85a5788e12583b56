// Checks of a file's container before its decoder reads it. The platform's
// decoder fails on a short BMP with a bare E_FAIL and reads a GIF cut short
// in its last frame as if it were whole; libpng reads past a damaged chunk
// it does not need. These name the problem in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/byte_reader.h"

class FileHandle;

// The bytes of a BMP's start that its check reads: the file header and the
// info header's size, width, height, planes, bits per pixel and compression.
constexpr size_t kBmpFileHeader = 14;
constexpr size_t kBmpHeadBytes = kBmpFileHeader + 20;
// The longest info header (version 5); the colour table follows it.
constexpr size_t kBmpLongestInfo = 124;
// The bytes that hold the headers and the largest colour table.
constexpr size_t kBmpGreyTableBytes = kBmpFileHeader + kBmpLongestInfo + 256 * 4;

bool LooksLikeBmp(const uint8_t* start, size_t size);
bool LooksLikeGif(const uint8_t* start, size_t size);

// The checks read the open file from its start and name it as it was given;
// each has a core over bytes (the file's first bytes, all of them, or a
// reader of them) that names the file as path.

// Throws a HostError naming the file when its header is cut short or
// damaged, or when an uncompressed BMP ends before its last row.
void CheckBmpSize(FileHandle& file);
// The same over the file's first headSize bytes (all that it needs is the
// first kBmpHeadBytes) and the file's size.
void CheckBmpHeader(const uint8_t* head, size_t headSize, uint64_t size, const std::wstring& path);
// True when the BMP has a colour table (1 to 8 bits per pixel) whose every
// colour is a grey: its picture is grey, whatever form the decoder gives
// its pixels in (run-length coded ones come as 32-bit colour).
bool BmpPaletteIsGrey(FileHandle& file);
// The same over the file's first size bytes (all that it needs is the first
// kBmpGreyTableBytes).
bool BmpPaletteIsGrey(const uint8_t* head, size_t size);
// Walks the GIF's blocks; throws a HostError naming the file when one is
// cut short or unknown, or a picture has no colour table (neither its own
// nor the screen's). The closing trailer byte is not needed.
void CheckGifBlocks(FileHandle& file);
// The same over the file's bytes.
void CheckGifBytes(const std::vector<uint8_t>& bytes, const std::wstring& path);

// True when the bytes begin with the eight-byte PNG signature.
bool LooksLikePng(const uint8_t* start, size_t size);

// Walks the chunks from the signature to IEND; throws a HostError (input)
// naming the file when a chunk is cut short, overruns the file or fails its
// CRC-32, or when the file ends before IEND.
void CheckPngChunks(FileHandle& file);
// The same over a reader of the file's size bytes, from its start.
void CheckPngStream(ByteReader& file, uint64_t size, const std::wstring& path);
