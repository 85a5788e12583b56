// PNG reading and writing through libpng. libpng reports an error by
// longjmp to the setjmp of the running PngStep, and a longjmp runs no
// destructor: so every libpng call that can fail runs inside a step, and a
// step's frames (the step's own body and what it calls while libpng runs)
// hold only plain data. The C++ objects a step uses live in the frames
// around it, which the longjmp does not cross, and are freed there as usual.
// The error becomes a one-line HostError once the step has returned.
#include "image/codecs/png_codec.h"

#include <windows.h>

#include <png.h>

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/file_error.h"
#include "base/row_progress.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "image/codec_threads.h"
#include "image/codecs/codec_support.h"
#include "image/codecs/metadata/iptc_record.h"
#include "image/codecs/metadata/metadata.h"
#include "image/file_handle.h"

// The keyword of the iTXt chunk that holds XMP.
static const char kXmpKeyword[] = "XML:com.adobe.xmp";
static const char kDefaultIccName[] = "ICC profile";
static const double kMetresPerInch = 0.0254;

namespace
{

// The first error libpng reported, for the one line fxhost prints. Plain
// characters: it is filled inside libpng, where nothing may throw.
struct PngReport {
    char message[256] = "";
};

void OnPngError(png_structp png, png_const_charp message)
{
    PngReport* report = (PngReport*)png_get_error_ptr(png);
    if (!report->message[0])
        snprintf(report->message, sizeof report->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Runs one step of libpng work; false when libpng reported an error in it.
// The step must hold no object with a destructor, and nothing it runs while
// libpng runs may throw: the longjmp skips them. After a false step only
// png_destroy_* may be called, as libpng's jump target is gone.
template <class Step> bool PngStep(png_structp png, Step&& step)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    step();
    return true;
}

// A read or write struct with its info structs, destroyed together.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, &info, &end); }
};
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

std::string ReadReason(const std::string& message, FILE* file)
{
    if (feof(file))
        return "the file ends early";
    if (SaysOutOfMemory(message))
        return "not enough memory to decode it";
    if (message.find("Not a PNG file") != std::string::npos ||
        message.find("PNG file corrupted") != std::string::npos)
        return "not a PNG: bad header";
    if (message.find("CRC error") != std::string::npos)
        return "a checksum does not match, the file is damaged";
    if (message.find("image data") != std::string::npos ||
        message.find("IDAT") != std::string::npos)
        return "its compressed pixels are damaged (" + message + ")";
    return "the file is damaged (" + message + ")";
}

// Grey and palette pictures as they read; what libpng's expansion leaves.
struct PngLayout {
    int fileChannels = 0; // after expansion: 1 G, 2 GA, 3 RGB, 4 RGBA
    int depth = 8;        // 8 or 16
    int channels = 0;     // fxhost's: 1, 3 or 4
};

bool PaletteIsGrey(png_structp png, png_infop info)
{
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &palette, &count))
        return false;
    for (int i = 0; i < count; ++i)
        if (palette[i].red != palette[i].green || palette[i].red != palette[i].blue)
            return false;
    return true;
}

// Converts one expanded row into the image's channels.
void ConvertRow(const PngLayout& layout, const uint8_t* from, uint8_t* to, int width)
{
    const int step = layout.depth / 8;
    auto sample = [&](const uint8_t* p) -> uint8_t {
        return step == 1 ? p[0] : Round16To8((uint32_t)p[0] << 8 | p[1]);
    };
    if (layout.fileChannels == layout.channels && step == 1) {
        memcpy(to, from, (size_t)width * layout.channels);
        return;
    }
    const int pixelBytes = layout.fileChannels * step;
    for (int x = 0; x < width; ++x, from += pixelBytes, to += layout.channels) {
        if (layout.fileChannels == 2) { // grey and alpha: RGBA
            to[0] = to[1] = to[2] = sample(from);
            to[3] = sample(from + step);
        } else {
            for (int c = 0; c < layout.channels; ++c)
                to[c] = sample(from + c * step);
        }
    }
}

void TakeTexts(png_structp png, png_infop info, ImageMetadata& metadata)
{
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const png_text& t = texts[i];
        const bool international = t.compression >= PNG_ITXT_COMPRESSION_NONE;
        const size_t length = international ? t.itxt_length : t.text_length;
        std::string text(t.text ? t.text : "", t.text ? length : 0);
        if (strcmp(t.key, kXmpKeyword) == 0) {
            metadata.xmp = text;
            continue;
        }
        TextEntry entry;
        entry.keyword = t.key;
        entry.text = text;
        entry.international = international;
        entry.compressed = t.compression == PNG_TEXT_COMPRESSION_zTXt ||
                           t.compression == PNG_ITXT_COMPRESSION_zTXt;
        if (international) {
            entry.language = t.lang ? t.lang : "";
            entry.translatedKeyword = t.lang_key ? t.lang_key : "";
        }
        metadata.texts.push_back(entry);
    }
}

