// EXIF directories moved between a TIFF file's own structure and the EXIF
// block that JPEG and PNG files hold, through the directory reader and
// writer, in the byte order they came in, so that no value needs turning
// round.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/codecs/metadata/tiff_directory.h"

// The ASCII tags of a picture's main directory that EXIF blocks carry, in
// tag order: ImageDescription, Make, Model, Software, DateTime, Artist,
// Copyright.
extern const uint16_t kExifTextTags[7];

// The EXIF block of a classic TIFF file (the stream is its whole file)
// whose page's directory lies at pageIfd: an upright main directory with
// the texts given (one per kExifTextTags, empty when absent) and the EXIF
// and GPS directories at the offsets given (0 when absent). Empty when
// there is nothing to carry. What of the directories cannot be read is
// left out with a warning naming path.
std::vector<uint8_t> ExifFromTiff(FILE* file, uint64_t pageIfd, uint64_t exifIfd, uint64_t gpsIfd,
                                  const std::vector<std::string>& texts, const std::wstring& path);

// What of an EXIF block a TIFF writer sets itself: the block's byte order
// ('I' or 'M'), its texts (one per kExifTextTags) and whether it has EXIF
// and GPS directories, which the tree holds as a TIFF file's readers take
// them (the pixel dimensions as LONG, no interoperability directory).
struct ExifForTiff {
    char order = 0; // 0: not an EXIF block
    std::vector<std::string> texts;
    bool hasExif = false;
    bool hasGps = false;
    ExifTree tree;
};
// What of the block cannot be read is left out with a warning naming
// shownPath, the file written.
ExifForTiff ReadExifForTiff(const std::vector<uint8_t>& exif, const std::wstring& shownPath);

// Appends the EXIF and GPS directories to a classic TIFF file just written
// in the block's byte order, and points the main directory's EXIF and GPS
// entries (written as placeholders) at them. False when the file cannot be
// read or written.
bool AppendExifToTiff(FILE* file, const ExifForTiff& exif);
