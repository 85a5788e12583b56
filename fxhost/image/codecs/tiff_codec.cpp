// libtiff reports errors through handlers and return values: each handle
// gets handlers that keep the first message for fxhost's one line, and the
// library-wide ones are silenced so that nothing else reaches stderr.
#include "image/codecs/tiff_codec.h"

#include <windows.h>

#include <tiffio.h>

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/file_error.h"
#include "base/row_progress.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "image/codec_threads.h"
#include "image/codecs/codec_support.h"
#include "image/codecs/metadata/exif_ifd.h"
#include "image/codecs/metadata/iptc_record.h"
#include "image/codecs/metadata/metadata.h"
#include "image/file_handle.h"

// Written strips hold about this many bytes: large enough for Deflate to
// find its matches, small enough to be cheap to hold.
static const size_t kStripBytes = 256 * 1024;
// Bands of rows read at a time through libtiff's RGBA reader.
static const uint32_t kRgbaBandRows = 64;

namespace
{

// The first error of a handle, and whether anything was said at all.
struct TiffReport {
    std::string message;
};

int OnTiffError(TIFF*, void* data, const char*, const char* format, va_list args)
{
    TiffReport* report = (TiffReport*)data;
    if (report->message.empty()) {
        char text[512];
        vsnprintf(text, sizeof text, format, args);
        report->message = text;
    }
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

tmsize_t ReadProc(thandle_t file, void* buffer, tmsize_t size)
{
    return (tmsize_t)fread(buffer, 1, (size_t)size, (FILE*)file);
}

tmsize_t WriteProc(thandle_t file, void* buffer, tmsize_t size)
{
    return (tmsize_t)fwrite(buffer, 1, (size_t)size, (FILE*)file);
}

toff_t SeekProc(thandle_t file, toff_t offset, int whence)
{
    if (_fseeki64((FILE*)file, (int64_t)offset, whence) != 0)
        return (toff_t)-1;
    return (toff_t)_ftelli64((FILE*)file);
}

int CloseProc(thandle_t)
{
    return 0; // the StdioFile closes the stream
}

toff_t SizeProc(thandle_t file)
{
    FILE* f = (FILE*)file;
    const int64_t at = _ftelli64(f);
    _fseeki64(f, 0, SEEK_END);
    const int64_t size = _ftelli64(f);
    _fseeki64(f, at, SEEK_SET);
    return (toff_t)size;
}

int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// A libtiff handle over a stream, with its report; closed with the object.
class TiffHandle
{
  public:
    TiffHandle(FILE* file, const char* mode)
        : TiffHandle((thandle_t)file, mode, ReadProc, WriteProc, SeekProc, SizeProc)
    {
    }
    // Over a client of libtiff's own with its procedures.
    TiffHandle(thandle_t client, const char* mode, TIFFReadWriteProc read, TIFFReadWriteProc write,
               TIFFSeekProc seek, TIFFSizeProc size)
    {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &m_report);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, nullptr);
        m_tiff = TIFFClientOpenExt("fxhost", mode, client, read, write, seek, CloseProc, size,
                                   MapProc, UnmapProc, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffHandle()
    {
        if (m_tiff)
            TIFFClose(m_tiff);
    }
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* Get() const { return m_tiff; }
    const std::string& Message() const { return m_report.message; }

  private:
    TiffReport m_report;
    TIFF* m_tiff = nullptr;
};

std::string ReadReason(const TiffHandle& tiff, FILE* file)
{
    const std::string& message = tiff.Message();
    if (SaysOutOfMemory(message))
        return "not enough memory to decode it";
    if (message.find("Not a TIFF") != std::string::npos ||
        message.find("Cannot read TIFF header") != std::string::npos)
        return "not a TIFF: bad header";
    if (feof(file) || message.find("Read error") != std::string::npos ||
        message.find("past end") != std::string::npos)
        return "the file ends early";
    if (message.empty())
        return "the file is damaged";
    return "the file is damaged (" + message + ")";
}

// The kind of pixels a photometric interpretation names, for messages.
std::string PhotometricName(uint16_t photometric)
{
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        return "grey";
    case PHOTOMETRIC_RGB:
        return "RGB";
    case PHOTOMETRIC_PALETTE:
        return "palette";
    case PHOTOMETRIC_SEPARATED:
        return "CMYK";
    case PHOTOMETRIC_YCBCR:
        return "YCbCr";
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        return "Lab";
    default:
        return "photometric " + std::to_string(photometric);
    }
}

// The layout of the page being read and how fxhost reads it.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    int base = 1;            // colour samples: 1 grey or palette, 3 RGB
    bool alpha = false;      // the first extra sample is alpha
    bool associated = false; // ... premultiplied
    bool tiled = false;
    bool direct = false;         // read sample by sample (else through libtiff's RGBA reader)
    int channels = 0;            // fxhost's: 1, 3 or 4
    std::vector<uint8_t> map[3]; // a palette's colours, 8-bit
};

