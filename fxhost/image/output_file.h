// An output image file that appears only complete. It is written beside the
// output under the name ".NAME.fxhost-partial" (NAME being the output's own
// file name), marked for deletion until it is complete, and only then given
// the output's name. A run that stops, fails or is ended on the way leaves
// the output as it was; a partial file that outlives its run (the Wine
// server went away, the machine stopped) is removed by the next run that
// writes the same output.
#pragma once

#include <string>

#include "image/file_handle.h"
#include "image/file_options.h"
#include "image/formats.h"
#include "image/image.h"

// The partial file's name of an output: ".NAME.fxhost-partial" in its folder.
std::wstring PartialPathOf(const std::wstring& path);

// Throws a usage HostError naming the path when fxhost cannot write it: it
// is a folder, its extension names no format, its folder does not exist or
// is not a folder, or it is a read-only file. Touches nothing; the format
// the extension names.
ImageFormat CheckOutputPath(const std::wstring& path);

// Throws a usage HostError when the output names the input's file, under
// any spelling: writing replaces the output as a whole, and the input is
// never overwritten.
void CheckOutputIsNotInput(const std::wstring& input, const std::wstring& output);

class OutputFile
{
  public:
    // Checks the path (CheckOutputPath) and, when an input is given, that
    // the output is not that file (CheckOutputIsNotInput); removes a partial
    // file that an earlier run of this output left, and creates this run's
    // partial file, which shows that the folder takes new files. Throws a
    // usage HostError naming the output, never the partial file.
    explicit OutputFile(const std::wstring& path, const std::wstring& input = std::wstring());
    // Removes the partial file unless Commit gave it the output's name.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::wstring& Path() const { return m_path; }
    ImageFormat Format() const { return m_format; }
    // Throws a usage HostError when the output's format cannot hold a
    // picture of these channels.
    void CheckHolds(int channels) const;
    // Writes the image in the format of the output's extension into the
    // partial file. Throws a HostError on failure, and the "cancelled" one
    // when a stop is requested (under a StoppableWork; without one Ctrl-C
    // ends the process, and the partial file goes with it).
    void Write(const Image& image, const WriteOptions& options = WriteOptions());
    // Writes as Write does, taking the image: an encoder that keeps what it
    // took of each row in its own form (JPEG's coefficients) gives the rows'
    // memory back as it goes, so the picture is not held twice.
    void WriteLast(Image image, const WriteOptions& options = WriteOptions());
    // Gives the complete partial file the output's name, replacing the file
    // that had it; a stop requested before then cancels instead.
    void Commit();

  private:
    void CreatePartial();
    void WriteRows(const Image& image, const WriteOptions& options, Image* discardable);
    [[noreturn]] void Fail(const std::string& reason) const;

    std::wstring m_path;
    ImageFormat m_format;
    std::wstring m_partial;
    FileHandle m_file;
    bool m_deletedOnClose = false;
    bool m_committed = false;
};

// Writes the image to the path in the format of its extension, with the
// metadata the format holds, through an OutputFile: on failure or a stop
// nothing is left behind. Running out of memory is an error of the run
// (exit 1) that names the path.
void WriteImage(const std::wstring& path, const Image& image,
                const WriteOptions& options = WriteOptions());
// A copy of the source to render the output into; running out of memory
// for it is an error of the run (exit 1) that names the output.
Image OutputCopy(const Image& source, const std::wstring& output);