// Everything but the texts, from the chunks before the pixels (info) and
// after them (end); the eXIf may be in either.
void TakeMetadata(png_structp png, png_infop info, ImageMetadata& metadata)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length)) {
        metadata.icc.assign(profile, profile + length);
        metadata.iccName = name ? name : kDefaultIccName;
    }
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (metadata.exif.empty() && png_get_eXIf_1(png, info, &exifLength, &exif) && exifLength)
        metadata.exif.assign(exif, exif + exifLength);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) && x && y)
        metadata.resolution =
            unit == PNG_RESOLUTION_METER
                ? PreferInches(Resolution{x / 100.0, y / 100.0, ResolutionUnit::Centimetre})
                : Resolution{(double)x, (double)y, ResolutionUnit::None};
    png_fixed_point gamma;
    if (png_get_valid(png, info, PNG_INFO_gAMA) && png_get_gAMA_fixed(png, info, &gamma))
        metadata.gamma = (uint32_t)gamma;
    png_fixed_point c[8];
    if (png_get_valid(png, info, PNG_INFO_cHRM) &&
        png_get_cHRM_fixed(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]))
        metadata.chromaticities =
            std::array<uint32_t, 8>{(uint32_t)c[0], (uint32_t)c[1], (uint32_t)c[2], (uint32_t)c[3],
                                    (uint32_t)c[4], (uint32_t)c[5], (uint32_t)c[6], (uint32_t)c[7]};
    int intent;
    if (png_get_sRGB(png, info, &intent))
        metadata.srgbIntent = intent;
}

// Reads the chunks before the pixels and asks for the expansion; the
// channels fxhost reads.
int SetUpRead(png_structp png, png_infop info)
{
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool greyPalette = type == PNG_COLOR_TYPE_PALETTE && PaletteIsGrey(png, info);
    png_set_expand(png);
    return transparent || (type & PNG_COLOR_MASK_ALPHA) ? 4
           : type == PNG_COLOR_TYPE_GRAY || greyPalette ? 1
                                                        : 3;
}

// Rows decoded in one step: between steps, outside libpng, a stop request
// is taken, so that Ctrl-C stops a long read within a few rows.
const uint32_t kRowsPerStep = 16;

// Decodes the rows into their places, then the chunks after them; false
// when libpng reports an error; throws the "cancelled" HostError between
// steps once a stop is requested. An interlaced picture is complete only
// after its last pass: it is decoded whole, in the file's layout, pass by
// pass as png_read_image does, then converted.
bool DecodeRows(png_structp png, png_infop info, png_infop end, const PngLayout& layout, int passes,
                RowPlacer& placer, const std::wstring& path)
{
    const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t bufferRows = passes > 1 ? height : 1;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[rowBytes * bufferRows]);
    std::vector<uint8_t> converted((size_t)width * layout.channels);
    std::vector<png_bytep> rows(bufferRows);
    if (!buffer)
        FailRead(path, "not enough memory to decode its interlaced pixels");
    for (size_t y = 0; y < bufferRows; ++y)
        rows[y] = buffer.get() + y * rowBytes;
    uint8_t* target = converted.data();
    // Places the decoded row y (in the buffer's row from).
    auto place = [&](uint32_t y, const uint8_t* from) {
        uint8_t* direct = placer.Direct((int)y);
        ConvertRow(layout, from, direct ? direct : target, width);
        if (!direct)
            placer.Place((int)y, target);
        ReportRows(y + 1, height);
    };
    // Every pass reads every row of the picture (libpng skips those a pass lacks).
    const uint64_t reads = (uint64_t)height * (uint64_t)passes;
    for (uint64_t first = 0; first < reads; first += kRowsPerStep) {
        ThrowIfStopped();
        const uint64_t last = std::min<uint64_t>(reads, first + kRowsPerStep);
        if (!PngStep(png, [&] {
                for (uint64_t i = first; i < last; ++i) {
                    const uint32_t y = (uint32_t)(i % height);
                    png_read_row(png, rows[passes > 1 ? y : 0], nullptr);
                    if (passes == 1)
                        place(y, rows[0]);
                }
            }))
            return false;
    }
    if (passes > 1)
        for (uint32_t y = 0; y < height; ++y)
            place(y, rows[y]);
    return PngStep(png, [&] { png_read_end(png, end); });
}

