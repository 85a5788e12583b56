// PNG chunk walk with CRC-32 checks.
#include "image/png_check.h"

#include <cstring>

#include "base/host_error.h"
#include "base/text_util.h"
#include "image/file_handle.h"

// Walks a PNG file chunk by chunk and throws at the first one that is cut short or whose checksum
// is wrong, without decompressing anything. `left` counts the bytes not yet consumed, and each
// length is tested against it before the data is read. Data goes through a fixed buffer, so a
// large chunk costs no extra memory.
static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk's data may be at most 2^31 - 1 bytes long.
static const uint32_t kMaxChunkLength = 0x7FFFFFFFu;

bool LooksLikePng(const uint8_t* start, size_t size)
{
    return size >= sizeof kSignature && memcmp(start, kSignature, sizeof kSignature) == 0;
}

// The CRC-32 of the PNG format (reflected polynomial 0xEDB88320), continued
// from crc over the bytes.
static uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t size)
{
    static uint32_t table[256];
    if (!table[1])
        for (uint32_t n = 0; n < 256; ++n) {
            // Eight shifts give the CRC step of one byte value; the mask is all ones when the low
            // bit is set. For n = 128, seven shifts reach 1 and the eighth leaves 0xEDB88320.
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            table[n] = c;
        }
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

static uint32_t BigEndian(const uint8_t* bytes)
{
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 would overflow int. 00
    // 00 00 0D gives 13.
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

[[noreturn]] static void FailPng(const std::wstring& path, const std::string& what)
{
    FailInput(Quoted(path) + " is a damaged PNG file: " + what);
}

void CheckPngChunks(const std::wstring& path)
{
    FileHandle file = FileHandle::OpenRead(path);
    uint64_t left = file.Size();
    uint8_t signature[sizeof kSignature];
    if (file.ReadSome(signature, sizeof signature) != sizeof signature ||
        !LooksLikePng(signature, sizeof signature))
        FailPng(path, "no PNG signature");
    left -= sizeof signature;
    for (;;) {
        uint8_t head[8];
        if (left < sizeof head)
            FailPng(path, "it ends before its IEND chunk");
        file.ReadAll(head, sizeof head);
        left -= sizeof head;
        const uint32_t length = BigEndian(head);
        const std::string type((const char*)head + 4, 4);
        // The 4 is the stored checksum; the sum is done in 64 bits so it cannot wrap.
        if (length > kMaxChunkLength || (uint64_t)length + 4 > left)
            FailPng(path, "its " + type + " chunk runs past the end of the file");
        // The checksum covers the type and the data but not the length, so it starts at head + 4.
        uint32_t crc = UpdateCrc(0xFFFFFFFFu, head + 4, 4);
        uint8_t buffer[16384];
        for (uint32_t done = 0; done < length;) {
            // A 40000-byte chunk is read as 16384, 16384 and 7232; an empty one skips the loop.
            const uint32_t piece = length - done < sizeof buffer ? length - done : sizeof buffer;
            file.ReadAll(buffer, piece);
            crc = UpdateCrc(crc, buffer, piece);
            done += piece;
        }
        uint8_t stored[4];
        file.ReadAll(stored, sizeof stored);
        left -= (uint64_t)length + 4;
        // The format stores the complement of the running value.
        if (BigEndian(stored) != ~crc)
            FailPng(path, "the checksum of its " + type + " chunk does not match");
        // Tested after the checksum, so IEND is verified too; bytes after it are not looked at.
        if (type == "IEND")
            return;
    }
}
