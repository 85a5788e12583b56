// Where a parser takes a file's bytes from, one after another: an open file
// in fxhost, a buffer in the tests and the native fuzzing build, which has
// no Win32 file handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/host_error.h"
#include "base/text_util.h"

class ByteReader
{
  public:
    virtual ~ByteReader() = default;
    // Reads exactly size bytes, the next ones; throws a HostError when
    // there are fewer.
    virtual void ReadAll(void* to, size_t size) = 0;
};

// The bytes of a buffer, which a failed read names as the file shownAs.
class SpanReader : public ByteReader
{
  public:
    SpanReader(const uint8_t* bytes, size_t size, const std::wstring& shownAs)
        : m_bytes(bytes), m_size(size), m_path(shownAs)
    {
    }
    void ReadAll(void* to, size_t size) override
    {
        if (m_size - m_at < size)
            FailInput(Quoted(m_path) + " ends before its last pixel");
        memcpy(to, m_bytes + m_at, size);
        m_at += size;
    }

  private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
    const std::wstring& m_path;
};
