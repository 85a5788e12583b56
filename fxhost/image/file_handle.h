// A Win32 file handle that closes itself, and whole-buffer reads and writes
// that report failures as HostErrors naming the file as the user gave it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

class FileHandle
{
  public:
    // Opens an existing file for reading; throws a usage HostError naming
    // the path and the reason in words.
    static FileHandle OpenRead(const std::wstring& path);
    // Takes over an open handle; failures name the file as shownAs.
    static FileHandle Adopt(HANDLE handle, const std::wstring& shownAs);

    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    // The name failures give.
    const std::wstring& ShownAs() const { return m_path; }
    uint64_t Size() const;
    // Moves to the start of the file, for a reader after the sniff; throws.
    void Rewind();
    // Reads up to size bytes; the count read (less only at the end of the
    // file). A stop request ends the reading between two pieces (HostError).
    size_t ReadSome(void* buffer, size_t size);
    // Reads exactly size bytes, or throws.
    void ReadAll(void* buffer, size_t size);
    // Writes all bytes, or throws; a stop request ends the writing between
    // two pieces.
    void WriteAll(const void* buffer, size_t size);
    // Closes the handle now (the destructor then does nothing).
    void Close();
    // Throws a HostError "cannot <what> '<file>': <reason>": a usage error
    // for a read; a failed write fails the run (exit 1), as fxhost writes
    // only its output, once the input has been read.
    [[noreturn]] void Fail(const char* what, unsigned long error) const;

  private:
    FileHandle(HANDLE handle, const std::wstring& path) : m_handle(handle), m_path(path) {}

    HANDLE m_handle;
    std::wstring m_path;
};

// WriteFile for the bytes of an output file. For the tests of a full disk,
// the environment variable FXHOST_TEST_DISK_FULL_AT=N lets a file hold only
// its first N bytes: a write past them puts what fits and fails as a full
// disk does (ERROR_DISK_FULL).
bool WriteOutputBytes(HANDLE file, const void* bytes, DWORD size, DWORD* written);

// True when both paths name one existing file (also through other spellings
// or links): the same volume and file index.
bool IsSameFile(const std::wstring& a, const std::wstring& b);
