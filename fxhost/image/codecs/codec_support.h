// What fxhost's own PNG, JPEG and TIFF codecs share: files handed to the
// libraries as C streams opened through the wide-character API, the notes
// on frames and depth (the one-line errors and warnings themselves are
// base/host_error.h's), depth reduction, and the placing of decoded rows
// where an oriented picture shows them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/host_error.h"
#include "image/file_handle.h"
#include "image/image.h"

// A C stream over a file opened with CreateFileW, so that any name works
// whatever the locale; closed by the destructor.
class StdioFile
{
  public:
    // A read-only stream over a duplicate of an open file's handle, from the
    // file's start; closing it leaves the file open.
    static StdioFile ReadOver(FileHandle& file);
    // A stream over a duplicate of an open file's handle, read and write,
    // from the file's current position; closing it leaves the file open.
    static StdioFile Over(HANDLE file, const std::wstring& shownPath);

    StdioFile(StdioFile&& other) noexcept : m_file(other.m_file) { other.m_file = nullptr; }
    ~StdioFile();
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;

    FILE* Get() const { return m_file; }
    // Flushes and closes a written file; throws a HostError naming shownPath
    // when the data could not all be written.
    void Finish(const std::wstring& shownPath);

  private:
    explicit StdioFile(FILE* file) : m_file(file) {}
    FILE* m_file;
};

// Where a writer's bytes go: straight into the output's handle, through
// WriteOutputBytes (so the tests' full disk reaches every writer). The
// first refused write's error is kept for the message; nothing more is
// written after it.
struct OutputSink {
    HANDLE file;
    DWORD error; // 0 while every write went in
};
// Writes the bytes into the sink; false once a write has been refused.
bool PutOutputBytes(OutputSink& sink, const void* bytes, size_t size);

// A note about the input read (its other frames, its 16-bit samples): held
// while a HeldNotes lives on the thread, else said at once with Warn.
void Note(const std::string& message);

// Holds the notes of one read, so that a read that fails prints its one
// error line alone: Release says them once the read has succeeded, and the
// destructor drops those not said.
class HeldNotes
{
  public:
    HeldNotes();
    ~HeldNotes();
    HeldNotes(const HeldNotes&) = delete;
    HeldNotes& operator=(const HeldNotes&) = delete;
    void Release();

  private:
    std::vector<std::string> m_notes;
    std::vector<std::string>* m_outer;
};
// Checks the 1-based frame number against the file's count of frames and
// notes, naming the count, when a file of several frames is read at its
// first without being asked for one.
void CheckFrame(const std::wstring& path, int frames, int frame, bool frameAsked,
                const char* unit = "frames");
// Notes once per file that 16-bit samples become 8-bit.
void WarnDepthReduced(const std::wstring& path);

// A 16-bit sample rounded to 8 bits.
inline uint8_t Round16To8(uint32_t value)
{
    return (uint8_t)((value * 255u + 32767u) / 65535u);
}

// True for orientations that turn the picture a quarter (5 to 8): the shown
// picture's width is the file's height.
inline bool TurnsQuarter(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The image of a picture stored fileWidth x fileHeight in the orientation
// (1 to 8), as shown; with the size checks of AllocateImage, whose errors
// name the path.
Image AllocateShown(const std::wstring& path, uint64_t fileWidth, uint64_t fileHeight, int channels,
                    int orientation);

// Puts rows decoded in file order where the shown picture has them.
class RowPlacer
{
  public:
    RowPlacer(Image& image, int orientation) : m_image(image), m_orientation(orientation) {}
    // Where file row y can be decoded in place (orientation 1), or null.
    uint8_t* Direct(int y) { return m_orientation == 1 ? m_image.Row(y) : nullptr; }
    // Copies file row y (as many pixels as the file is wide, in the image's
    // channels) to its place.
    void Place(int y, const uint8_t* row);

  private:
    Image& m_image;
    int m_orientation;
};

// The shown form of an image decoded in file order (orientation 1 gives it
// back as it is).
Image Reoriented(Image&& image, int orientation);