bool IsGreyMap(const TiffLayout& layout)
{
    return layout.map[0] == layout.map[1] && layout.map[0] == layout.map[2];
}

void TakePalette(TIFF* tiff, TiffLayout& layout)
{
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b)) {
        layout.direct = false;
        return;
    }
    const size_t entries = (size_t)1 << layout.bits;
    const uint16_t* maps[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        layout.map[c].resize(entries);
        for (size_t i = 0; i < entries; ++i)
            layout.map[c][i] = Round16To8(maps[c][i]);
    }
}

TiffLayout LayoutOf(TIFF* tiff)
{
    TiffLayout layout;
    uint16_t format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &layout.orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (layout.orientation < 1 || layout.orientation > 8)
        layout.orientation = ORIENTATION_TOPLEFT;
    layout.tiled = TIFFIsTiled(tiff) != 0;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
        layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    // libtiff's JPEG codec turns YCbCr into RGB itself.
    if (layout.photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        layout.photometric = PHOTOMETRIC_RGB;

    const bool depthOk = layout.bits == 1 || layout.bits == 2 || layout.bits == 4 ||
                         layout.bits == 8 || layout.bits == 16;
    layout.base = layout.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    layout.direct = format == SAMPLEFORMAT_UINT && depthOk && layout.samples >= layout.base &&
                    (layout.photometric == PHOTOMETRIC_MINISBLACK ||
                     layout.photometric == PHOTOMETRIC_MINISWHITE ||
                     layout.photometric == PHOTOMETRIC_PALETTE ||
                     (layout.photometric == PHOTOMETRIC_RGB && layout.bits >= 8));
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (layout.samples > layout.base &&
        TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0) {
        layout.alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
        layout.associated = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    if (layout.direct && layout.photometric == PHOTOMETRIC_PALETTE) {
        layout.alpha = false;
        TakePalette(tiff, layout);
    }
    if (!layout.direct)
        return layout;
    const bool grey =
        layout.photometric != PHOTOMETRIC_PALETTE ? layout.base == 1 : IsGreyMap(layout);
    layout.channels = layout.alpha ? 4 : grey ? 1 : 3;
    return layout;
}

// One sample of a row of packed samples.
inline uint32_t SampleAt(const uint8_t* row, size_t index, int bits)
{
    switch (bits) {
    case 8:
        return row[index];
    case 16:
        return ((const uint16_t*)row)[index];
    default: {
        const size_t bit = index * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    }
}

inline uint8_t To8(uint32_t value, int bits)
{
    return bits == 16  ? Round16To8(value)
           : bits == 8 ? (uint8_t)value
                       : (uint8_t)(value * 255 / ((1u << bits) - 1));
}

inline uint8_t Unpremultiplied(uint8_t value, uint8_t alpha)
{
    return alpha ? (uint8_t)std::min(255, (value * 255 + alpha / 2) / alpha) : 0;
}

// The pixel row of planes (one for contiguous samples, else one per
// sample) in the image's channels.
void ConvertRow(const TiffLayout& layout, const uint8_t* const* planes, uint8_t* to)
{
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
    const int maxValue = (1 << layout.bits) - 1;
    auto sample = [&](uint32_t x, int s) -> uint32_t {
        return separate ? SampleAt(planes[s], x, layout.bits)
                        : SampleAt(planes[0], (size_t)x * layout.samples + s, layout.bits);
    };
    for (uint32_t x = 0; x < layout.width; ++x, to += layout.channels) {
        uint8_t colour[3];
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            const uint32_t index = sample(x, 0);
            for (int c = 0; c < 3; ++c)
                colour[c] = layout.map[c][index];
        } else if (layout.base == 1) {
            const uint32_t v = sample(x, 0);
            colour[0] = colour[1] = colour[2] =
                To8(layout.photometric == PHOTOMETRIC_MINISWHITE ? maxValue - v : v, layout.bits);
        } else {
            for (int c = 0; c < 3; ++c)
                colour[c] = To8(sample(x, c), layout.bits);
        }
        if (layout.channels == 1) {
            to[0] = colour[0];
            continue;
        }
        memcpy(to, colour, 3);
        if (layout.channels == 4) {
            const uint8_t a = To8(sample(x, layout.base), layout.bits);
            to[3] = a;
            if (layout.associated)
                for (int c = 0; c < 3; ++c)
                    to[c] = Unpremultiplied(to[c], a);
        }
    }
}

// Reads the page's rows top to bottom, a band at a time, and hands each to
// the sink as its planes; false when libtiff fails.
template <class Sink> bool ReadDirect(TIFF* tiff, const TiffLayout& layout, Sink&& sink)
{
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
    const int planes = separate ? layout.base + (layout.alpha ? 1 : 0) : 1;
    const size_t rowBytes =
        ((size_t)layout.width * (separate ? 1 : layout.samples) * layout.bits + 7) / 8;
    uint32_t bandRows = 1, tileWidth = 0;
    if (layout.tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &bandRows);
    } else if (separate) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &bandRows);
    }
    bandRows = std::max<uint32_t>(1, std::min(bandRows, layout.height));
    std::vector<std::vector<uint8_t>> band(planes, std::vector<uint8_t>(rowBytes * bandRows));
    std::vector<uint8_t> tile(layout.tiled ? (size_t)TIFFTileSize(tiff) : 0);
    const uint8_t* rows[5];
    for (uint32_t top = 0; top < layout.height; top += bandRows) {
        ThrowIfStopped();
        const uint32_t count = std::min(bandRows, layout.height - top);
        for (int p = 0; p < planes; ++p) {
            uint8_t* to = band[p].data();
            if (layout.tiled) {
                const size_t tileRowBytes = TIFFTileRowSize(tiff);
                for (uint32_t left = 0; left < layout.width; left += tileWidth) {
                    if (TIFFReadTile(tiff, tile.data(), left, top, 0, (uint16_t)p) < 0)
                        return false;
                    const size_t offset =
                        ((size_t)left * (separate ? 1 : layout.samples) * layout.bits) / 8;
                    const size_t bytes = std::min(tileRowBytes, rowBytes - offset);
                    for (uint32_t r = 0; r < count; ++r)
                        memcpy(to + r * rowBytes + offset, tile.data() + r * tileRowBytes, bytes);
                }
            } else if (separate) {
                const tstrip_t strip = TIFFComputeStrip(tiff, top, (uint16_t)p);
                if (TIFFReadEncodedStrip(tiff, strip, to, (tmsize_t)(rowBytes * count)) < 0)
                    return false;
            } else if (TIFFReadScanline(tiff, to, top, 0) < 0) {
                return false;
            }
        }
        for (uint32_t r = 0; r < count; ++r) {
            for (int p = 0; p < planes; ++p)
                rows[p] = band[p].data() + r * rowBytes;
            sink(top + r, rows);
        }
        ReportRows((int64_t)top + count, layout.height);
    }
    return true;
}