// Takes the IPTC record out of the texts: the first "Raw profile type
// iptc" chunk's, damage said naming path; the chunk itself is not kept as
// a text, since the record is written afresh.
void TakeIptc(ImageMetadata& metadata, const std::wstring& path)
{
    auto& texts = metadata.texts;
    for (auto t = texts.begin(); t != texts.end();)
        if (_stricmp(t->keyword.c_str(), kIptcTextKeyword) == 0) {
            if (metadata.iptc.empty())
                metadata.iptc = IptcFromHexText(t->text, path);
            t = texts.erase(t);
        } else
            ++t;
}

// Takes the texts, the IPTC record among them, and an eXIf seen only after
// the pixels; makes the EXIF and XMP upright. The orientation still to be
// applied (that of a late eXIf), or 1.
int FinishMetadata(png_structp png, png_infop info, png_infop end, int applied,
                   ImageMetadata& metadata, const std::wstring& path)
{
    TakeTexts(png, info, metadata);
    TakeTexts(png, end, metadata);
    TakeIptc(metadata, path);
    int late = 1;
    if (metadata.exif.empty()) {
        TakeMetadata(png, end, metadata);
        late = ExifOrientation(metadata.exif);
    }
    MakeExifUpright(metadata.exif, TurnsQuarter(applied != 1 ? applied : late), path);
    metadata.xmp = MakeXmpUpright(metadata.xmp);
    return late;
}

} // namespace

Image ReadPngFile(FileHandle& input, const ReadOptions& options)
{
    const std::wstring& path = input.ShownAs();
    CheckFrame(path, 1, options.frame, options.frameAsked);
    StdioFile file = StdioFile::ReadOver(input);
    PngReport report;
    PngReader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &report, OnPngError, OnPngWarning);
    if (!r.png || !(r.info = png_create_info_struct(r.png)) ||
        !(r.end = png_create_info_struct(r.png)))
        FailRead(path, "not enough memory to decode it");
    png_structp png = r.png;
    png_infop info = r.info;
    PngLayout layout;
    int passes = 1;
    auto fail = [&]() { FailRead(path, ReadReason(report.message, file.Get())); };
    if (!PngStep(png, [&] {
            png_init_io(png, file.Get());
            // fxhost's own size check decides, with its own message.
            png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
            png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
            png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
            layout.channels = SetUpRead(png, info);
            passes = png_set_interlace_handling(png);
        }))
        fail();
    auto metadata = std::make_shared<ImageMetadata>();
    TakeMetadata(png, info, *metadata);
    const int orientation = ExifOrientation(metadata->exif);
    const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    Image image = AllocateShown(path, width, height, layout.channels, orientation);
    if (!PngStep(png, [&] {
            png_read_update_info(png, info);
            layout.fileChannels = png_get_channels(png, info);
            layout.depth = png_get_bit_depth(png, info);
        }))
        fail();
    if (layout.depth == 16)
        WarnDepthReduced(path);
    RowPlacer placer(image, orientation);
    if (!DecodeRows(png, info, r.end, layout, passes, placer, path))
        fail();
    const int late = FinishMetadata(png, info, r.end, orientation, *metadata, path);
    image.metadata = metadata;
    return Reoriented(std::move(image), late);
}

// ---------------------------------------------------------------------------
// Writing.

namespace
{

const int kCompressionLevel = 6;
const int kMaxPaletteColours = 256;

// How the image is stored: colour type, bit depth and, for a palette, the
// colours with their alphas and each colour's index.
struct PngPlan {
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    std::unordered_map<uint32_t, uint8_t> index;
};

uint32_t PixelKey(const uint8_t* p, int channels)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
           (channels == 4 ? (uint32_t)p[3] << 24 : 0xFF000000u);
}

// The palette of at most 256 colours that holds every pixel, or false.
bool CollectPalette(const Image& image, PngPlan& plan)
{
    uint32_t last = 0;
    bool haveLast = false;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.Row(y);
        for (int x = 0; x < image.width; ++x, p += image.channels) {
            const uint32_t key = PixelKey(p, image.channels);
            if (haveLast && key == last)
                continue;
            last = key;
            haveLast = true;
            if (plan.index.count(key))
                continue;
            if ((int)plan.index.size() == kMaxPaletteColours)
                return false;
            plan.index.emplace(key, (uint8_t)plan.index.size());
            plan.palette.push_back(png_color{p[0], p[1], p[2]});
            plan.alphas.push_back(image.channels == 4 ? p[3] : 255);
        }
    }
    return true;
}

