// Writing an output under its partial name, and the move that completes it.
#include "image/output_file.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "base/file_error.h"
#include "base/file_path.h"
#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "image/codecs/codec_support.h"
#include "image/codecs/jpeg_codec.h"
#include "image/codecs/netpbm_io.h"
#include "image/codecs/png_codec.h"
#include "image/codecs/tiff_codec.h"

// Writes an output in three steps: the constructor checks the path and creates the partial file,
// Write or WriteLast encodes into it, and Commit gives it the final name. Until Commit, the
// partial file is marked for deletion on close where the platform allows it, so an exception on
// the way needs no cleanup by the caller. m_deletedOnClose and m_committed tell the destructor
// whether a file is left to remove by name.
static const wchar_t kPartialPrefix[] = L".";
static const wchar_t kPartialSuffix[] = L".fxhost-partial";

std::wstring PartialPathOf(const std::wstring& path)
{
    // For "a.png" the name is ".a.png.fxhost-partial". It stays in the output's folder so that
    // Commit's move is a rename within one volume; MoveFileExW is not given the flag that allows
    // copying to another.
    const PathParts parts = SplitPath(path);
    return parts.folder + kPartialPrefix + parts.name + kPartialSuffix;
}

// "the folder 'F'" in the user's spelling, or "the current folder".
static std::string FolderPhrase(const std::wstring& path)
{
    const std::wstring folder = FolderOf(path);
    return folder.empty() ? "the current folder" : "the folder " + Quoted(folder);
}

[[noreturn]] static void FailOutput(const std::wstring& path, const std::string& reason)
{
    FailInput("cannot write " + Quoted(path) + ": " + reason);
}

ImageFormat CheckOutputPath(const std::wstring& path)
{
    // The checks run from the name itself to its surroundings, so the first message is the most
    // specific one. FailOutput does not return, which is why the cases below need no break after
    // it.
    const std::string unusable = UnusableNameReason(path);
    if (!unusable.empty())
        FailOutput(path, unusable);
    if (KindOf(path) == PathKind::Folder)
        FailOutput(path, "it is a folder");
    const ImageFormat format = OutputFormatOf(path);
    const std::wstring folder = FolderOf(path);
    // A bare file name has an empty folder part, which stands for the current folder.
    switch (KindOf(folder.empty() ? L"." : folder)) {
    case PathKind::Missing:
        FailOutput(path, "there is no folder " + Quoted(folder));
    case PathKind::File:
        FailOutput(path, Quoted(folder) + " is a file, not a folder");
    case PathKind::Folder:
        break;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a new output would
    // count as read-only.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        FailOutput(path, "it is read-only");
    return format;
}

void CheckOutputIsNotInput(const std::wstring& input, const std::wstring& output)
{
    if (IsSameFile(input, output))
        FailInput("the OUTPUT " + Quoted(output) +
                  " is the INPUT file; choose another name, the input is never overwritten");
}

// The path is checked in the initializer list, before the body touches the disk. m_file starts
// with an invalid handle, and CreatePartial puts the real one in its place.
OutputFile::OutputFile(const std::wstring& path, const std::wstring& input)
    : m_path(path), m_format(CheckOutputPath(path)), m_partial(PartialPathOf(path)),
      m_file(FileHandle::Adopt(INVALID_HANDLE_VALUE, path))
{
    // Compared before CreatePartial, so a refused output leaves the folder unchanged.
    if (!input.empty())
        CheckOutputIsNotInput(input, path);
    CreatePartial();
}

void OutputFile::CheckHolds(int channels) const
{
    CheckFormatHolds(m_format, channels, m_path);
}

OutputFile::~OutputFile()
{
    // Closed first, because the deletion mark takes effect when the handle closes, and a file held
    // open without delete sharing could not be removed by name either.
    m_file.Close();
    // Marked for deletion, the partial file went with its handle; only when
    // the platform refused the mark is it removed by name.
    if (!m_committed && !m_deletedOnClose)
        DeleteFileW(m_partial.c_str());
}

void OutputFile::Fail(const std::string& reason) const
{
    FailOutput(m_path, reason);
}

// A partial file left by an earlier run is removed: a running fxhost keeps
// its own open without sharing deletion, so a live one is never taken.
// Nothing but the exact partial name of this output is ever removed.
void OutputFile::CreatePartial()
{
    switch (KindOf(m_partial)) {
    case PathKind::Folder:
        Fail("a folder named " + Quoted(SplitPath(m_partial).name) + " is in the way");
    case PathKind::File:
        // A sharing violation means another process has the file open. Any other failure to delete
        // is left for CreateFileW below to meet.
        if (!DeleteFileW(m_partial.c_str()) && GetLastError() == ERROR_SHARING_VIOLATION)
            Fail("another fxhost is writing it now");
        break;
    case PathKind::Missing:
        break;
    }
    // DELETE access is needed to set the deletion mark. CREATE_NEW lets just one of two runs that
    // both found the name free create the file; the other fails with ERROR_FILE_EXISTS.
    HANDLE handle =
        CreateFileW(m_partial.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const unsigned long error = GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            Fail("no permission to write in " + FolderPhrase(m_path));
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            error == ERROR_SHARING_VIOLATION)
            Fail("another fxhost is writing it now");
        Fail(FileErrorText(error));
    }
    // Adopted under the output's path rather than the partial one, as messages are to name the
    // output.
    m_file = FileHandle::Adopt(handle, m_path);
    // Until it is complete the file goes when its handle does: when fxhost
    // fails, is cancelled, crashes or is ended, the system removes it.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    // If the mark is refused the flag stays false, and the destructor deletes by name instead.
    m_deletedOnClose = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                                  sizeof disposition) != FALSE;
}