// Reads through libtiff's RGBA reader in bands; its pixels come
// premultiplied, so alpha is taken out again.
bool ReadRgba(TIFF* tiff, const std::wstring& path, TiffLayout& layout, Image& image,
              RowPlacer& placer)
{
    char message[1024] = "";
    TIFFRGBAImage reader;
    // The reader refuses layouts it has no conversion for (16-bit CMYK, odd
    // sample counts) before anything is read: the file is not damaged.
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&reader, tiff, 0, message)) {
        std::string detail = message;
        if (detail.compare(0, 7, "Sorry, ") == 0)
            detail.erase(0, 7);
        FailRead(path, "a " + std::to_string(layout.bits) + "-bit " +
                           PhotometricName(layout.photometric) + " TIFF is not supported" +
                           (detail.empty() ? "" : " (" + detail + ")"));
    }
    // Rows in file order: fxhost applies the orientation itself.
    reader.req_orientation = ORIENTATION_TOPLEFT;
    reader.orientation = ORIENTATION_TOPLEFT;
    std::vector<uint32_t> band((size_t)layout.width * kRgbaBandRows);
    std::vector<uint8_t> row((size_t)layout.width * image.channels);
    bool ok = true;
    // A stop request ends the bands; it is taken once the reader is ended.
    for (uint32_t top = 0; ok && top < layout.height && !StopRequested(); top += kRgbaBandRows) {
        const uint32_t count = std::min(kRgbaBandRows, layout.height - top);
        reader.row_offset = (int)top;
        reader.col_offset = 0;
        ok = TIFFRGBAImageGet(&reader, band.data(), layout.width, count) != 0;
        for (uint32_t r = 0; ok && r < count; ++r) {
            const uint32_t* from = band.data() + (size_t)r * layout.width;
            uint8_t* to = row.data();
            for (uint32_t x = 0; x < layout.width; ++x, to += image.channels) {
                const uint32_t p = from[x];
                const uint8_t a = (uint8_t)TIFFGetA(p);
                const uint8_t rgb[3] = {(uint8_t)TIFFGetR(p), (uint8_t)TIFFGetG(p),
                                        (uint8_t)TIFFGetB(p)};
                for (int c = 0; c < 3; ++c)
                    to[c] = image.channels == 4 ? Unpremultiplied(rgb[c], a) : rgb[c];
                if (image.channels == 4)
                    to[3] = a;
            }
            placer.Place((int)(top + r), row.data());
        }
    }
    TIFFRGBAImageEnd(&reader);
    ThrowIfStopped();
    return ok;
}

