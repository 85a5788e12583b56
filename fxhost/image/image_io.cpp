// Format choice for image files, the checks of input and output paths, and
// reading and writing whole images.
#include "image/image_io.h"

#include <windows.h>

#include <cstdint>

#include "base/file_path.h"
#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "image/file_handle.h"
#include "image/netpbm_io.h"
#include "image/output_file.h"
#include "image/png_check.h"
#include "image/wic_io.h"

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

Image ReadImage(const std::wstring& path)
{
    PressCtrlCForTest("read");
    uint8_t magic[8];
    size_t got;
    {
        FileHandle file = FileHandle::OpenRead(path);
        got = file.ReadSome(magic, sizeof magic);
    }
    Image image;
    if (LooksLikeNetpbm(magic, got)) {
        image = ReadNetpbm(path);
    } else {
        // The decoder does not check a PNG's checksums; a damaged file is refused here.
        if (LooksLikePng(magic, got))
            CheckPngChunks(path);
        image = ReadWicImage(path);
    }
    ThrowIfStopped();
    return image;
}

void WriteImage(const std::wstring& path, const Image& image)
{
    OutputFile output(path);
    output.Write(image);
    output.Commit();
}
