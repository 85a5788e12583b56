// The table of formats and what is derived from it.
#include "image/formats.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "base/file_path.h"
#include "base/host_error.h"
#include "base/text_util.h"
#include "image/image.h"

// Keeps one constant row per format in kFormats and derives answers from it by walking the rows:
// the format of a path or extension, whether it can hold a picture, the help's table and the save
// dialog's filter. Row order matters: InfoOf falls back to the first row, and OutputFilterText and
// OutputFilterIndex both start a new entry where the family changes from one written row to the
// next. Rows of one family must therefore stay together, and the two functions must count alike.
static const unsigned kPngMetadata = kMetadataIcc | kMetadataExif | kMetadataXmp | kMetadataIptc |
                                     kMetadataResolution | kMetadataTexts | kMetadataColour |
                                     kMetadataComment;
static const unsigned kJpegMetadata = kMetadataIcc | kMetadataExif | kMetadataXmp | kMetadataIptc |
                                      kMetadataResolution | kMetadataComment;
static const unsigned kTiffMetadata =
    kMetadataIcc | kMetadataExif | kMetadataXmp | kMetadataIptc | kMetadataResolution;

// After the extensions come written, channels, dropsAlpha, reads16Bit and metadata. Unused
// extension slots are null, which ends the loops over them.
static const FormatInfo kFormats[] = {
    {ImageFormat::Png, "PNG", "PNG", "", {L"png"}, true, kAnyChannels, false, true, kPngMetadata},
    {ImageFormat::Jpeg,
     "JPEG",
     "JPEG",
     "",
     {L"jpg", L"jpeg"},
     true,
     ChannelsBit(1) | ChannelsBit(3),
     true,
     false,
     kJpegMetadata},
    {ImageFormat::Tiff,
     "TIFF",
     "TIFF",
     "pages by --frame",
     {L"tif", L"tiff"},
     true,
     kAnyChannels,
     false,
     true,
     kTiffMetadata},
    {ImageFormat::Pgm,
     "PGM",
     "Netpbm",
     "P5, maxval 255",
     {L"pgm"},
     true,
     ChannelsBit(1),
     false,
     false,
     0},
    {ImageFormat::Ppm,
     "PPM",
     "Netpbm",
     "P6, maxval 255",
     {L"ppm"},
     true,
     ChannelsBit(3),
     false,
     false,
     0},
    {ImageFormat::Pam,
     "PAM",
     "Netpbm",
     "P7, TUPLTYPE GRAYSCALE, RGB or RGB_ALPHA, maxval 255",
     {L"pam"},
     true,
     kAnyChannels,
     false,
     false,
     0},
    {ImageFormat::Bmp, "BMP", "", "through WIC", {L"bmp"}, false, kAnyChannels, false, false, 0},
    {ImageFormat::Gif,
     "GIF",
     "",
     "through WIC; frames by --frame, composed on the screen",
     {L"gif"},
     false,
     kAnyChannels,
     false,
     false,
     0},
};

const FormatInfo* FormatsBegin()
{
    return kFormats;
}

const FormatInfo* FormatsEnd()
{
    return kFormats + sizeof kFormats / sizeof kFormats[0];
}

const FormatInfo& InfoOf(ImageFormat format)
{
    for (const FormatInfo* info = FormatsBegin(); info != FormatsEnd(); ++info)
        if (info->format == format)
            return *info;
    // A format without a row gets the PNG row, so the reference is valid for any value.
    return kFormats[0];
}

const FormatInfo* WrittenFormatOfExtension(const std::wstring& extension)
{
    // The inner loop stops at the first null or at the end of the array, so a row may also fill
    // all three slots. BMP and GIF match no extension here, as they are not written.
    for (const FormatInfo* info = FormatsBegin(); info != FormatsEnd(); ++info)
        for (const wchar_t* const* own = info->extensions; own < std::end(info->extensions) && *own;
             ++own)
            if (info->written && extension == *own)
                return info;
    return nullptr;
}

const FormatInfo* WrittenFormatOfPath(const std::wstring& path)
{
    return WrittenFormatOfExtension(LowerExtension(path));
}

