// Reading and writing image files: the input format is told by the file's
// contents (PNG, JPEG and TIFF by fxhost's own codecs, Netpbm by hand, BMP,
// GIF and the rest through WIC), the output format by the file name's
// extension.
#pragma once

#include <optional>
#include <string>

#include "image/image.h"

enum class ImageFormat { Png, Jpeg, Tiff, Pgm, Ppm, Pam };

// The output format of a file name: .png, .jpg/.jpeg, .tif/.tiff, .pgm,
// .ppm or .pam, in any case; throws a usage HostError for anything else.
ImageFormat OutputFormatOf(const std::wstring& path);
// Throws a usage HostError when the format cannot hold images of these
// channels (PGM is grey only, PPM RGB only; JPEG takes any and drops alpha).
void CheckFormatHolds(ImageFormat format, int channels, const std::wstring& path);

// Throws a usage HostError when the output names the input's file, under
// any spelling: writing replaces the output as a whole, and the input is
// never overwritten.
void CheckOutputIsNotInput(const std::wstring& input, const std::wstring& output);

// Throws a usage HostError when the input is a folder or does not exist;
// opens nothing.
void CheckInputPath(const std::wstring& path);

struct ReadOptions {
    int frame = 1;           // of a file of several frames or pages, from 1
    bool frameAsked = false; // false: a file of several frames gets a warning
};

struct WriteOptions {
    std::optional<int> jpegQuality; // 1 to 100; default: the input JPEG's, else 92
};

// Reads an image file of any supported format, shown upright (an EXIF or
// TIFF orientation is applied), with its metadata; throws a HostError
// naming the problem, and the "cancelled" one when a stop was requested.
// Warnings (several frames, 16-bit samples) go to stderr. COM must be
// initialised on the thread (ComSession).
Image ReadImage(const std::wstring& path, const ReadOptions& options = ReadOptions());
// Writes the image in the format of the path's extension, with the
// metadata the format holds. The file appears only complete (OutputFile): on
// failure or a stop nothing is left behind. Running out of memory is an
// error of the run (exit 1) that names the path.
void WriteImage(const std::wstring& path, const Image& image,
                const WriteOptions& options = WriteOptions());
// A copy of the source to render the output into; running out of memory
// for it is an error of the run (exit 1) that names the output.
Image OutputCopy(const Image& source, const std::wstring& output);
