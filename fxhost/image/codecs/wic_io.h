// Images through the platform's Windows Imaging Component: BMP, GIF and
// whatever else it decodes that fxhost's own codecs do not. A GIF frame is
// composed on the GIF's logical screen over the frames before it, as their
// disposal says. A ComSession must live on the calling thread.
#pragma once

#include <string>

#include "image/file_handle.h"
#include "image/file_options.h"
#include "image/image.h"

// COM for the calling thread while the object lives, started only when WIC
// is first used on the thread (Start): most runs read no file through WIC,
// and never load COM.
class ComSession
{
  public:
    ComSession();
    // Ends COM on the thread when this session started it.
    ~ComSession();
    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;

    // Starts COM on the calling thread for the thread's innermost session,
    // once; does nothing on a thread without a session.
    static void Start();

  private:
    ComSession* m_outer; // the thread's session around this one
    bool m_started = false;
};

// Reads the frame the options ask for as grey, RGB or RGBA, whichever holds
// its pixels (grey formats and grey palettes give grey, formats with alpha
// give RGBA; a composed GIF frame gives RGB, or RGBA where the screen shows
// through), from the open file's start; throws a HostError when the file
// is not an image WIC decodes.
// A file known to hold a grey picture (greyPicture: a BMP of a grey colour
// table) is read as grey.
Image ReadWicImage(FileHandle& input, const ReadOptions& options, bool greyPicture = false);