bool HasAlphaForRgba(TIFF* tiff, const TiffLayout& layout)
{
    uint16_t count = 0;
    uint16_t* extra = nullptr;
    return layout.samples > layout.base &&
           TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &extra) && count > 0 &&
           (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
}

void TakeMetadata(TIFF* tiff, const TiffLayout& layout, ImageMetadata& metadata)
{
    uint32_t length = 0;
    void* data = nullptr;
    // A CMYK page's profile does not describe the RGB pixels fxhost makes of it.
    if (layout.photometric != PHOTOMETRIC_SEPARATED &&
        TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &data) && data && length)
        metadata.icc.assign((const uint8_t*)data, (const uint8_t*)data + length);
    if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &length, &data) && data && length)
        metadata.xmp.assign((const char*)data, length);
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) &&
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        metadata.resolution =
            PreferInches(Resolution{x, y,
                                    unit == RESUNIT_CENTIMETER ? ResolutionUnit::Centimetre
                                    : unit == RESUNIT_NONE     ? ResolutionUnit::None
                                                               : ResolutionUnit::Inch});
    }
}

// The page's EXIF as an EXIF block: its main directory's texts and its
// EXIF and GPS directories (classic TIFF only); damage is said naming path.
std::vector<uint8_t> ExifOf(TIFF* tiff, FILE* file, const std::wstring& path)
{
    if (TIFFIsBigTIFF(tiff))
        return std::vector<uint8_t>();
    std::vector<std::string> texts;
    for (uint16_t tag : kExifTextTags) {
        char* text = nullptr;
        texts.push_back(TIFFGetField(tiff, tag, &text) && text ? text : "");
    }
    uint64_t exif = 0, gps = 0;
    TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exif);
    TIFFGetField(tiff, TIFFTAG_GPSIFD, &gps);
    return ExifFromTiff(file, TIFFCurrentDirOffset(tiff), exif, gps, texts, path);
}

