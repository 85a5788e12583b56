// Whole-buffer file reads and writes over Win32 handles.
#include "image/file_handle.h"

#include <algorithm>

#include "base/host_error.h"
#include "base/text_util.h"

// One ReadFile or WriteFile moves at most this much, well inside a DWORD.
static const size_t kChunkBytes = 64u << 20;

FileHandle FileHandle::OpenRead(const std::wstring& path)
{
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        FailInput("cannot open " + Quoted(path) + ": " + SystemMessage(GetLastError()));
    return FileHandle(handle, path);
}

FileHandle FileHandle::Create(const std::wstring& path)
{
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        FailInput("cannot create " + Quoted(path) + ": " + SystemMessage(GetLastError()));
    return FileHandle(handle, path);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_handle(other.m_handle), m_path(std::move(other.m_path))
{
    other.m_handle = INVALID_HANDLE_VALUE;
}

FileHandle::~FileHandle()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
}

void FileHandle::Fail(const char* what, unsigned long error) const
{
    FailInput(std::string("cannot ") + what + " " + Quoted(m_path) + ": " + SystemMessage(error));
}

uint64_t FileHandle::Size() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size))
        Fail("read", GetLastError());
    return (uint64_t)size.QuadPart;
}

size_t FileHandle::ReadSome(void* buffer, size_t size)
{
    size_t total = 0;
    while (total < size) {
        DWORD got = 0;
        const DWORD want = (DWORD)std::min(size - total, kChunkBytes);
        if (!ReadFile(m_handle, (char*)buffer + total, want, &got, nullptr))
            Fail("read", GetLastError());
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

void FileHandle::ReadAll(void* buffer, size_t size)
{
    if (ReadSome(buffer, size) != size)
        FailInput(Quoted(m_path) + " ends before its last pixel");
}

void FileHandle::WriteAll(const void* buffer, size_t size)
{
    size_t total = 0;
    while (total < size) {
        DWORD put = 0;
        const DWORD want = (DWORD)std::min(size - total, kChunkBytes);
        if (!WriteFile(m_handle, (const char*)buffer + total, want, &put, nullptr) || put == 0)
            Fail("write", GetLastError());
        total += put;
    }
}

// The identity of an existing file or folder, or false when it cannot be opened.
static bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info)
{
    HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const BOOL got = GetFileInformationByHandle(handle, info);
    CloseHandle(handle);
    return got != FALSE;
}

bool IsSameFile(const std::wstring& a, const std::wstring& b)
{
    BY_HANDLE_FILE_INFORMATION first, second;
    return FileIdentity(a, &first) && FileIdentity(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}