// Each extension of each written format, in table order, with its dot and
// separator in front.
template <typename Add> static void ForEachWrittenExtension(Add add)
{
    // The last argument of add is true only for a row's first extension: true for jpg, false for
    // jpeg.
    for (const FormatInfo* info = FormatsBegin(); info != FormatsEnd(); ++info)
        if (info->written)
            for (const wchar_t* const* own = info->extensions;
                 own < std::end(info->extensions) && *own; ++own)
                add(*info, *own, own == info->extensions);
}

// Each extension of each written format, in table order.
static std::vector<std::string> WrittenExtensions(bool primaryOnly)
{
    std::vector<std::string> names;
    ForEachWrittenExtension([&](const FormatInfo&, const wchar_t* extension, bool primary) {
        if (primary || !primaryOnly)
            names.push_back(Utf8(extension));
    });
    return names;
}

// "a, b or c" of the words, each after the prefix.
static std::string JoinedWithOr(const std::vector<std::string>& words, const char* prefix)
{
    std::string text;
    // The first word is tested before the last, so a single word gets no separator; three give
    // "png, jpg or pam".
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0                  ? ""
                 : i + 1 == words.size() ? " or "
                                         : ", ") +
                std::string(prefix) + words[i];
    return text;
}

std::string WrittenExtensionsText()
{
    std::string text;
    for (const std::string& extension : WrittenExtensions(false))
        text += (text.empty() ? "." : " .") + extension;
    return text;
}

std::string PrimaryExtensionsText()
{
    return JoinedWithOr(WrittenExtensions(true), "");
}

ImageFormat OutputFormatOf(const std::wstring& path)
{
    const FormatInfo* info = WrittenFormatOfPath(path);
    // An extension that is only read, such as bmp, ends here just like an unknown one.
    if (!info)
        FailInput("cannot tell the output format of " + Quoted(path) + ": use " +
                  JoinedWithOr(WrittenExtensions(false), "."));
    return info->format;
}

bool FormatHolds(const FormatInfo& info, int channels)
{
    // JPEG has no bit for 4 channels, yet RGBA passes through dropsAlpha, which accepts any
    // channel count without looking at the bits.
    return info.dropsAlpha || (info.channels & ChannelsBit(channels)) != 0;
}

// The first format of the table that holds every kind of picture.
static const FormatInfo* FormatHoldingAll(const char* family)
{
    // For "Netpbm" the PGM and PPM rows are passed over, as each holds one kind, and PAM is
    // returned; for "JPEG" no row qualifies and the result is null.
    for (const FormatInfo* info = FormatsBegin(); info != FormatsEnd(); ++info)
        if (info->written && info->channels == kAnyChannels && !strcmp(info->family, family))
            return info;
    return nullptr;
}

// "grey", "RGB" and "RGBA" of the kinds the format stores.
static std::string KindsText(const FormatInfo& info, const char* separator)
{
    static const int kKinds[] = {1, 3, 4};
    static const char* const kNames[] = {"grey", "RGB", "RGBA"};
    std::string text;
    for (int i = 0; i < 3; ++i)
        if (info.channels & ChannelsBit(kKinds[i]))
            text += (text.empty() ? "" : separator) + std::string(kNames[i]);
    return text;
}

void CheckFormatHolds(ImageFormat format, int channels, const std::wstring& path)
{
    const FormatInfo& info = InfoOf(format);
    if (FormatHolds(info, channels))
        return;
    // A grey picture for a .ppm path ends with "(PPM is RGB only; PAM takes every kind)"; without
    // such a format in the family the part after the semicolon is left out.
    const FormatInfo* all = FormatHoldingAll(info.family);
    FailInput(Quoted(path) + " cannot hold " + ChannelsName(channels) + " pixels (" + info.name +
              " is " + KindsText(info, ", ") + " only" +
              (all ? std::string("; ") + all->name + " takes every kind" : std::string()) + ")");
}

// The metadata kinds in words.
static std::string MetadataText(unsigned metadata)
{
    static const struct {
        unsigned kind;
        const char* name;
    } kNames[] = {
        {kMetadataIcc, "ICC profile"},
        {kMetadataExif, "EXIF"},
        {kMetadataXmp, "XMP"},
        {kMetadataIptc, "IPTC"},
        {kMetadataResolution, "resolution"},
        {kMetadataTexts, "texts"},
        {kMetadataColour, "gAMA cHRM sRGB"},
        {kMetadataComment, "comment"},
    };
    std::string text;
    // The order of kNames, not that of the bits, sets the order of the words: IPTC comes before
    // resolution although its bit is higher.
    for (const auto& name : kNames)
        if (metadata & name.kind)
            text += (text.empty() ? "" : ", ") + std::string(name.name);
    return text;
}