// The page's IPTC record (tag 33723); damage is said naming path. libtiff
// reads the tag as bytes, but a tag typed LONG it turns into the host's
// byte order, which in a big-endian file reverses each four bytes of the
// record: the record is then read again in the file's order.
std::vector<uint8_t> IptcOf(TIFF* tiff, const std::wstring& path)
{
    uint32_t length = 0;
    void* data = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_RICHTIFFIPTC, &length, &data) || !data || !length)
        return std::vector<uint8_t>();
    std::vector<uint8_t> bytes((const uint8_t*)data, (const uint8_t*)data + length);
    if (TIFFIsByteSwapped(tiff) && bytes[0] != 0x1C && length % 4 == 0)
        for (size_t i = 0; i < bytes.size(); i += 4) {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
    return IptcFromTiffTag(bytes.data(), bytes.size(), path);
}

// The directories that are pages: reduced-size copies (thumbnails) are not.
// One walk from the first directory, each read once after the one before
// it (setting each directory by its number would walk from the first every
// time); a directory that cannot be read ends it.
std::vector<tdir_t> PagesOf(TIFF* tiff)
{
    std::vector<tdir_t> pages;
    tdir_t d = 0;
    for (bool read = TIFFSetDirectory(tiff, 0) != 0; read; read = TIFFReadDirectory(tiff) != 0) {
        uint32_t kind = 0;
        if (!TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind) || !(kind & FILETYPE_REDUCEDIMAGE))
            pages.push_back(d);
        if (d == std::numeric_limits<tdir_t>::max())
            break;
        ++d;
    }
    return pages;
}

} // namespace

Image ReadTiffFile(FileHandle& input, const ReadOptions& options)
{
    const std::wstring& path = input.ShownAs();
    StdioFile file = StdioFile::ReadOver(input);
    TiffHandle handle(file.Get(), "rm");
    TIFF* tiff = handle.Get();
    if (!tiff)
        FailRead(path, ReadReason(handle, file.Get()));
    const std::vector<tdir_t> pages = PagesOf(tiff);
    if (pages.empty())
        FailRead(path, ReadReason(handle, file.Get()));
    CheckFrame(path, (int)pages.size(), options.frame, options.frameAsked, "pages");
    if (!TIFFSetDirectory(tiff, pages[options.frame - 1]))
        FailRead(path, ReadReason(handle, file.Get()));

    TiffLayout layout = LayoutOf(tiff);
    if (!layout.direct)
        layout.channels = HasAlphaForRgba(tiff, layout) ? 4 : 3;
    auto metadata = std::make_shared<ImageMetadata>();
    TakeMetadata(tiff, layout, *metadata);
    metadata->iptc = IptcOf(tiff, path);
    Image image =
        AllocateShown(path, layout.width, layout.height, layout.channels, layout.orientation);
    RowPlacer placer(image, layout.orientation);
    std::vector<uint8_t> row((size_t)layout.width * layout.channels);
    const bool read = layout.direct
                          ? ReadDirect(tiff, layout,
                                       [&](uint32_t y, const uint8_t* const* planes) {
                                           uint8_t* direct = placer.Direct((int)y);
                                           ConvertRow(layout, planes, direct ? direct : row.data());
                                           if (!direct)
                                               placer.Place((int)y, row.data());
                                       })
                          : ReadRgba(tiff, path, layout, image, placer);
    if (!read)
        FailRead(path, ReadReason(handle, file.Get()));
    if (layout.bits == 16)
        WarnDepthReduced(path);
    metadata->exif = ExifOf(tiff, file.Get(), path);
    MakeExifUpright(metadata->exif, TurnsQuarter(layout.orientation), path);
    metadata->xmp = MakeXmpUpright(metadata->xmp);
    image.metadata = metadata;
    return image;
}

// ---------------------------------------------------------------------------
// Writing.

namespace
{

void SetResolution(TIFF* tiff, const Resolution& resolution)
{
    if (!resolution.Known())
        return;
    const Resolution r = PreferInches(resolution);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, (float)r.x);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, (float)r.y);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                 r.unit == ResolutionUnit::Inch         ? RESUNIT_INCH
                 : r.unit == ResolutionUnit::Centimetre ? RESUNIT_CENTIMETER
                                                        : RESUNIT_NONE);
}

