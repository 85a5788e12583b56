// libjpeg's error_exit longjmps back into JpegStep, in frames that hold no
// C++ objects; warnings that mean damaged data (the file ends early, a bad
// code) count as errors, so a damaged file never reads as grey blocks.
#include "image/codecs/jpeg_codec.h"

#include <windows.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs stdio's FILE, and jerror.h what jpeglib.h defines.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "base/file_error.h"
#include "base/row_progress.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "image/codecs/codec_support.h"
#include "image/codecs/metadata/iptc_record.h"
#include "image/codecs/metadata/metadata.h"

static const int kDefaultQuality = 92;
static const char kExifHeader[] = "Exif\0\0"; // 6 bytes
static const size_t kExifHeaderSize = 6;
static const char kXmpHeader[] = "http://ns.adobe.com/xap/1.0/"; // and its zero
static const size_t kXmpHeaderSize = sizeof kXmpHeader;
// A marker holds at most this many bytes after its length field.
static const size_t kMaxMarkerData = 65533;

// libjpeg's standard quantisation tables, in natural order, which its
// quality setting scales.
static const uint16_t kLuminanceTable[DCTSIZE2] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
static const uint16_t kChrominanceTable[DCTSIZE2] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

namespace
{

struct JpegErrors {
    jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
    jmp_buf jump;
    int code = 0;
    char message[JMSG_LENGTH_MAX] = "";
};

void OnJpegError(j_common_ptr info)
{
    JpegErrors* errors = (JpegErrors*)info->err;
    errors->code = errors->manager.msg_code;
    (*errors->manager.format_message)(info, errors->message);
    longjmp(errors->jump, 1);
}

// Warnings that mean the pixels would be wrong.
bool MeansDamage(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
        return true;
    default:
        return false;
    }
}

void OnJpegMessage(j_common_ptr info, int level)
{
    if (level < 0 && MeansDamage(info->err->msg_code))
        OnJpegError(info);
}

void InstallErrors(JpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
}

// Runs one step of libjpeg work; false when libjpeg reported an error in it.
// The step must hold no object with a destructor: longjmp skips it.
template <class Step> bool JpegStep(JpegErrors& errors, Step&& step)
{
    if (setjmp(errors.jump))
        return false;
    step();
    return true;
}

std::string ReadReason(const JpegErrors& errors)
{
    switch (errors.code) {
    case JERR_INPUT_EOF:
    case JWRN_JPEG_EOF:
        return "the file ends early";
    case JERR_NO_SOI:
        return "not a JPEG: bad header";
    case JERR_OUT_OF_MEMORY:
        return "not enough memory to decode it";
    case JERR_BAD_PRECISION:
        return "its samples are not 8-bit, which fxhost does not read";
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
        return "its compressed data is damaged (" + std::string(errors.message) + ")";
    default:
        return "the file is damaged (" + std::string(errors.message) + ")";
    }
}

struct Decompressor {
    jpeg_decompress_struct info;
    bool created = false;
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

bool StartsWith(const jpeg_saved_marker_ptr marker, const char* header, size_t size)
{
    return marker->data_length >= size && memcmp(marker->data, header, size) == 0;
}

void TakeMarkers(jpeg_decompress_struct& info, ImageMetadata& metadata)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && metadata.exif.empty() &&
            StartsWith(m, kExifHeader, kExifHeaderSize))
            metadata.exif.assign(m->data + kExifHeaderSize, m->data + m->data_length);
        else if (m->marker == JPEG_APP0 + 1 && metadata.xmp.empty() &&
                 StartsWith(m, kXmpHeader, kXmpHeaderSize))
            metadata.xmp.assign((const char*)m->data + kXmpHeaderSize,
                                m->data_length - kXmpHeaderSize);
        else if (m->marker == JPEG_COM)
            metadata.comments.emplace_back((const char*)m->data, m->data_length);
    }
    if (info.saw_JFIF_marker && info.density_unit != 0)
        metadata.resolution = PreferInches(
            Resolution{(double)info.X_density, (double)info.Y_density,
                       info.density_unit == 1 ? ResolutionUnit::Inch : ResolutionUnit::Centimetre});
    else
        metadata.resolution = ExifResolution(metadata.exif);
}

// The IPTC record of the image resource blocks (APP13 markers with their
// signature), which a long list of resources continues from one to the next;
// damage is said naming path.
std::vector<uint8_t> IptcOf(jpeg_decompress_struct& info, const std::wstring& path)
{
    std::vector<uint8_t> resources;
    bool seen = false;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 13 &&
            StartsWith(m, kResourceBlockSignature, kResourceBlockSignatureSize)) {
            resources.insert(resources.end(), m->data + kResourceBlockSignatureSize,
                             m->data + m->data_length);
            seen = true;
        }
    return seen ? IptcFromResources(resources.data(), resources.size(), path)
                : std::vector<uint8_t>();
}

