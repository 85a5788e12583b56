// TIFF through libtiff: every page of a multi-page file can be read (the
// first by default), in any compression libtiff decodes, 1- to 16-bit grey,
// palette and RGB with or without alpha directly and other photometric
// kinds (CMYK, YCbCr, Lab...) through libtiff's RGBA reader; the orientation
// tag is applied. Written as one Deflate-compressed page with the
// horizontal predictor, its strips compressed on several threads (the file
// is the same on any number).
#pragma once

#include <windows.h>

#include <string>

#include "image/file_handle.h"
#include "image/file_options.h"
#include "image/image.h"

// Reads the open file from its start; messages name it as it was given.
Image ReadTiffFile(FileHandle& input, const ReadOptions& options);
// Writes into the open file target (from its current position; the handle
// stays open); messages name shownPath.
void WriteTiffFile(HANDLE target, const std::wstring& shownPath, const Image& image);