void SetTags(TIFF* tiff, const Image& image, const ImageMetadata& m, const ExifForTiff& exif)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t)image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t)image.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.channels);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 image.channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (image.channels == 4) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                 (uint32_t)std::max<size_t>(1, kStripBytes / image.stride));
    if (!m.icc.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, (uint32_t)m.icc.size(), m.icc.data());
    if (!m.xmp.empty())
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, (uint32_t)m.xmp.size(), m.xmp.data());
    if (!m.iptc.empty())
        TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, (uint32_t)m.iptc.size(), m.iptc.data());
    SetResolution(tiff, m.resolution);
    for (size_t i = 0; i < exif.texts.size(); ++i)
        if (!exif.texts[i].empty())
            TIFFSetField(tiff, kExifTextTags[i], exif.texts[i].c_str());
    // Placeholders: the directories are added after libtiff's (AppendExifToTiff).
    if (exif.hasExif)
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, (uint64_t)0);
    if (exif.hasGps)
        TIFFSetField(tiff, TIFFTAG_GPSIFD, (uint64_t)0);
}

// libtiff's bytes go straight into the output's handle when it writes,
// through the writers' one sink (OutputSink), which keeps the first refused
// write's error for the message.

tmsize_t SinkRead(thandle_t client, void* buffer, tmsize_t size)
{
    DWORD got = 0;
    if (size < 0 || size > 0x7FFFFFFF ||
        !ReadFile(((OutputSink*)client)->file, buffer, (DWORD)size, &got, nullptr))
        return -1;
    return (tmsize_t)got;
}

tmsize_t SinkWrite(thandle_t client, void* buffer, tmsize_t size)
{
    if (size < 0)
        return -1;
    return PutOutputBytes(*(OutputSink*)client, buffer, (size_t)size) ? size : -1;
}

toff_t SinkSeek(thandle_t client, toff_t offset, int whence)
{
    // SEEK_SET, SEEK_CUR and SEEK_END are FILE_BEGIN, FILE_CURRENT and FILE_END.
    LARGE_INTEGER distance, at;
    distance.QuadPart = (LONGLONG)offset;
    if (!SetFilePointerEx(((OutputSink*)client)->file, distance, &at, (DWORD)whence))
        return (toff_t)-1;
    return (toff_t)at.QuadPart;
}

toff_t SinkSize(thandle_t client)
{
    LARGE_INTEGER size;
    return GetFileSizeEx(((OutputSink*)client)->file, &size) ? (toff_t)size.QuadPart : 0;
}

// One strip compressed, or why it could not be.
struct CompressedStrip {
    std::vector<uint8_t> bytes;
    bool failed = false;
    bool noMemory = false; // the failure was memory running out
};

// The horizontal predictor on one row of 8-bit samples: each sample less
// the same sample of the pixel before it, the first pixel as it is.
void DifferenceRow(const uint8_t* row, size_t bytes, int channels, uint8_t* out)
{
    const size_t first = std::min(bytes, (size_t)channels);
    memcpy(out, row, first);
    for (size_t i = first; i < bytes; ++i)
        out[i] = (uint8_t)(row[i] - row[i - channels]);
}

// The strip's rows as libtiff's Deflate codec writes them with the
// horizontal predictor: every row differenced, then the strip deflated as
// one zlib stream at zlib's default level. The stream is ended on every way
// out.
void CompressStripInto(const Image& image, int rowsPerStrip, int strip, CompressedStrip& result)
{
    const int first = strip * rowsPerStrip;
    const int last = std::min(image.height, first + rowsPerStrip);
    std::vector<uint8_t> data((size_t)(last - first) * image.stride);
    for (int y = first; y < last; ++y)
        DifferenceRow(image.Row(y), image.stride, image.channels,
                      data.data() + (size_t)(y - first) * image.stride);
    DeflateStream stream;
    z_stream& z = stream.z;
    memset(&z, 0, sizeof z);
    const int init = deflateInit(&z, Z_DEFAULT_COMPRESSION);
    if (init != Z_OK) {
        result.failed = true;
        result.noMemory = init == Z_MEM_ERROR;
        return;
    }
    stream.open = true;
    result.bytes.resize(deflateBound(&z, data.size()));
    z.next_in = data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = result.bytes.data();
    z.avail_out = (uInt)result.bytes.size();
    result.failed = deflate(&z, Z_FINISH) != Z_STREAM_END;
    result.bytes.resize(result.bytes.size() - z.avail_out);
}