bool AllGrey(const Image& image)
{
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.Row(y);
        for (int x = 0; x < image.width; ++x, p += image.channels)
            if (p[0] != p[1] || p[0] != p[2])
                return false;
    }
    return true;
}

// The fewest bits that hold every grey value exactly: 1, 2, 4 or 8.
int GreyDepth(const Image& image)
{
    int depth = 1;
    for (int y = 0; y < image.height && depth < 8; ++y) {
        const uint8_t* p = image.Row(y);
        for (int x = 0; x < image.width && depth < 8; ++x) {
            while (depth < 8 && p[x] % (255 / ((1 << depth) - 1)) != 0)
                depth *= 2;
        }
    }
    return depth;
}

int PaletteDepth(size_t colours)
{
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// True when the ICC profile describes the colour space ("RGB ", "GRAY").
bool ProfileSpaceIs(const std::vector<uint8_t>& icc, const char space[4])
{
    return icc.size() >= 20 && memcmp(&icc[16], space, 4) == 0;
}

// Grey stays grey and grey with alpha becomes grey with alpha again; a
// picture of at most 256 colours takes a palette (unless its colours are all
// grey: a grey palette would read back as grey, not RGB); a profile of
// colour keeps the picture in colour.
PngPlan PlanFor(const Image& image, bool colourProfile)
{
    PngPlan plan;
    if (image.channels == 1) {
        plan.colourType = PNG_COLOR_TYPE_GRAY;
        plan.depth = GreyDepth(image);
        return plan;
    }
    if (image.channels == 4 && !colourProfile && AllGrey(image)) {
        plan.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        return plan;
    }
    if (CollectPalette(image, plan) && (image.channels == 4 || !AllGrey(image))) {
        plan.colourType = PNG_COLOR_TYPE_PALETTE;
        plan.depth = PaletteDepth(plan.palette.size());
        return plan;
    }
    plan.palette.clear();
    plan.alphas.clear();
    plan.index.clear();
    plan.colourType = image.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    return plan;
}

// The row as the plan stores it, one byte per sample (png_set_packing packs
// low depths); null when the image row is already that.
const uint8_t* PlannedRow(const PngPlan& plan, const Image& image, int y, uint8_t* buffer)
{
    const uint8_t* p = image.Row(y);
    switch (plan.colourType) {
    case PNG_COLOR_TYPE_GRAY:
        if (plan.depth == 8)
            return nullptr;
        for (int x = 0; x < image.width; ++x)
            buffer[x] = (uint8_t)(p[x] / (255 / ((1 << plan.depth) - 1)));
        return buffer;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (int x = 0; x < image.width; ++x, p += 4) {
            buffer[2 * x] = p[0];
            buffer[2 * x + 1] = p[3];
        }
        return buffer;
    case PNG_COLOR_TYPE_PALETTE:
        for (int x = 0; x < image.width; ++x, p += image.channels)
            buffer[x] = plan.index.at(PixelKey(p, image.channels));
        return buffer;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// The pixel data of an 8-bit picture compressed in bands of rows on several
// threads and joined into one zlib stream, as parallel compressors do: each
// band is deflated on its own, primed with the last 32 KiB of the band before
// it, ended with a sync flush (the last with the stream's end), and the
// stream's Adler-32 is combined from the bands'. The bands are fixed by size
// alone, so the bytes written do not depend on the number of threads.

const size_t kBandBytes = 256 * 1024; // filtered bytes per band, at least one row
const size_t kDictionaryBytes = 32768;
const size_t kIdatBytes = 1 << 20; // the most one IDAT chunk holds

int SamplesPerPixel(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (uint8_t)(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row filtered into out (filter byte first): with every filter tried,
// the one whose bytes, taken as signed, sum to the least, as the reference
// encoder chooses; the palette's indices are stored unfiltered.
void FilterRow(const uint8_t* row, const uint8_t* above, size_t bytes, int bpp, bool adaptive,
               uint8_t* out, std::vector<uint8_t>& trial)
{
    if (!adaptive) {
        out[0] = 0;
        memcpy(out + 1, row, bytes);
        return;
    }
    trial.resize(bytes);
    unsigned long best = ~0ul;
    for (int type = 0; type < 5; ++type) {
        unsigned long sum = 0;
        for (size_t i = 0; i < bytes; ++i) {
            const int a = i >= (size_t)bpp ? row[i - bpp] : 0;
            const int b = above ? above[i] : 0;
            const int c = above && i >= (size_t)bpp ? above[i - bpp] : 0;
            int predicted = 0;
            switch (type) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = Paeth(a, b, c);
                break;
            }
            const uint8_t value = (uint8_t)(row[i] - predicted);
            trial[i] = value;
            sum += value < 128 ? value : 256 - value;
            if (sum >= best)
                break;
        }
        if (sum < best) {
            best = sum;
            out[0] = (uint8_t)type;
            memcpy(out + 1, trial.data(), bytes);
        }
    }
}

// The picture's rows as the plan stores them, one band at a time.
struct BandSource {
    const Image* image;
    const PngPlan* plan;
    size_t rowBytes; // stored bytes per row, without the filter byte
    int bpp;
    bool adaptive;
    int rowsPerBand;

    int Bands() const { return (image->height + rowsPerBand - 1) / rowsPerBand; }

    // Rows [first, last) filtered, one filter byte before each.
    std::vector<uint8_t> Filtered(int first, int last) const
    {
        std::vector<uint8_t> out((size_t)(last - first) * (rowBytes + 1));
        std::vector<uint8_t> here(rowBytes), above(rowBytes), trial;
        const uint8_t* previous = nullptr;
        if (first > 0) {
            const uint8_t* p = PlannedRow(*plan, *image, first - 1, above.data());
            if (!p)
                memcpy(above.data(), image->Row(first - 1), rowBytes);
            previous = above.data();
        }
        for (int y = first; y < last; ++y) {
            const uint8_t* row = PlannedRow(*plan, *image, y, here.data());
            if (!row)
                row = image->Row(y);
            FilterRow(row, previous, rowBytes, bpp, adaptive,
                      out.data() + (size_t)(y - first) * (rowBytes + 1), trial);
            memcpy(above.data(), row, rowBytes);
            previous = above.data();
        }
        return out;
    }
};

struct CompressedBand {
    std::vector<uint8_t> bytes;
    uLong adler = 1;
    size_t length = 0; // uncompressed bytes
    bool failed = false;
    bool noMemory = false; // the failure was memory running out
};

// Filters the band's rows and deflates them, primed with the tail of the
// band before; the zlib stream is ended on every way out.
void CompressBandInto(const BandSource& source, int band, CompressedBand& result)
{
    const int first = band * source.rowsPerBand;
    const int last = std::min(source.image->height, first + source.rowsPerBand);
    const std::vector<uint8_t> data = source.Filtered(first, last);
    DeflateStream stream;
    z_stream& z = stream.z;
    memset(&z, 0, sizeof z);
    const int init = deflateInit2(&z, kCompressionLevel, Z_DEFLATED, -15, 8,
                                  source.adaptive ? Z_FILTERED : Z_DEFAULT_STRATEGY);
    if (init != Z_OK) {
        result.failed = true;
        result.noMemory = init == Z_MEM_ERROR;
        return;
    }
    stream.open = true;
    if (band > 0) {
        // The tail of the band before, filtered again: the rows it needs.
        const int rows = (int)std::min<size_t>(
            (size_t)first, (kDictionaryBytes + source.rowBytes) / (source.rowBytes + 1) + 1);
        const std::vector<uint8_t> before = source.Filtered(first - rows, first);
        const size_t take = std::min(before.size(), kDictionaryBytes);
        deflateSetDictionary(&z, before.data() + before.size() - take, (uInt)take);
    }
    // Room for the sync flush's marker and block headers besides the bound.
    result.bytes.resize(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = (uInt)data.size();
    z.next_out = result.bytes.data();
    z.avail_out = (uInt)result.bytes.size();
    const bool lastBand = last == source.image->height;
    const int status = deflate(&z, lastBand ? Z_FINISH : Z_SYNC_FLUSH);
    result.failed =
        (lastBand ? status != Z_STREAM_END : status != Z_OK) || z.avail_in != 0 || z.avail_out == 0;
    result.bytes.resize(result.bytes.size() - z.avail_out);
    result.adler = adler32(1, data.data(), (uInt)data.size());
    result.length = data.size();
}

// Compresses one band into result. Nothing escapes, as it may run on a
// thread of its own: running out of memory marks the band failed.
void CompressBand(const BandSource& source, int band, CompressedBand& result) noexcept
{
    try {
        CompressBandInto(source, band, result);
    } catch (const std::bad_alloc&) {
        result.bytes = std::vector<uint8_t>();
        result.failed = true;
        result.noMemory = true;
    }
}

// The PNG's bytes go straight into the output's handle (OutputSink):
// libpng hands on whole chunks or their pieces, the banded writer chunks of
// up to kIdatBytes, so no buffer of its own is needed.


// libpng's writer: a refused write ends the step as libpng's own file
// writer does, by its error.
void OnPngWrite(png_structp png, png_bytep data, size_t size)
{
    if (!PutOutputBytes(*(OutputSink*)png_get_io_ptr(png), data, size))
        png_error(png, "Write Error");
}

// Nothing to flush: the sink keeps no bytes. (Without a function of its own
// libpng would fflush the sink as a C stream.)
void OnPngFlush(png_structp) {}

void PutBigEndian32(uint8_t* to, uint32_t value)
{
    to[0] = (uint8_t)(value >> 24);
    to[1] = (uint8_t)(value >> 16);
    to[2] = (uint8_t)(value >> 8);
    to[3] = (uint8_t)value;
}

// Writes one chunk (length, type, data, CRC), as png_write_chunk does.
bool PutChunk(OutputSink& sink, const char type[4], const uint8_t* data, size_t size)
{
    uint8_t head[8], tail[4];
    PutBigEndian32(head, (uint32_t)size);
    memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size)
        crc = crc32(crc, data, (uInt)size);
    PutBigEndian32(tail, (uint32_t)crc);
    return PutOutputBytes(sink, head, sizeof head) && PutOutputBytes(sink, data, size) &&
           PutOutputBytes(sink, tail, sizeof tail);
}

[[noreturn]] void FailSinkWrite(const std::wstring& shownPath, const OutputSink& sink)
{
    FailWrite(shownPath, FileErrorText(sink.error));
}

// Writes what the bytes hold as IDAT chunks of at most kIdatBytes; throws
// a HostError naming the file when a write is refused.
class IdatWriter
{
  public:
    IdatWriter(OutputSink& sink, const std::wstring& shownPath) : m_sink(sink), m_path(shownPath) {}
    void Add(const uint8_t* bytes, size_t size)
    {
        while (size) {
            const size_t take = std::min(size, kIdatBytes - m_pending.size());
            m_pending.insert(m_pending.end(), bytes, bytes + take);
            bytes += take;
            size -= take;
            if (m_pending.size() == kIdatBytes)
                Flush();
        }
    }
    void Flush()
    {
        if (m_pending.empty())
            return;
        if (!PutChunk(m_sink, "IDAT", m_pending.data(), m_pending.size()))
            FailSinkWrite(m_path, m_sink);
        m_pending.clear();
    }

  private:
    OutputSink& m_sink;
    const std::wstring& m_path;
    std::vector<uint8_t> m_pending;
};

[[noreturn]] void FailBand(const std::wstring& shownPath, const CompressedBand& band)
{
    if (band.noMemory)
        FailWrite(shownPath, kNoMemoryToWrite, true);
    FailWrite(shownPath, "zlib could not compress the pixels");
}

// Writes the picture's IDAT chunks and IEND, after libpng wrote the chunks
// before them. No libpng call: the compression is zlib's, the chunks are
// written here, so errors are C++ exceptions and every thread and buffer
// goes the usual way. Throws a HostError naming the file on failure.
void WriteBandedPixels(OutputSink& sink, const Image& image, const PngPlan& plan,
                       const std::wstring& shownPath)
{
    BandSource source;
    source.image = &image;
    source.plan = &plan;
    source.bpp = SamplesPerPixel(plan.colourType);
    source.rowBytes = (size_t)image.width * (size_t)source.bpp;
    source.adaptive = plan.colourType != PNG_COLOR_TYPE_PALETTE;
    source.rowsPerBand = (int)std::max<size_t>(1, kBandBytes / (source.rowBytes + 1));
    const int bands = source.Bands();
    const int threads = CodecThreads();
    static const uint8_t kZlibHeader[2] = {0x78, 0x9C}; // deflate, 32 KiB window
    IdatWriter idat(sink, shownPath);
    idat.Add(kZlibHeader, sizeof kZlibHeader);
    uLong adler = 1;
    for (int start = 0; start < bands; start += threads) {
        ThrowIfStopped();
        std::vector<CompressedBand> done(std::min(threads, bands - start));
        RunParts((int)done.size(), [&](int i) { CompressBand(source, start + i, done[i]); });
        for (const CompressedBand& band : done) {
            if (band.failed)
                FailBand(shownPath, band);
            idat.Add(band.bytes.data(), band.bytes.size());
            adler = adler32_combine(adler, band.adler, (z_off_t)band.length);
        }
        ReportRows(std::min<int64_t>((int64_t)(start + (int)done.size()) * source.rowsPerBand,
                                     image.height),
                   image.height);
    }
    uint8_t check[4];
    PutBigEndian32(check, (uint32_t)adler);
    idat.Add(check, sizeof check);
    idat.Flush();
    if (!PutChunk(sink, "IEND", nullptr, 0))
        FailSinkWrite(shownPath, sink);
}

// True when every stored row is one byte per sample of the plan's type, as
// the banded writer takes them (not low depths, which libpng packs).
bool BandsFit(const Image& image, const PngPlan& plan)
{
    if (plan.depth != 8)
        return false;
    const int bpp = SamplesPerPixel(plan.colourType);
    switch (plan.colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_PALETTE:
        return true; // PlannedRow makes these
    default:
        return bpp == image.channels;
    }
}

// A keyword libpng writes: 1 to 79 printable Latin-1 bytes, no space at
// either end and no two together.
bool ValidKeyword(const std::string& key)
{
    if (key.empty() || key.size() > 79 || key.front() == ' ' || key.back() == ' ' ||
        key.find("  ") != std::string::npos)
        return false;
    for (unsigned char c : key)
        if (c < 32 || (c > 126 && c < 161))
            return false;
    return true;
}

bool IsAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c > 126)
            return false;
    return true;
}

// The texts to write: the input's own, JPEG comments as "Comment", XMP,
// the IPTC record as the compressed hex text other programs read it from.
std::vector<TextEntry> TextsOf(const ImageMetadata& metadata)
{
    std::vector<TextEntry> texts;
    for (const TextEntry& t : metadata.texts)
        if (ValidKeyword(t.keyword))
            texts.push_back(t);
    for (const std::string& comment : metadata.comments) {
        TextEntry t;
        t.keyword = "Comment";
        t.text = comment;
        t.international = !IsAscii(comment);
        texts.push_back(t);
    }
    if (!metadata.xmp.empty()) {
        TextEntry t;
        t.keyword = kXmpKeyword;
        t.text = metadata.xmp;
        t.international = true;
        texts.push_back(t);
    }
    if (!metadata.iptc.empty()) {
        TextEntry t;
        t.keyword = kIptcTextKeyword;
        t.text = IptcHexText(metadata.iptc);
        t.compressed = true;
        texts.push_back(t);
    }
    return texts;
}

// libpng's form of the texts, pointing into them; made before the step
// that hands them to libpng.
std::vector<png_text> TextChunks(const std::vector<TextEntry>& texts)
{
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const TextEntry& t = texts[i];
        png_text& c = chunks[i];
        memset(&c, 0, sizeof c);
        c.compression =
            t.international
                ? (t.compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE)
                : (t.compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE);
        c.key = (png_charp)t.keyword.c_str();
        c.text = (png_charp)t.text.c_str();
        c.text_length = t.international ? 0 : t.text.size();
        c.itxt_length = t.international ? t.text.size() : 0;
        c.lang = (png_charp)t.language.c_str();
        c.lang_key = (png_charp)t.translatedKeyword.c_str();
    }
    return chunks;
}

void SetResolution(png_structp png, png_infop info, const Resolution& r)
{
    if (!r.Known())
        return;
    const double scale = r.unit == ResolutionUnit::Inch         ? 1 / kMetresPerInch
                         : r.unit == ResolutionUnit::Centimetre ? 100
                                                                : 1;
    png_set_pHYs(png, info, (png_uint_32)(r.x * scale + 0.5), (png_uint_32)(r.y * scale + 0.5),
                 r.unit == ResolutionUnit::None ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
}

// The chunks besides the pixels; the profile only where the colour type can
// take it (libpng refuses a colour profile for grey pixels and the reverse).
// Runs in a step: it makes no C++ object.
void SetMetadata(png_structp png, png_infop info, const ImageMetadata& m, const PngPlan& plan,
                 const std::vector<png_text>& texts, const std::vector<uint8_t>& exif)
{
    const bool greyType = !(plan.colourType & PNG_COLOR_MASK_COLOR);
    const bool profileFits = ProfileSpaceIs(m.icc, "GRAY") == greyType;
    if (!m.icc.empty() && profileFits)
        png_set_iCCP(png, info, m.iccName.empty() ? kDefaultIccName : m.iccName.c_str(),
                     PNG_COMPRESSION_TYPE_BASE, m.icc.data(), (png_uint_32)m.icc.size());
    else if (m.srgbIntent)
        png_set_sRGB(png, info, *m.srgbIntent);
    if (m.gamma)
        png_set_gAMA_fixed(png, info, (png_fixed_point)*m.gamma);
    if (m.chromaticities) {
        const auto& c = *m.chromaticities;
        png_set_cHRM_fixed(png, info, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    }
    if (!exif.empty())
        png_set_eXIf_1(png, info, (png_uint_32)exif.size(), (png_bytep)exif.data());
    SetResolution(png, info, m.resolution);
    if (!texts.empty())
        png_set_text(png, info, texts.data(), (int)texts.size());
}

// Sets up the header and writes every chunk before the pixels; false when
// libpng reported an error.
bool WriteHeader(png_structp png, png_infop info, OutputSink& sink, const Image& image,
                 const PngPlan& plan, const ImageMetadata& metadata,
                 const std::vector<png_text>& texts, const std::vector<uint8_t>& exif)
{
    return PngStep(png, [&] {
        png_set_write_fn(png, &sink, OnPngWrite, OnPngFlush);
        png_set_benign_errors(png, 1);
        png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
        png_set_compression_level(png, kCompressionLevel);
        png_set_IHDR(png, info, (png_uint_32)image.width, (png_uint_32)image.height, plan.depth,
                     plan.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        if (plan.colourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_PLTE(png, info, plan.palette.data(), (int)plan.palette.size());
            if (image.channels == 4)
                png_set_tRNS(png, info, plan.alphas.data(), (int)plan.alphas.size(), nullptr);
        }
        SetMetadata(png, info, metadata, plan, texts, exif);
        png_write_info(png, info);
    });
}

// Writes the pixels row by row through libpng (which packs depths below 8),
// then IEND; false when libpng reported an error. buffer holds two bytes a
// pixel.
bool WriteLibpngRows(png_structp png, const Image& image, const PngPlan& plan, uint8_t* buffer)
{
    return PngStep(png, [&] {
        if (plan.depth < 8)
            png_set_packing(png);
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* row = PlannedRow(plan, image, y, buffer);
            png_write_row(png, row ? row : image.Row(y));
            ReportRows(y + 1, image.height);
        }
        // Everything was written before the pixels; given the info again,
        // libpng would write the eXIf a second time.
        png_write_end(png, nullptr);
    });
}

// The one line of a failed step: the refused write's reason in words, or
// what libpng said.
[[noreturn]] void FailStep(const std::wstring& shownPath, const PngReport& report,
                           const OutputSink& sink)
{
    if (sink.error)
        FailSinkWrite(shownPath, sink);
    const std::string message = report.message;
    const bool noMemory = SaysOutOfMemory(message);
    FailWrite(shownPath, noMemory ? kNoMemoryToWrite : "libpng refused it (" + message + ")",
              noMemory);
}

} // namespace

void WritePngFile(HANDLE target, const std::wstring& shownPath, const Image& image)
{
    static const ImageMetadata kNone;
    const ImageMetadata& metadata = image.metadata ? *image.metadata : kNone;
    const PngPlan plan = PlanFor(image, ProfileSpaceIs(metadata.icc, "RGB "));
    const std::vector<TextEntry> texts = TextsOf(metadata);
    const std::vector<png_text> textChunks = TextChunks(texts);
    const std::vector<uint8_t> exif = ExifForOutput(metadata.exif, shownPath);
    OutputSink sink = {target, 0};
    PngReport report;
    PngWriter w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &report, OnPngError, OnPngWarning);
    if (!w.png || !(w.info = png_create_info_struct(w.png)))
        FailWrite(shownPath, kNoMemoryToWrite, true);
    if (!WriteHeader(w.png, w.info, sink, image, plan, metadata, textChunks, exif))
        FailStep(shownPath, report, sink);
    if (BandsFit(image, plan)) {
        // Everything else was written before the pixels: after them comes
        // only IEND.
        WriteBandedPixels(sink, image, plan, shownPath);
        return;
    }
    std::vector<uint8_t> buffer((size_t)image.width * 2);
    if (!WriteLibpngRows(w.png, image, plan, buffer.data()))
        FailStep(shownPath, report, sink);
}
