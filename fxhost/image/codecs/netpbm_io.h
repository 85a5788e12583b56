// Netpbm images with maxval 255, read and written by hand: PGM (P5), PPM
// (P6) and PAM (P7 with TUPLTYPE GRAYSCALE, RGB or RGB_ALPHA). The pixel
// bytes go straight between the file and the image buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/image.h"

class FileHandle;

enum class NetpbmKind { Pgm, Ppm, Pam };

// True when the file's first bytes are a Netpbm magic number ("P1" to "P7"
// followed by white space or a comment).
bool LooksLikeNetpbm(const uint8_t* start, size_t size);
// A header's numbers as written (saturating at 2^32) and its TUPLTYPE.
struct NetpbmHeader {
    uint64_t width = 0, height = 0, depth = 0, maxval = 0;
    // The numbers' digits as the file writes them, for messages.
    std::string widthText, heightText, depthText, maxvalText;
    std::string tupleType;
    size_t bytes = 0; // length of the header, up to the first pixel byte
};
// Parses the header that the bytes begin with (a file's first bytes, at
// most 64 KiB of them); the channels its kind and TUPLTYPE give go to
// channels. Throws a HostError naming the problem and path.
NetpbmHeader ParseNetpbmHeader(const uint8_t* start, size_t size, const std::wstring& path,
                               int* channels);
// Reads a P5, P6 or P7 file from its start; throws a HostError naming the
// problem and the file as it was given.
Image ReadNetpbm(FileHandle& file);
// Whether the kind holds images of these channels (PGM grey, PPM RGB, PAM all).
bool NetpbmHolds(NetpbmKind kind, int channels);
// Writes the image into the open file; the kind must hold its channels.
void WriteNetpbm(FileHandle& file, const Image& image, NetpbmKind kind);
