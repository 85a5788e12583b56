// Format choice for image files, and the write-then-move that keeps a
// failed write from leaving a partial file.
#include "image/image_io.h"

#include <windows.h>

#include <cstdint>

#include "base/file_path.h"
#include "base/host_error.h"
#include "base/text_util.h"
#include "image/file_handle.h"
#include "image/netpbm_io.h"
#include "image/png_check.h"
#include "image/wic_io.h"

// The name of the file being written begins so; the rest is made unique.
static const wchar_t kPartialPrefix[] = L"fxh";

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

Image ReadImage(const std::wstring& path)
{
    uint8_t magic[8];
    size_t got;
    {
        FileHandle file = FileHandle::OpenRead(path);
        got = file.ReadSome(magic, sizeof magic);
    }
    if (LooksLikeNetpbm(magic, got))
        return ReadNetpbm(path);
    // The decoder does not check a PNG's checksums; a damaged file is refused here.
    if (LooksLikePng(magic, got))
        CheckPngChunks(path);
    return ReadWicImage(path);
}

static void WriteFormat(const std::wstring& path, const Image& image, ImageFormat format)
{
    NetpbmKind kind;
    if (IsNetpbm(format, &kind))
        WriteNetpbm(path, image, kind);
    else
        WriteWicImage(path, image,
                      format == ImageFormat::Png    ? WicContainer::Png
                      : format == ImageFormat::Jpeg ? WicContainer::Jpeg
                                                    : WicContainer::Tiff);
}

// A new empty file with a unique name in the folder of the path, for the
// image to be written into before it takes the path's name.
static std::wstring CreatePartialFile(const std::wstring& path)
{
    std::wstring folder = SplitPath(path).folder;
    if (folder.empty())
        folder = L".";
    wchar_t name[MAX_PATH];
    if (!GetTempFileNameW(folder.c_str(), kPartialPrefix, 0, name))
        FailInput("cannot write " + Quoted(path) + ": " + SystemMessage(GetLastError()));
    return name;
}

void WriteImage(const std::wstring& path, const Image& image)
{
    const ImageFormat format = OutputFormatOf(path);
    CheckFormatHolds(format, image.channels, path);
    const std::wstring partial = CreatePartialFile(path);
    try {
        WriteFormat(partial, image, format);
    } catch (...) {
        DeleteFileW(partial.c_str());
        throw;
    }
    if (!MoveFileExW(partial.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const unsigned long error = GetLastError();
        DeleteFileW(partial.c_str());
        FailInput("cannot write " + Quoted(path) + ": " + SystemMessage(error));
    }
}
