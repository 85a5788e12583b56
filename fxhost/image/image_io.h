// Reading and writing image files: the input format is told by the file's
// contents (Netpbm by its magic number, everything else through WIC), the
// output format by the file name's extension.
#pragma once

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

// Reads an image file of any supported format; throws a HostError naming
// the problem, and the "cancelled" one when a stop was requested. COM must
// be initialised on the thread (ComSession).
Image ReadImage(const std::wstring& path);
// Writes the image in the format of the path's extension. The file appears
// only complete (OutputFile): on failure or a stop nothing is left behind.
void WriteImage(const std::wstring& path, const Image& image);
