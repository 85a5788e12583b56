// EXIF directories moved between a TIFF file's own structure and the EXIF
// block that JPEG and PNG files hold: copied entry by entry with the data
// they point to, in the byte order they came in, so that no value needs
// turning round.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The EXIF tags and field types that fxhost reads or changes.
enum : uint16_t {
    kTagOrientation = 0x0112,
    kTagXResolution = 0x011A,
    kTagYResolution = 0x011B,
    kTagResolutionUnit = 0x0128,
    kTagExifIfd = 0x8769,
    kTagGpsIfd = 0x8825,
    kTagPixelXDimension = 0xA002,
    kTagPixelYDimension = 0xA003,
    kTagInteropIfd = 0xA005,
};
enum : uint16_t { kTypeAscii = 2, kTypeShort = 3, kTypeLong = 4, kTypeRational = 5 };

// The ASCII tags of a picture's main directory that EXIF blocks carry, in
// tag order: ImageDescription, Make, Model, Software, DateTime, Artist,
// Copyright.
extern const uint16_t kExifTextTags[7];

// The EXIF block of a classic TIFF file (the stream is its whole file):
// an upright main directory with the texts given (one per kExifTextTags,
// empty when absent) and copies of the EXIF and GPS directories at the
// offsets given (0 when absent). Empty when there is nothing to carry or
// the directories cannot be read.
std::vector<uint8_t> ExifFromTiff(FILE* file, uint64_t exifIfd, uint64_t gpsIfd,
                                  const std::vector<std::string>& texts);

// What of an EXIF block a TIFF writer sets itself: the block's byte order
// ('I' or 'M'), its texts (one per kExifTextTags) and whether it has EXIF
// and GPS directories.
struct ExifForTiff {
    char order = 0; // 0: not an EXIF block
    std::vector<std::string> texts;
    bool hasExif = false;
    bool hasGps = false;
};
ExifForTiff ReadExifForTiff(const std::vector<uint8_t>& exif);

// Appends copies of the block's EXIF and GPS directories to a classic TIFF
// file just written in the block's byte order, and points the main
// directory's EXIF and GPS entries (written as placeholders) at them.
// False when the file cannot be read or written.
bool AppendExifToTiff(FILE* file, const std::vector<uint8_t>& exif);
