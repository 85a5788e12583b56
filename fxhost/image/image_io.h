// Reading image files: the input's format is told by the file's contents
// (PNG, JPEG and TIFF by fxhost's own codecs, Netpbm by hand, BMP, GIF and
// the rest through WIC), and the checks of an input's path.
#pragma once

#include <string>

#include "image/file_options.h"
#include "image/image.h"

// Throws a usage HostError when the input is a folder or does not exist;
// opens nothing.
void CheckInputPath(const std::wstring& path);

// Reads an image file of any supported format, shown upright (an EXIF or
// TIFF orientation is applied), with its metadata; throws a HostError
// naming the problem, and the "cancelled" one when a stop was requested.
// The file is opened once: its format is told, its container checked and
// its pixels decoded from the one handle. Notes (several frames, 16-bit
// samples) go to stderr once the read has succeeded; a read that fails
// prints none. A ComSession must live on the thread when WIC reads it.
Image ReadImage(const std::wstring& path, const ReadOptions& options = ReadOptions());
