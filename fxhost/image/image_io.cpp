// Format choice for image files, the checks of input and output paths, and
// reading and writing whole images.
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
#include "image/codecs/png_codec.h"
#include "image/codecs/tiff_codec.h"
#include "image/file_handle.h"
#include "image/codecs/netpbm_io.h"
#include "image/output_file.h"
#include "image/codecs/wic_io.h"

ImageFormat OutputFormatOf(const std::wstring& path)
{
    const std::wstring extension = LowerExtension(path);
    if (extension == L"png")
        return ImageFormat::Png;
    if (extension == L"jpg" || extension == L"jpeg")
        return ImageFormat::Jpeg;
    if (extension == L"tif" || extension == L"tiff")
        return ImageFormat::Tiff;
    if (extension == L"pgm")
        return ImageFormat::Pgm;
    if (extension == L"ppm")
        return ImageFormat::Ppm;
    if (extension == L"pam")
        return ImageFormat::Pam;
    FailInput("cannot tell the output format of " + Quoted(path) +
              ": use .png, .jpg, .jpeg, .tif, .tiff, .pgm, .ppm or .pam");
}

static bool IsNetpbm(ImageFormat format, NetpbmKind* kind)
{
    switch (format) {
    case ImageFormat::Pgm:
        *kind = NetpbmKind::Pgm;
        return true;
    case ImageFormat::Ppm:
        *kind = NetpbmKind::Ppm;
        return true;
    case ImageFormat::Pam:
        *kind = NetpbmKind::Pam;
        return true;
    default:
        return false;
    }
}

void CheckFormatHolds(ImageFormat format, int channels, const std::wstring& path)
{
    NetpbmKind kind;
    if (IsNetpbm(format, &kind) && !NetpbmHolds(kind, channels))
        FailInput(Quoted(path) + " cannot hold " + ChannelsName(channels) + " pixels (" +
                  (kind == NetpbmKind::Pgm ? "PGM is grey only" : "PPM is RGB only") +
                  "; PAM takes every kind)");
}

void CheckOutputIsNotInput(const std::wstring& input, const std::wstring& output)
{
    if (IsSameFile(input, output))
        FailInput("the OUTPUT " + Quoted(output) +
                  " is the INPUT file; choose another name, the input is never overwritten");
}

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
    uint8_t magic[8];
    size_t got;
    {
        FileHandle file = FileHandle::OpenRead(path);
        got = file.ReadSome(magic, sizeof magic);
    }
    if (got == 0)
        FailInput(Quoted(path) + " is not an image fxhost can read: the file is empty");
    if (LooksLikeNetpbm(magic, got)) {
        CheckFrame(path, 1, options.frame, options.frameAsked);
        return ReadNetpbm(path);
    }
    if (LooksLikePng(magic, got)) {
        // libpng reads past a damaged chunk it does not need; fxhost refuses it.
        CheckPngChunks(path);
        return ReadPngFile(path, options);
    }
    if (LooksLikeJpeg(magic, got))
        return ReadJpegFile(path, options);
    if (LooksLikeTiff(magic, got))
        return ReadTiffFile(path, options);
    // The platform's decoder says only E_FAIL of a short BMP and reads a
    // GIF cut short in its last frame: they are checked here first.
    if (LooksLikeBmp(magic, got))
        CheckBmpSize(path);
    if (LooksLikeGif(magic, got))
        CheckGifBlocks(path);
    return ReadWicImage(path, options);
}

Image ReadImage(const std::wstring& path, const ReadOptions& options)
{
    PressCtrlCForTest("read");
    Image image = ReadAnyImage(path, options);
    ThrowIfStopped();
    return image;
}

void WriteImage(const std::wstring& path, const Image& image, const WriteOptions& options)
{
    OutputFile output(path);
    output.Write(image, options);
    output.Commit();
}

Image OutputCopy(const Image& source, const std::wstring& output)
{
    Image copy;
    copy.pixels = AllocatePixels(source.Bytes());
    if (!copy.pixels)
        FailWrite(output,
                  "not enough memory to render it (" + std::to_string(source.Bytes() >> 20) +
                      " MiB more); nothing written",
                  true);
    memcpy(copy.pixels.get(), source.pixels.get(), source.Bytes());
    copy.width = source.width;
    copy.height = source.height;
    copy.channels = source.channels;
    copy.stride = source.stride;
    copy.metadata = source.metadata;
    return copy;
}
