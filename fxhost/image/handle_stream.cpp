// The stream's methods, each a file operation on the handle.
#include "image/handle_stream.h"

#include <cstring>

#include "base/stop_request.h"

// Puts COM's stream interface over a Win32 file handle: reads, writes, seeks and resizes act on
// the handle's own file pointer, and nothing is buffered here. When a Win32 call fails, Failed
// keeps its error code for the owner while the caller gets an HRESULT. A stop request is noticed
// in Write and recorded apart from file errors, so the owner can tell a cancelled write from a
// broken one.
HRESULT HandleStream::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) ||
        IsEqualIID(id, IID_IStream)) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG HandleStream::AddRef()
{
    return ++m_references;
}

ULONG HandleStream::Release()
{
    // The count is copied out because the delete below destroys m_references before the return.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT HandleStream::Failed(unsigned long error)
{
    // HRESULT_FROM_WIN32(0) is S_OK, so an error code of 0 is replaced to keep a failure from
    // reading as success.
    m_error = error ? error : ERROR_WRITE_FAULT;
    return HRESULT_FROM_WIN32(m_error);
}

HRESULT HandleStream::Read(void* buffer, ULONG size, ULONG* read)
{
    DWORD got = 0;
    if (!ReadFile(m_file, buffer, size, &got, nullptr))
        return Failed(GetLastError());
    if (read)
        *read = got;
    // A short read is not an error: asking for 100 bytes with 40 left returns S_FALSE and a count
    // of 40.
    return got == size ? S_OK : S_FALSE;
}

HRESULT HandleStream::Write(const void* buffer, ULONG size, ULONG* written)
{
    // Zeroed first, so the early returns below report no bytes written.
    if (written)
        *written = 0;
    if (StopRequested()) {
        m_stopped = true;
        return E_ABORT;
    }
    DWORD put = 0;
    if (!WriteFile(m_file, buffer, size, &put, nullptr))
        return Failed(GetLastError());
    if (put != size)
        return Failed(ERROR_WRITE_FAULT);
    if (written)
        *written = put;
    return S_OK;
}

HRESULT HandleStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position)
{
    DWORD method;
    switch (origin) {
    case STREAM_SEEK_SET:
        method = FILE_BEGIN;
        break;
    case STREAM_SEEK_CUR:
        method = FILE_CURRENT;
        break;
    case STREAM_SEEK_END:
        method = FILE_END;
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    LARGE_INTEGER now;
    if (!SetFilePointerEx(m_file, move, &now, method))
        return Failed(GetLastError());
    if (position)
        position->QuadPart = (ULONGLONG)now.QuadPart;
    return S_OK;
}

HRESULT HandleStream::SetSize(ULARGE_INTEGER size)
{
    LARGE_INTEGER here = {}, zero = {}, end;
    end.QuadPart = (LONGLONG)size.QuadPart;
    // SetEndOfFile cuts or extends at the file pointer, so the position is saved, moved to the new
    // end and put back; IStream's SetSize must not move it.
    if (!SetFilePointerEx(m_file, zero, &here, FILE_CURRENT) ||
        !SetFilePointerEx(m_file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(m_file) ||
        !SetFilePointerEx(m_file, here, nullptr, FILE_BEGIN))
        return Failed(GetLastError());
    return S_OK;
}

HRESULT HandleStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*)
{
    return E_NOTIMPL;
}

HRESULT HandleStream::Commit(DWORD)
{
    return S_OK;
}

HRESULT HandleStream::Revert()
{
    return E_NOTIMPL;
}

HRESULT HandleStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT HandleStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT HandleStream::Stat(STATSTG* stat, DWORD)
{
    if (!stat)
        return E_POINTER;
    // Zeroing leaves pwcsName null, so there is no name for the caller to free.
    memset(stat, 0, sizeof *stat);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_file, &size))
        return Failed(GetLastError());
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = (ULONGLONG)size.QuadPart;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
}

HRESULT HandleStream::Clone(IStream** stream)
{
    if (stream)
        *stream = nullptr;
    return E_NOTIMPL;
}