// Compresses one strip into result. Nothing escapes, as it may run on a
// thread of its own: running out of memory marks the strip failed.
void CompressStrip(const Image& image, int rowsPerStrip, int strip,
                   CompressedStrip& result) noexcept
{
    try {
        CompressStripInto(image, rowsPerStrip, strip, result);
    } catch (const std::bad_alloc&) {
        result.bytes = std::vector<uint8_t>();
        result.failed = true;
        result.noMemory = true;
    }
}

[[noreturn]] void FailStrip(const std::wstring& shownPath, const CompressedStrip& strip)
{
    if (strip.noMemory)
        FailWrite(shownPath, kNoMemoryToWrite, true);
    FailWrite(shownPath, "zlib could not compress the pixels");
}

// Writes the picture's strips in order, as many compressed at once as there
// are codec threads; the strips are fixed by the rows per strip alone, so
// the file is the same on any number of threads. False when libtiff
// refused a strip; throws a HostError naming the file for a strip that
// could not be compressed.
bool WriteStrips(TIFF* tiff, const Image& image, const std::wstring& shownPath)
{
    uint32_t rowsPerStrip = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const int rows = (int)std::max<uint32_t>(1, std::min<uint32_t>(rowsPerStrip, image.height));
    const int strips = (image.height + rows - 1) / rows;
    const int threads = CodecThreads();
    for (int start = 0; start < strips; start += threads) {
        ThrowIfStopped();
        std::vector<CompressedStrip> done(std::min(threads, strips - start));
        RunParts((int)done.size(), [&](int i) { CompressStrip(image, rows, start + i, done[i]); });
        for (size_t i = 0; i < done.size(); ++i) {
            if (done[i].failed)
                FailStrip(shownPath, done[i]);
            if (TIFFWriteRawStrip(tiff, (uint32_t)(start + i), done[i].bytes.data(),
                                  (tmsize_t)done[i].bytes.size()) < 0)
                return false;
        }
        ReportRows(std::min<int64_t>((int64_t)(start + (int)done.size()) * rows, image.height),
                   image.height);
    }
    return true;
}

} // namespace

void WriteTiffFile(HANDLE target, const std::wstring& shownPath, const Image& image)
{
    static const ImageMetadata kNone;
    const ImageMetadata& m = image.metadata ? *image.metadata : kNone;
    const ExifForTiff exif = ReadExifForTiff(m.exif, shownPath);
    StdioFile file = StdioFile::Over(target, shownPath);
    OutputSink sink = {target, 0};
    bool written;
    std::string message;
    {
        // The EXIF block's byte order, so that its directories copy as they are.
        TiffHandle handle((thandle_t)&sink, exif.order == 'M' ? "wb" : "wl", SinkRead, SinkWrite,
                          SinkSeek, SinkSize);
        TIFF* tiff = handle.Get();
        written = tiff != nullptr;
        if (written) {
            SetTags(tiff, image, m, exif);
            written =
                WriteStrips(tiff, image, shownPath) && TIFFWriteDirectory(tiff) && TIFFFlush(tiff);
        }
        message = handle.Message();
    }
    if (sink.error)
        FailWrite(shownPath, FileErrorText(sink.error));
    if (written && (exif.hasExif || exif.hasGps) && !AppendExifToTiff(file.Get(), exif))
        FailWrite(shownPath, "its EXIF directory could not be written (" +
                                 SystemMessage(GetLastError()) + ")");
    if (!written && SaysOutOfMemory(message))
        FailWrite(shownPath, kNoMemoryToWrite, true);
    if (!written)
        FailWrite(shownPath, "the data could not be written (" +
                                 (message.empty() ? SystemMessage(GetLastError()) : message) + ")");
    file.Finish(shownPath);
}