void OutputFile::Write(const Image& image, const WriteOptions& options)
{
    WriteRows(image, options, nullptr);
}

void OutputFile::WriteLast(Image image, const WriteOptions& options)
{
    // The same image is passed twice: as the const picture to encode and as the one whose rows may
    // be discarded.
    WriteRows(image, options, &image);
}

// `discardable` is null, or points to the very object `image` refers to. Only the JPEG encoder is
// given it; the other formats keep the picture whole until they finish.
void OutputFile::WriteRows(const Image& image, const WriteOptions& options, Image* discardable)
{
    // Refused before the first byte is encoded.
    CheckHolds(image.channels);
    PressCtrlCForTest("write");
    ThrowIfStopped();
    try {
        switch (m_format) {
        case ImageFormat::Pgm:
            WriteNetpbm(m_file, image, NetpbmKind::Pgm);
            break;
        case ImageFormat::Ppm:
            WriteNetpbm(m_file, image, NetpbmKind::Ppm);
            break;
        case ImageFormat::Pam:
            WriteNetpbm(m_file, image, NetpbmKind::Pam);
            break;
        case ImageFormat::Png:
            WritePngFile(m_file.Get(), m_path, image);
            break;
        case ImageFormat::Jpeg:
            WriteJpegFile(m_file.Get(), m_path, image, options, discardable);
            break;
        case ImageFormat::Tiff:
            WriteTiffFile(m_file.Get(), m_path, image);
            break;
        case ImageFormat::Bmp:
        case ImageFormat::Gif:
            Fail("fxhost does not write this format");
        }
    } catch (const std::bad_alloc&) {
        FailWrite(m_path, kNoMemoryToWrite, true);
    }
    // Flushed before Commit can rename the file, so the output's name is not given to data still
    // waiting in the system's cache.
    if (!FlushFileBuffers(m_file.Get()))
        m_file.Fail("write", GetLastError());
}

// Call it after a Write has succeeded, since it moves whatever the partial file holds. The order
// is fixed: the deletion mark is cleared, or closing would delete the file, and the handle is
// closed, because it was opened without delete sharing and would block the rename.
void OutputFile::Commit()
{
    PressCtrlCForTest("move");
    ThrowIfStopped();
    if (m_deletedOnClose) {
        FILE_DISPOSITION_INFO disposition = {FALSE};
        if (!SetFileInformationByHandle(m_file.Get(), FileDispositionInfo, &disposition,
                                        sizeof disposition))
            m_file.Fail("write", GetLastError());
        // Reset only once the mark is really gone; if clearing it fails, closing the handle still
        // removes the file.
        m_deletedOnClose = false;
    }
    m_file.Close();
    if (!MoveFileExW(m_partial.c_str(), m_path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Saved at once, because DeleteFileW may overwrite the last error.
        const unsigned long error = GetLastError();
        DeleteFileW(m_partial.c_str());
        // The output's last step: its failure fails the run, as a write's does.
        FailWrite(m_path, error == ERROR_ACCESS_DENIED ? "permission denied (is it read-only or "
                                                         "open in another program?)"
                                                       : FileErrorText(error));
    }
    m_committed = true;
}

void WriteImage(const std::wstring& path, const Image& image, const WriteOptions& options)
{
    // If Write throws, `output` is destroyed without Commit, which removes the partial file and
    // leaves an existing output alone.
    OutputFile output(path);
    output.Write(image, options);
    output.Commit();
}

Image OutputCopy(const Image& source, const std::wstring& output)
{
    Image copy;
    // Allocates directly instead of calling CopyImage, whose AllocateImage reports a lack of
    // memory through FailInput; here it has to be a FailWrite naming the output.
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
