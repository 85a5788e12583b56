// A Win32 file handle that closes itself, and whole-buffer reads and writes
// that report failures as HostErrors naming the file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

class FileHandle
{
  public:
    // Opens an existing file for reading, or creates (truncates) one for writing.
    static FileHandle OpenRead(const std::wstring& path);
    static FileHandle Create(const std::wstring& path);

    FileHandle(FileHandle&& other) noexcept;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    uint64_t Size() const;
    // Reads up to size bytes; the count read (less only at the end of the file).
    size_t ReadSome(void* buffer, size_t size);
    // Reads exactly size bytes, or throws.
    void ReadAll(void* buffer, size_t size);
    void WriteAll(const void* buffer, size_t size);

  private:
    FileHandle(HANDLE handle, const std::wstring& path) : m_handle(handle), m_path(path) {}
    [[noreturn]] void Fail(const char* what, unsigned long error) const;

    HANDLE m_handle;
    std::wstring m_path;
};

// True when both paths name one existing file (also through other spellings
// or links): the same volume and file index.
bool IsSameFile(const std::wstring& a, const std::wstring& b);
