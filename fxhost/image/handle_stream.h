// An IStream over a file handle of fxhost's own, for the encoders of WIC:
// the encoded bytes go to the handle the output file keeps open, and a stop
// request ends the writing between two pieces.
#pragma once

#include <objidl.h>
#include <windows.h>

#include <atomic>

// Sequential writes and reads, seeking, size and Stat, which is what the
// encoders ask of a stream. The handle is neither owned nor closed. Made
// with new and one reference; Release deletes it.
class HandleStream final : public IStream
{
  public:
    explicit HandleStream(HANDLE file) : m_file(file) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override;
    // Fails with E_ABORT once a stop is requested.
    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG size, ULONG* written) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** stream) override;

    // Why a write failed: a stop request, or the Win32 error of the file
    // operation (0 when none failed).
    bool Stopped() const { return m_stopped; }
    unsigned long Error() const { return m_error; }

  private:
    HRESULT Failed(unsigned long error);

    std::atomic<ULONG> m_references{1};
    HANDLE m_file;
    bool m_stopped = false;
    unsigned long m_error = 0;
};
