// PNG through libpng: every colour type and depth is read (16-bit samples
// rounded to 8 bits, palettes and low depths expanded exactly, an eXIf
// orientation applied), written as the smallest of grey, grey with alpha,
// palette, RGB and RGBA that holds the pixels exactly, with the metadata a
// PNG holds.
#pragma once

#include <windows.h>

#include <string>

#include "image/file_handle.h"
#include "image/file_options.h"
#include "image/image.h"

// Reads the open file from its start; messages name it as it was given.
Image ReadPngFile(FileHandle& input, const ReadOptions& options);
// Writes into the open file target (from its current position; the handle
// stays open); messages name shownPath.
void WritePngFile(HANDLE target, const std::wstring& shownPath, const Image& image);
