// JPEG through libjpeg-turbo: grey, colour and CMYK pictures are read (an
// EXIF orientation applied, the quality and chroma sampling noted for a
// JPEG output), grey and RGB written with the metadata a JPEG holds.
#pragma once

#include <windows.h>

#include <string>

#include "image/file_handle.h"
#include "image/file_options.h"
#include "image/image.h"

// Reads the open file from its start; messages name it as it was given.
Image ReadJpegFile(FileHandle& input, const ReadOptions& options);
// Writes into the open file target (from its current position; the handle
// stays open); messages name shownPath. Alpha is dropped. A discardable
// image (the same one, or null) has its rows' memory given back once the
// encoder has taken them: its coefficients of the whole picture, which
// optimised Huffman tables need, are then held in place of the pixels.
void WriteJpegFile(HANDLE target, const std::wstring& shownPath, const Image& image,
                   const WriteOptions& options, Image* discardable = nullptr);

// The quality (1 to 100) whose scaled standard tables come nearest to the
// luminance and chrominance tables given (natural order; chrominance may be
// null), as libjpeg scales them.
int EstimateJpegQuality(const uint16_t* luminance, const uint16_t* chrominance);
