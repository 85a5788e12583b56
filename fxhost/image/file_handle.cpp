// Whole-buffer file reads and writes over Win32 handles.
#include "image/file_handle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/environment.h"
#include "base/file_error.h"
#include "base/file_path.h"
#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/text_util.h"

// One ReadFile or WriteFile moves at most this much, well inside a DWORD;
// a stop request is looked at between two of them.
static const size_t kChunkBytes = 16u << 20;
static const wchar_t kTestDiskFullVariable[] = L"FXHOST_TEST_DISK_FULL_AT";

FileHandle FileHandle::OpenRead(const std::wstring& path)
{
    // Sharing only reading makes the open fail while another program has the file open for
    // writing.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Taken at once, since KindOf and Quoted may make system calls that replace the thread's
        // last error.
        const unsigned long error = GetLastError();
        // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW refuses a folder, with an error that does
        // not say so; the path is looked at again only to word the reason.
        if (KindOf(path) == PathKind::Folder)
            FailInput("cannot open " + Quoted(path) + ": it is a folder, not an image file");
        FailInput("cannot open " + Quoted(path) + ": " + FileErrorText(error));
    }
    return FileHandle(handle, path);
}

FileHandle FileHandle::Adopt(HANDLE handle, const std::wstring& shownAs)
{
    return FileHandle(handle, shownAs);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_handle(other.m_handle), m_path(std::move(other.m_path))
{
    // The source gives up the handle, so its destructor closes nothing; with two owners the handle
    // would be closed twice.
    other.m_handle = INVALID_HANDLE_VALUE;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Assigning an object to itself must skip Close, which would end the very handle it is to
    // keep.
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        m_path = std::move(other.m_path);
        other.m_handle = INVALID_HANDLE_VALUE;
    }
    return *this;
}

FileHandle::~FileHandle()
{
    Close();
}

void FileHandle::Rewind()
{
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(m_handle, start, nullptr, FILE_BEGIN))
        Fail("read", GetLastError());
}

void FileHandle::Close()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
    // Close may run again from the destructor or a move assignment; the invalid value makes that
    // do nothing.
    m_handle = INVALID_HANDLE_VALUE;
}

void FileHandle::Fail(const char* what, unsigned long error) const
{
    // The exit code hangs on the exact word: only "write" gives kExitEffectFailed, any other gives
    // kExitUsage.
    const bool writing = strcmp(what, "write") == 0;
    throw HostError(writing ? kExitEffectFailed : kExitUsage, std::string("cannot ") + what + " " +
                                                                  Quoted(m_path) + ": " +
                                                                  FileErrorText(error));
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
        ThrowIfStopped();
        DWORD got = 0;
        // The minimum is taken in size_t before the cast, so a large rest is not cut to its low 32
        // bits: 40 MiB go as 16, 16 and 8.
        const DWORD want = (DWORD)std::min(size - total, kChunkBytes);
        if (!ReadFile(m_handle, (char*)buffer + total, want, &got, nullptr))
            Fail("read", GetLastError());
        // A successful read of no bytes is the end of the file; without the break the loop would
        // never finish.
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
        ThrowIfStopped();
        DWORD put = 0;
        const DWORD want = (DWORD)std::min(size - total, kChunkBytes);
        if (!WriteOutputBytes(m_handle, (const char*)buffer + total, want, &put))
            Fail("write", GetLastError());
        // A write that succeeds with no bytes sets no error of its own and could repeat forever,
        // hence the fixed code.
        if (put == 0)
            Fail("write", ERROR_WRITE_FAULT);
        total += put;
    }
}

// The bytes the tests' full disk holds of each file, or -1 when no test
// asked for one.
static int64_t TestDiskRoom()
{
    const std::optional<double> room = EnvironmentNumber(kTestDiskFullVariable);
    // Zero is a valid room, a disk that takes nothing; a missing or negative number switches the
    // limit off.
    return room && *room >= 0 ? (int64_t)*room : -1;
}

bool WriteOutputBytes(HANDLE file, const void* bytes, DWORD size, DWORD* written)
{
    const int64_t room = TestDiskRoom();
    LARGE_INTEGER zero = {}, here = {};
    // A move by zero only asks for the position; where that fails, the limit is ignored. With room
    // 100, position 90 and size 30, 10 bytes are written and the call still fails.
    if (room >= 0 && SetFilePointerEx(file, zero, &here, FILE_CURRENT) &&
        here.QuadPart + size > room) {
        const DWORD fits = here.QuadPart < room ? (DWORD)(room - here.QuadPart) : 0;
        *written = 0;
        if (fits && !WriteFile(file, bytes, fits, written, nullptr))
            return false;
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return WriteFile(file, bytes, size, written, nullptr) != FALSE;
}

// The identity of an existing file or folder, or false when it cannot be opened.
static bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info)
{
    // Asking for no access rights is enough to query the identity; FILE_FLAG_BACKUP_SEMANTICS is
    // what lets a folder be opened.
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
    // A path that cannot be opened makes the answer false, so two equal spellings of a missing
    // file do not count as the same file.
    BY_HANDLE_FILE_INFORMATION first, second;
    return FileIdentity(a, &first) && FileIdentity(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}