static std::string Padded(std::string text, size_t width)
{
    // A text as long as the column or longer comes back unchanged, with no blank after it, so the
    // widths in FormatTableText must exceed their longest entry.
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// The words of the text in lines of at most width characters, each after
// the indent.
static std::string Wrapped(const std::string& text, const std::string& indent, size_t width)
{
    std::string lines, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        // The 1 is the blank that would join the word to the line. An empty line takes its word
        // whatever the length, so an overlong word stands alone and runs past the width.
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
            lines += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the blank; after the last word this lies past the end of the text and ends
        // the loop.
        at = end + 1;
    }
    if (!line.empty())
        lines += indent + line + "\n";
    return lines;
}

std::string FormatTableText()
{
    static const size_t kNameColumn = 7, kExtensionColumn = 13;
    // 2 + 7 + 13 = 22 blanks put the wrapped lines under the third column and leave them 58 of the
    // 80 characters.
    static const std::string kIndent(2 + kNameColumn + kExtensionColumn, ' ');
    std::string text;
    for (const FormatInfo* info = FormatsBegin(); info != FormatsEnd(); ++info) {
        std::string extensions;
        for (const wchar_t* const* own = info->extensions; own < std::end(info->extensions) && *own;
             ++own)
            extensions += (extensions.empty() ? "." : " .") + Utf8(*own);
        std::string what = info->written ? "read and written: " : "read: ";
        what += KindsText(*info, ", ");
        if (info->dropsAlpha)
            what += " (alpha dropped)";
        if (info->reads16Bit)
            what += "; 16-bit read as 8";
        text += "  " + Padded(info->name, kNameColumn) + Padded(extensions, kExtensionColumn) +
                what + "\n";
        if (*info->details)
            text += Wrapped(info->details, kIndent, 80);
        if (info->metadata)
            text += Wrapped("keeps " + MetadataText(info->metadata), kIndent, 80);
    }
    return text;
}

std::wstring OutputFilterText()
{
    std::wstring filter, family, patterns, shown;
    auto flush = [&]() {
        // Nothing is collected before the first family, so the first flush adds nothing. The zeros
        // are appended as single characters, because a string literal would end at its zero and
        // add none.
        if (!family.empty())
            filter += family + L" (" + shown + L")" + L'\0' + patterns + L'\0';
    };
    const FormatInfo* previous = nullptr;
    ForEachWrittenExtension([&](const FormatInfo& info, const wchar_t* extension, bool primary) {
        if (!previous || strcmp(previous->family, info.family) != 0) {
            // The finished entry must go out before its family and patterns are overwritten.
            flush();
            family = Wide(info.family);
            patterns.clear();
            shown.clear();
        }
        previous = &info;
        const std::wstring pattern = std::wstring(L"*.") + extension;
        // Each extension goes into the patterns but only the first of a format is shown: JPEG
        // filters by "*.jpg;*.jpeg" and shows "*.jpg".
        patterns += (patterns.empty() ? L"" : L";") + pattern;
        if (primary)
            shown += (shown.empty() ? L"" : L", ") + pattern;
    });
    // No further family follows to push out the last entry.
    flush();
    return filter + L'\0';
}

int OutputFilterIndex(ImageFormat format)
{
    int index = 0;
    const char* family = nullptr;
    for (const FormatInfo* info = FormatsBegin(); info != FormatsEnd(); ++info) {
        // Formats that are only read have no entry in the filter, so counting them would shift the
        // index.
        if (!info->written)
            continue;
        // PNG, JPEG and TIFF give 1, 2 and 3; PGM, PPM and PAM share the family Netpbm and all
        // give 4.
        if (!family || strcmp(family, info->family) != 0) {
            ++index;
            family = info->family;
        }
        if (info->format == format)
            return index;
    }
    // A format that is not written, such as GIF, selects the first entry.
    return 1;
}
