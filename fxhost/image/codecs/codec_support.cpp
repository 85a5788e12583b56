// Streams, messages and row placing shared by the codecs.
#include "image/codecs/codec_support.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstring>

#include "base/host_error.h"
#include "base/text_util.h"

// Large buffers for the C streams: the libraries read and write in small pieces.
static const size_t kStreamBuffer = 256 * 1024;

// Takes ownership of the handle, also on failure: CloseHandle ends it until a descriptor holds it,
// _close after that, and fclose once the stream exists. Callers therefore pass a duplicate, and
// their own handle stays open.
static FILE* StreamOver(HANDLE handle, bool write)
{
    const int fd =
        _open_osfhandle((intptr_t)handle, write ? _O_WRONLY | _O_BINARY : _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(fd, write ? "w+b" : "rb");
    if (!file) {
        _close(fd);
        return nullptr;
    }
    setvbuf(file, nullptr, _IOFBF, kStreamBuffer);
    return file;
}

StdioFile StdioFile::ReadOver(FileHandle& file)
{
    // A duplicated handle shares its file position with the original, so rewinding here also sets
    // where the stream starts.
    file.Rewind();
    HANDLE duplicate;
    if (!DuplicateHandle(GetCurrentProcess(), file.Get(), GetCurrentProcess(), &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        FailRead(file.ShownAs(), SystemMessage(GetLastError()));
    FILE* stream = StreamOver(duplicate, false);
    if (!stream)
        FailRead(file.ShownAs(), "not enough memory to open it");
    return StdioFile(stream);
}

StdioFile StdioFile::Over(HANDLE file, const std::wstring& shownPath)
{
    HANDLE duplicate;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        FailWrite(shownPath, SystemMessage(GetLastError()));
    FILE* stream = StreamOver(duplicate, true);
    if (!stream)
        FailWrite(shownPath, kNoMemoryToWrite, true);
    return StdioFile(stream);
}

StdioFile::~StdioFile()
{
    if (m_file)
        fclose(m_file);
}

// Clears m_file first, so the destructor does not close the stream a second time when FailWrite
// throws. The stream is closed whether or not the flush succeeded.
void StdioFile::Finish(const std::wstring& shownPath)
{
    FILE* file = m_file;
    m_file = nullptr;
    const bool flushed = fflush(file) == 0 && !ferror(file);
    // Taken before fclose, which may change the last error.
    const unsigned long error = GetLastError();
    if (fclose(file) != 0 || !flushed)
        FailWrite(shownPath, SystemMessage(error));
}

// An error stays in the sink: once it is set, later calls write nothing and return false, so a
// caller may check after several writes.
bool PutOutputBytes(OutputSink& sink, const void* bytes, size_t size)
{
    const uint8_t* next = (const uint8_t*)bytes;
    while (size && !sink.error) {
        DWORD put = 0;
        // WriteOutputBytes counts in a DWORD, so a large buffer goes out in pieces of at most 1
        // GiB: 2.5 GiB takes at least three rounds.
        const DWORD want = (DWORD)std::min<size_t>(size, 1u << 30);
        if (!WriteOutputBytes(sink.file, next, want, &put))
            sink.error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        else if (put == 0)
            sink.error = ERROR_WRITE_FAULT;
        next += put;
        size -= put;
    }
    return !sink.error;
}

// The notes of the read running on this thread, or null when none is held.
static thread_local std::vector<std::string>* t_heldNotes = nullptr;

void Note(const std::string& message)
{
    if (t_heldNotes)
        t_heldNotes->push_back(message);
    else
        Warn(message);
}

// Holders nest on a thread: each remembers the one before it and puts it back when it goes, so
// they must end in reverse order, on the thread that made them.
HeldNotes::HeldNotes() : m_outer(t_heldNotes)
{
    t_heldNotes = &m_notes;
}

// Notes not released by now are dropped with the object.
HeldNotes::~HeldNotes()
{
    t_heldNotes = m_outer;
}

void HeldNotes::Release()
{
    // The outer holder must be current during the loop; otherwise Note would append to the very
    // vector being walked. The notes reach that holder, or Warn when there is none, and holding
    // then resumes.
    t_heldNotes = m_outer;
    for (const std::string& note : m_notes)
        Note(note);
    m_notes.clear();
    t_heldNotes = &m_notes;
}

// Frames count from 1. The unit is a plural whose last letter is cut for a single frame: "pages"
// becomes "page".
void CheckFrame(const std::wstring& path, int frames, int frame, bool frameAsked, const char* unit)
{
    if (frame < 1 || frame > frames)
        FailInput("--frame " + std::to_string(frame) + " is not in " + Quoted(path) +
                  ", which has " + std::to_string(frames) + " " +
                  (frames == 1 ? std::string(unit).substr(0, strlen(unit) - 1) : unit));
    if (frames > 1 && !frameAsked)
        Note(Quoted(path) + " has " + std::to_string(frames) + " " + unit +
             "; reading the first (--frame N reads another)");
}

void WarnDepthReduced(const std::wstring& path)
{
    Note(Quoted(path) + " has 16-bit samples; the output is 8-bit, as the effect works on 8-bit "
                        "pixels");
}

Image AllocateShown(const std::wstring& path, uint64_t fileWidth, uint64_t fileHeight, int channels,
                    int orientation)
{
    // Width and height swap for a quarter turn, as the image is allocated the way it is shown. An
    // allocation error is raised again with the file's path.
    try {
        return TurnsQuarter(orientation) ? AllocateImage(fileHeight, fileWidth, channels)
                                         : AllocateImage(fileWidth, fileHeight, channels);
    } catch (const HostError& error) {
        FailRead(path, error.what());
    }
}

// Takes row y in the file's order and writes it where the orientation shows it. The row must hold
// a full file row: w pixels for orientations 1 to 4, h pixels for the quarter turns.
void RowPlacer::Place(int y, const uint8_t* row)
{
    const int ch = m_image.channels;
    const int w = m_image.width, h = m_image.height;
    switch (m_orientation) {
    case 1:
        memcpy(m_image.Row(y), row, m_image.stride);
        return;
    case 4: // mirrored top to bottom
        memcpy(m_image.Row(h - 1 - y), row, m_image.stride);
        return;
    case 2: // mirrored left to right
    case 3: // turned half
    {
        // Starts at the row's last pixel and steps back while the source steps forward.
        uint8_t* to = m_image.Row(m_orientation == 2 ? y : h - 1 - y) + (size_t)(w - 1) * ch;
        for (int x = 0; x < w; ++x, row += ch, to -= ch)
            memcpy(to, row, ch);
        return;
    }
    default:
        break;
    }
    // A quarter turn: file row y becomes a column, file column x a row.
    // 5: row 0 is the left column, column 0 the top row; 6: row 0 the right
    // column, column 0 the top; 7: right and bottom; 8: left and bottom.
    const int column = (m_orientation == 5 || m_orientation == 8) ? y : w - 1 - y;
    const bool fromBottom = m_orientation == 7 || m_orientation == 8;
    // A file row has h pixels here, one for each shown row. With a 3 by 2 file and orientation 6,
    // w is 2 and h is 3: file row 0 fills column 1 from the top down, row 1 column 0.
    for (int x = 0; x < h; ++x, row += ch)
        memcpy(m_image.Row(fromBottom ? h - 1 - x : x) + (size_t)column * ch, row, ch);
}

Image Reoriented(Image&& image, int orientation)
{
    // An upright image is moved out without copying; otherwise source and result exist side by
    // side until the rows are placed.
    if (orientation == 1)
        return std::move(image);
    Image shown = TurnsQuarter(orientation)
                      ? AllocateImage(image.height, image.width, image.channels)
                      : AllocateImage(image.width, image.height, image.channels);
    shown.metadata = image.metadata;
    RowPlacer placer(shown, orientation);
    for (int y = 0; y < image.height; ++y)
        placer.Place(y, image.Row(y));
    return shown;
}
