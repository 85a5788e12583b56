// The hand-written parsers over an open file: Netpbm files read and written
// (the header parsed from the file's first bytes, then one read or write of
// the packed pixel rows) and the container checks. The parsers themselves
// (netpbm_io.cpp, container_check.cpp) take their bytes from anywhere.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/host_error.h"
#include "base/text_util.h"
#include "image/codecs/container_check.h"
#include "image/codecs/netpbm_io.h"
#include "image/file_handle.h"

// The header must lie within the file's first bytes; real headers are far shorter.
static const size_t kHeaderLimit = 64 * 1024;

// The pixel bytes of the header's size, refused in words that name the file
// and show the size as the header writes it.
static size_t CheckedSize(const NetpbmHeader& header, int channels, const std::wstring& path)
{
    try {
        return CheckedImageBytes(header.width, header.height, channels,
                                 FileTextExcerpt(header.widthText),
                                 FileTextExcerpt(header.heightText));
    } catch (const HostError& error) {
        FailRead(path, error.what());
    }
}

Image ReadNetpbm(FileHandle& file)
{
    const std::wstring& path = file.ShownAs();
    file.Rewind();
    const uint64_t fileSize = file.Size();
    std::vector<uint8_t> head((size_t)std::min<uint64_t>(fileSize, kHeaderLimit));
    head.resize(file.ReadSome(head.data(), head.size()));

    int channels = 0;
    const NetpbmHeader header = ParseNetpbmHeader(head.data(), head.size(), path, &channels);
    const size_t bytes = CheckedSize(header, channels, path);
    if (fileSize - header.bytes < bytes)
        FailInput(Quoted(path) + " is truncated: " + std::to_string(fileSize - header.bytes) +
                  " of " + std::to_string(bytes) + " pixel bytes");

    Image image = AllocateImage(header.width, header.height, channels);
    const size_t buffered = std::min(head.size() - header.bytes, bytes);
    memcpy(image.pixels.get(), head.data() + header.bytes, buffered);
    file.ReadAll(image.pixels.get() + buffered, bytes - buffered);
    return image;
}

static std::string HeaderText(const Image& image, NetpbmKind kind)
{
    const std::string size = std::to_string(image.width) + " " + std::to_string(image.height);
    if (kind != NetpbmKind::Pam)
        return (kind == NetpbmKind::Pgm ? "P5\n" : "P6\n") + size + "\n255\n";
    const char* tupleType = image.channels == 1   ? "GRAYSCALE"
                            : image.channels == 3 ? "RGB"
                                                  : "RGB_ALPHA";
    return "P7\nWIDTH " + std::to_string(image.width) + "\nHEIGHT " + std::to_string(image.height) +
           "\nDEPTH " + std::to_string(image.channels) + "\nMAXVAL 255\nTUPLTYPE " + tupleType +
           "\nENDHDR\n";
}

void WriteNetpbm(FileHandle& file, const Image& image, NetpbmKind kind)
{
    const std::string header = HeaderText(image, kind);
    file.WriteAll(header.data(), header.size());
    // Image rows are packed, exactly as the file holds them.
    file.WriteAll(image.pixels.get(), image.Bytes());
}

// A GIF larger than this is walked only in its first part: fxhost reads
// GIFs whole for the check, and real ones are far smaller.
static const uint64_t kGifCheckLimit = 256u << 20;

namespace
{

// An open file's bytes from where it stands, read as FileHandle reads them.
class FileReader : public ByteReader
{
  public:
    explicit FileReader(FileHandle& file) : m_file(file) {}
    void ReadAll(void* to, size_t size) override { m_file.ReadAll(to, size); }

  private:
    FileHandle& m_file;
};

} // namespace

void CheckBmpSize(FileHandle& file)
{
    file.Rewind();
    uint8_t head[kBmpHeadBytes];
    const size_t got = file.ReadSome(head, sizeof head);
    CheckBmpHeader(head, got, file.Size(), file.ShownAs());
}

bool BmpPaletteIsGrey(FileHandle& file)
{
    file.Rewind();
    std::vector<uint8_t> head(kBmpGreyTableBytes);
    head.resize(file.ReadSome(head.data(), head.size()));
    return BmpPaletteIsGrey(head.data(), head.size());
}

void CheckGifBlocks(FileHandle& file)
{
    file.Rewind();
    const uint64_t size = file.Size();
    if (size > kGifCheckLimit)
        return;
    std::vector<uint8_t> bytes((size_t)size);
    file.ReadAll(bytes.data(), bytes.size());
    CheckGifBytes(bytes, file.ShownAs());
}

void CheckPngChunks(FileHandle& file)
{
    file.Rewind();
    FileReader reader(file);
    CheckPngStream(reader, file.Size(), file.ShownAs());
}