void TakeQuality(jpeg_decompress_struct& info, ImageMetadata& metadata)
{
    const int luma = info.comp_info[0].quant_tbl_no;
    const int chroma = info.num_components > 1 ? info.comp_info[1].quant_tbl_no : -1;
    JQUANT_TBL* lumaTable =
        luma >= 0 && luma < NUM_QUANT_TBLS ? info.quant_tbl_ptrs[luma] : nullptr;
    JQUANT_TBL* chromaTable =
        chroma >= 0 && chroma < NUM_QUANT_TBLS ? info.quant_tbl_ptrs[chroma] : nullptr;
    if (!lumaTable)
        return;
    metadata.jpegQuality =
        EstimateJpegQuality(lumaTable->quantval, chromaTable ? chromaTable->quantval : nullptr);
    metadata.jpegSampling[0] = info.comp_info[0].h_samp_factor;
    metadata.jpegSampling[1] = info.comp_info[0].v_samp_factor;
}

// CMYK as Adobe writes it (inverted when an Adobe marker says so) to RGB.
void CmykToRgb(const uint8_t* from, uint8_t* to, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
        const int k = inverted ? from[3] : 255 - from[3];
        for (int c = 0; c < 3; ++c) {
            const int v = inverted ? from[c] : 255 - from[c];
            to[c] = (uint8_t)((v * k + 127) / 255);
        }
    }
}

// Scanlines decoded in one step: between steps, outside libjpeg, a stop
// request is taken, so that Ctrl-C stops a long read within a few rows.
const int kRowsPerStep = 16;

// Decodes the rows into their places (grey and RGB straight into the image
// when the orientation allows); false when libjpeg reports an error; throws
// the "cancelled" HostError between steps once a stop is requested.
bool DecodeRows(jpeg_decompress_struct& info, JpegErrors& errors, bool cmyk, RowPlacer& placer)
{
    const bool grey = info.num_components == 1;
    std::vector<uint8_t> row((size_t)info.image_width * (cmyk ? 4 : grey ? 1 : 3));
    std::vector<uint8_t> converted(cmyk ? (size_t)info.image_width * 3 : 0);
    const bool inverted = info.saw_Adobe_marker != 0;
    if (!JpegStep(errors, [&] {
            info.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_start_decompress(&info);
        }))
        return false;
    while (info.output_scanline < info.output_height) {
        ThrowIfStopped();
        const bool ok = JpegStep(errors, [&] {
            for (int n = 0; n < kRowsPerStep && info.output_scanline < info.output_height; ++n) {
                const int y = (int)info.output_scanline;
                uint8_t* direct = cmyk ? nullptr : placer.Direct(y);
                JSAMPROW target = direct ? direct : row.data();
                jpeg_read_scanlines(&info, &target, 1);
                if (cmyk) {
                    CmykToRgb(row.data(), converted.data(), (int)info.image_width, inverted);
                    placer.Place(y, converted.data());
                } else if (!direct) {
                    placer.Place(y, row.data());
                }
                ReportRows(y + 1, info.output_height);
            }
        });
        if (!ok)
            return false;
    }
    return JpegStep(errors, [&] { jpeg_finish_decompress(&info); });
}

} // namespace

int EstimateJpegQuality(const uint16_t* luminance, const uint16_t* chrominance)
{
    int best = kDefaultQuality;
    long bestError = -1;
    for (int quality = 1; quality <= 100; ++quality) {
        const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
        long error = 0;
        for (int i = 0; i < DCTSIZE2; ++i) {
            const long luma = std::min(255L, std::max(1L, (kLuminanceTable[i] * scale + 50) / 100));
            error += std::labs(luma - luminance[i]);
            if (chrominance) {
                const long chroma =
                    std::min(255L, std::max(1L, (kChrominanceTable[i] * scale + 50) / 100));
                error += std::labs(chroma - chrominance[i]);
            }
        }
        if (bestError < 0 || error <= bestError) {
            best = quality;
            bestError = error;
        }
    }
    return best;
}

