// The checks of input paths, and reading whole images by the format their
// first bytes show.
#include "image/image_io.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "base/file_path.h"
#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "image/codecs/codec_support.h"
#include "image/codecs/container_check.h"
#include "image/codecs/jpeg_codec.h"
#include "image/codecs/netpbm_io.h"
#include "image/codecs/png_codec.h"
#include "image/codecs/tiff_codec.h"
#include "image/codecs/wic_io.h"
#include "image/file_handle.h"

void CheckInputPath(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            FailInput("cannot open " + Quoted(path) + ": it is a folder, not an image file");
        return;
    }
    // Other reasons (no access, say) are the opening's to report.
    const unsigned long error = GetLastError();
    const std::string unusable = UnusableNameReason(path);
    if (!unusable.empty())
        FailInput("cannot open " + Quoted(path) + ": " + unusable);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        FailInput("cannot open " + Quoted(path) + ": there is no such file");
}

// The start-of-image marker; what follows it is libjpeg's to judge.
static bool LooksLikeJpeg(const uint8_t* start, size_t size)
{
    return size >= 2 && start[0] == 0xFF && start[1] == 0xD8;
}

// Classic and big TIFF, in either byte order.
static bool LooksLikeTiff(const uint8_t* start, size_t size)
{
    return size >= 4 &&
           ((memcmp(start, "II", 2) == 0 && (start[2] == 42 || start[2] == 43) && start[3] == 0) ||
            (memcmp(start, "MM", 2) == 0 && start[2] == 0 && (start[3] == 42 || start[3] == 43)));
}

// The image, by the format its first bytes show.
static Image ReadAnyImage(const std::wstring& path, const ReadOptions& options)
{
    FileHandle file = FileHandle::OpenRead(path);
    uint8_t magic[8];
    const size_t got = file.ReadSome(magic, sizeof magic);
    if (got == 0)
        FailInput(Quoted(path) + " is not an image fxhost can read: the file is empty");
    if (LooksLikeNetpbm(magic, got)) {
        CheckFrame(path, 1, options.frame, options.frameAsked);
        return ReadNetpbm(file);
    }
    if (LooksLikePng(magic, got)) {
        // libpng reads past a damaged chunk it does not need; fxhost refuses it.
        CheckPngChunks(file);
        return ReadPngFile(file, options);
    }
    if (LooksLikeJpeg(magic, got))
        return ReadJpegFile(file, options);
    if (LooksLikeTiff(magic, got))
        return ReadTiffFile(file, options);
    // The platform's decoder says only E_FAIL of a short BMP and reads a
    // GIF cut short in its last frame: they are checked here first.
    bool greyPicture = false;
    if (LooksLikeBmp(magic, got)) {
        CheckBmpSize(file);
        greyPicture = BmpPaletteIsGrey(file);
    }
    if (LooksLikeGif(magic, got))
        CheckGifBlocks(file);
    return ReadWicImage(file, options, greyPicture);
}

Image ReadImage(const std::wstring& path, const ReadOptions& options)
{
    PressCtrlCForTest("read");
    HeldNotes notes;
    Image image = ReadAnyImage(path, options);
    ThrowIfStopped();
    notes.Release();
    return image;
}
