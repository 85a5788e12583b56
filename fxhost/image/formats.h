// The image file formats fxhost knows, in one table: their names and file
// name extensions, what pictures and metadata each holds, and whether
// fxhost writes it. The choice of an output's format, the batch's --format,
// edit's save dialog and the help text are all derived from it.
#pragma once

#include <cstddef>
#include <string>

enum class ImageFormat { Png, Jpeg, Tiff, Pgm, Ppm, Pam, Bmp, Gif };

// What besides the pixels a format's file can carry from the input.
enum MetadataKind : unsigned {
    kMetadataIcc = 1u << 0,        // the ICC profile
    kMetadataExif = 1u << 1,       // EXIF (and GPS) directories
    kMetadataXmp = 1u << 2,        // the XMP packet
    kMetadataResolution = 1u << 3, // pixels per inch or centimetre
    kMetadataTexts = 1u << 4,      // PNG text chunks
    kMetadataColour = 1u << 5,     // PNG gAMA, cHRM and sRGB chunks
    kMetadataComment = 1u << 6,    // a comment (JPEG COM, PNG "Comment")
    kMetadataIptc = 1u << 7,       // the IPTC record
};

// Bit c of FormatInfo::channels: the format stores pictures of c channels.
constexpr unsigned ChannelsBit(int channels)
{
    return 1u << channels;
}
constexpr unsigned kAnyChannels = ChannelsBit(1) | ChannelsBit(3) | ChannelsBit(4);

struct FormatInfo {
    ImageFormat format;
    const char* name;    // "PNG"
    const char* family;  // the save dialog's entry that lists it ("Netpbm" for three)
    const char* details; // what the help says of it, or empty
    // Lower-case extensions without the dot; the first is the one fxhost
    // gives new names. Null-terminated.
    const wchar_t* extensions[3];
    bool written;      // fxhost writes it (else it only reads it)
    unsigned channels; // ChannelsBit of each kind of picture it stores as it is
    bool dropsAlpha;   // it takes any picture and leaves alpha out
    bool reads16Bit;   // 16-bit samples are read (and rounded to 8 bits)
    unsigned metadata; // MetadataKind bits it carries
};

// Every format, in the order the help and the save dialog list them.
const FormatInfo* FormatsBegin();
const FormatInfo* FormatsEnd();
const FormatInfo& InfoOf(ImageFormat format);

// The format fxhost writes for a file name's extension (in any case), or
// null.
const FormatInfo* WrittenFormatOfPath(const std::wstring& path);
// The format fxhost writes with this extension (lower case, no dot), or null.
const FormatInfo* WrittenFormatOfExtension(const std::wstring& extension);
// The output format of a file name; throws a usage HostError naming the
// extensions fxhost writes for anything else.
ImageFormat OutputFormatOf(const std::wstring& path);
// Whether the format stores a picture of these channels: as it is, or by
// leaving alpha out.
bool FormatHolds(const FormatInfo& info, int channels);
// Throws a usage HostError naming the path when the format cannot hold a
// picture of these channels, saying which format takes every kind.
void CheckFormatHolds(ImageFormat format, int channels, const std::wstring& path);

// The extensions fxhost writes, each with its dot, separated by blanks:
// ".png .jpg .jpeg ...".
std::string WrittenExtensionsText();
// The first extension of each written format in words: "png, jpg, ... or pam".
std::string PrimaryExtensionsText();
// The help's table of formats: one line per format with its extensions,
// whether fxhost reads or also writes it, the pictures and metadata it holds.
std::string FormatTableText();
// The save dialog's list of written formats as OPENFILENAMEW's lpstrFilter
// wants it (pairs of texts, each ended by a zero, and a zero after the last),
// one entry per family.
std::wstring OutputFilterText();
// The 1-based entry of the save dialog's list that holds the format.
int OutputFilterIndex(ImageFormat format);