Image ReadJpegFile(FileHandle& input, const ReadOptions& options)
{
    const std::wstring& path = input.ShownAs();
    CheckFrame(path, 1, options.frame, options.frameAsked);
    StdioFile file = StdioFile::ReadOver(input);
    JpegErrors errors;
    Decompressor d;
    jpeg_decompress_struct& info = d.info;
    InstallErrors(errors);
    info.err = &errors.manager;
    if (!JpegStep(errors, [&] {
            jpeg_create_decompress(&info);
            d.created = true;
            jpeg_stdio_src(&info, file.Get());
            jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
            jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
            jpeg_save_markers(&info, JPEG_APP0 + 13, 0xFFFF);
            jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
            jpeg_read_header(&info, TRUE);
        }))
        FailRead(path, ReadReason(errors));

    auto metadata = std::make_shared<ImageMetadata>();
    TakeMarkers(info, *metadata);
    metadata->iptc = IptcOf(info, path);
    TakeQuality(info, *metadata);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool grey = info.num_components == 1;
    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;
    // A CMYK profile does not describe the RGB pixels fxhost makes of it.
    if (!cmyk && JpegStep(errors, [&] { jpeg_read_icc_profile(&info, &profile, &profileLength); }))
        if (profile)
            metadata->icc.assign(profile, profile + profileLength);
    free(profile);

    const int orientation = ExifOrientation(metadata->exif);
    Image image =
        AllocateShown(path, info.image_width, info.image_height, grey ? 1 : 3, orientation);
    RowPlacer placer(image, orientation);
    if (!DecodeRows(info, errors, cmyk, placer))
        FailRead(path, ReadReason(errors));
    MakeExifUpright(metadata->exif, TurnsQuarter(orientation), path);
    metadata->xmp = MakeXmpUpright(metadata->xmp);
    image.metadata = metadata;
    return image;
}

// ---------------------------------------------------------------------------
// Writing.

namespace
{

struct Compressor {
    jpeg_compress_struct info;
    bool created = false;
    ~Compressor()
    {
        if (created)
            jpeg_destroy_compress(&info);
    }
};

// The JFIF density: whole pixels per inch or per centimetre.
void SetDensity(jpeg_compress_struct& info, const Resolution& resolution)
{
    if (!resolution.Known())
        return;
    const Resolution r = PreferInches(resolution);
    info.density_unit = r.unit == ResolutionUnit::Inch         ? 1
                        : r.unit == ResolutionUnit::Centimetre ? 2
                                                               : 0;
    info.X_density = (UINT16)std::min(65535.0, r.x + 0.5);
    info.Y_density = (UINT16)std::min(65535.0, r.y + 0.5);
}

// A marker's block (EXIF, XMP, the image resources) with its header, or
// empty when it has none or it does not fit one marker (said on stderr).
std::vector<uint8_t> MarkerBlock(const char* header, size_t headerSize, const uint8_t* data,
                                 size_t size, const char* what, const std::wstring& shownPath)
{
    std::vector<uint8_t> block;
    if (size == 0)
        return block;
    if (headerSize + size > kMaxMarkerData) {
        Warn("the " + std::string(what) + " (" + std::to_string(size) +
             " bytes) is too large for a JPEG marker; " + Quoted(shownPath) +
             " is written without it");
        return block;
    }
    block.assign(header, header + headerSize);
    block.insert(block.end(), data, data + size);
    return block;
}

// The COM markers: the input JPEG's, or a PNG's "Comment" texts.
std::vector<std::string> CommentsOf(const ImageMetadata& m)
{
    std::vector<std::string> comments = m.comments;
    for (const TextEntry& t : m.texts)
        if (_stricmp(t.keyword.c_str(), "Comment") == 0)
            comments.push_back(t.text);
    return comments;
}

// libjpeg's destination: a buffer of kJpegBufferBytes emptied into the
// output's sink each time it fills and once at the end. A refused write
// ends the step by libjpeg's own write error; the sink keeps the reason.
const size_t kJpegBufferBytes = 256 * 1024;

struct JpegDestination {
    jpeg_destination_mgr manager; // first: libjpeg hands back a pointer to it
    OutputSink sink;
    JOCTET* buffer;
};

void StartDestination(j_compress_ptr info)
{
    JpegDestination* d = (JpegDestination*)info->dest;
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kJpegBufferBytes;
}

boolean EmptyDestination(j_compress_ptr info)
{
    JpegDestination* d = (JpegDestination*)info->dest;
    if (!PutOutputBytes(d->sink, d->buffer, kJpegBufferBytes))
        ERREXIT(info, JERR_FILE_WRITE);
    StartDestination(info);
    return TRUE;
}

void FinishDestination(j_compress_ptr info)
{
    JpegDestination* d = (JpegDestination*)info->dest;
    if (!PutOutputBytes(d->sink, d->buffer, kJpegBufferBytes - d->manager.free_in_buffer))
        ERREXIT(info, JERR_FILE_WRITE);
}

void SetDestination(jpeg_compress_struct& info, JpegDestination& destination)
{
    destination.manager.init_destination = StartDestination;
    destination.manager.empty_output_buffer = EmptyDestination;
    destination.manager.term_destination = FinishDestination;
    info.dest = &destination.manager;
}

std::string WriteReason(const JpegErrors& errors, const OutputSink& sink)
{
    if (sink.error)
        return FileErrorText(sink.error);
    return "libjpeg refused it (" + std::string(errors.message) + ")";
}

} // namespace

