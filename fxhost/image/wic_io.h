// Images through the platform's Windows Imaging Component: PNG, JPEG, TIFF,
// BMP, GIF and whatever else it decodes are read; PNG, JPEG and TIFF are
// written. COM must be initialised on the calling thread (ComSession).
#pragma once

#include <string>

#include "image/file_handle.h"
#include "image/image.h"

enum class WicContainer { Png, Jpeg, Tiff };

// COM for the calling thread, for the life of the object.
class ComSession
{
  public:
    ComSession();
    ~ComSession();
    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;

  private:
    bool m_initialised;
};

// Reads the first frame as grey, RGB or RGBA, whichever holds its pixels
// (grey formats and grey palettes give grey, formats with alpha give RGBA);
// throws a HostError when the file is not an image WIC decodes.
Image ReadWicImage(const std::wstring& path);
// Writes the image in the container into the open file. JPEG has no alpha
// channel: RGBA images lose their alpha there. A stop request ends the
// writing (the "cancelled" HostError); failures name the file as the
// handle shows it.
void WriteWicImage(FileHandle& file, const Image& image, WicContainer container);