void WriteJpegFile(HANDLE target, const std::wstring& shownPath, const Image& image,
                   const WriteOptions& options, Image* discardable)
{
    static const ImageMetadata kNone;
    const ImageMetadata& m = image.metadata ? *image.metadata : kNone;
    const int quality = options.jpegQuality  ? *options.jpegQuality
                        : m.jpegQuality != 0 ? m.jpegQuality
                                             : kDefaultQuality;
    const bool keepSampling =
        m.jpegQuality != 0 && m.jpegSampling[0] >= 1 && m.jpegSampling[1] >= 1;
    const std::vector<uint8_t> rebuilt = ExifForOutput(m.exif, shownPath);
    const std::vector<uint8_t> exif = MarkerBlock(kExifHeader, kExifHeaderSize, rebuilt.data(),
                                                  rebuilt.size(), "EXIF block", shownPath);
    const std::vector<uint8_t> xmp =
        MarkerBlock(kXmpHeader, kXmpHeaderSize, (const uint8_t*)m.xmp.data(), m.xmp.size(),
                    "XMP packet", shownPath);
    // The record alone: the input's other image resources are not kept.
    const std::vector<uint8_t> resource = m.iptc.empty() ? m.iptc : IptcResource(m.iptc);
    const std::vector<uint8_t> iptc =
        MarkerBlock(kResourceBlockSignature, kResourceBlockSignatureSize, resource.data(),
                    resource.size(), "IPTC record", shownPath);
    const std::vector<std::string> comments = CommentsOf(m);
    const bool grey = image.channels == 1;
    std::vector<uint8_t> row(image.channels == 4 ? (size_t)image.width * 3 : 0);
    int discarded = 0; // rows of the discardable image given back so far
    const int kDiscardRows = 64;

    std::vector<JOCTET> buffer(kJpegBufferBytes);
    JpegDestination destination = {{}, {target, 0}, buffer.data()};
    JpegErrors errors;
    Compressor c;
    jpeg_compress_struct& info = c.info;
    InstallErrors(errors);
    info.err = &errors.manager;
    if (!JpegStep(errors, [&] {
            jpeg_create_compress(&info);
            c.created = true;
            SetDestination(info, destination);
            info.image_width = (JDIMENSION)image.width;
            info.image_height = (JDIMENSION)image.height;
            info.input_components = grey ? 1 : 3;
            info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_set_defaults(&info);
            jpeg_set_quality(&info, quality, TRUE);
            info.optimize_coding = TRUE;
            if (!grey) {
                info.comp_info[0].h_samp_factor = keepSampling ? m.jpegSampling[0] : 1;
                info.comp_info[0].v_samp_factor = keepSampling ? m.jpegSampling[1] : 1;
            }
            SetDensity(info, m.resolution);
            jpeg_start_compress(&info, TRUE);
            if (!exif.empty())
                jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), (unsigned)exif.size());
            if (!xmp.empty())
                jpeg_write_marker(&info, JPEG_APP0 + 1, xmp.data(), (unsigned)xmp.size());
            if (!m.icc.empty())
                jpeg_write_icc_profile(&info, m.icc.data(), (unsigned)m.icc.size());
            if (!iptc.empty())
                jpeg_write_marker(&info, JPEG_APP0 + 13, iptc.data(), (unsigned)iptc.size());
            for (size_t i = 0; i < comments.size(); ++i)
                jpeg_write_marker(&info, JPEG_COM, (const JOCTET*)comments[i].data(),
                                  (unsigned)std::min(comments[i].size(), kMaxMarkerData));
            while (info.next_scanline < info.image_height) {
                const uint8_t* from = image.Row((int)info.next_scanline);
                if (image.channels == 4)
                    for (int x = 0; x < image.width; ++x)
                        memcpy(&row[3 * (size_t)x], from + 4 * (size_t)x, 3);
                JSAMPROW target = image.channels == 4 ? row.data() : (JSAMPROW)from;
                jpeg_write_scanlines(&info, &target, 1);
                ReportRows(info.next_scanline, info.image_height);
                // The encoder has copied the row: its memory may go.
                const int taken = (int)info.next_scanline;
                if (discardable && (taken - discarded >= kDiscardRows || taken == image.height)) {
                    DiscardRows(*discardable, discarded, taken);
                    discarded = taken;
                }
            }
            jpeg_finish_compress(&info);
        })) {
        const bool noMemory = errors.code == JERR_OUT_OF_MEMORY;
        FailWrite(shownPath, noMemory ? kNoMemoryToWrite : WriteReason(errors, destination.sink),
                  noMemory);
    }
}
