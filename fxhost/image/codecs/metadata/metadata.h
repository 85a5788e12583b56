// What an image file says about its picture besides the pixels, kept from
// the input to the output wherever the output's format can hold it, and the
// EXIF and XMP edits that reading an oriented picture upright calls for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ResolutionUnit { None, Inch, Centimetre };

// Pixels per unit; with unit None only the ratio of x to y means something.
struct Resolution {
    double x = 0;
    double y = 0;
    ResolutionUnit unit = ResolutionUnit::None;

    bool Known() const { return x > 0 && y > 0; }
};

// A PNG text chunk: tEXt (Latin-1), zTXt (compressed Latin-1) or iTXt (UTF-8).
struct TextEntry {
    std::string keyword;
    std::string text;
    bool compressed = false;
    bool international = false; // iTXt
    std::string language;       // iTXt only
    std::string translatedKeyword;
};

struct ImageMetadata {
    std::vector<uint8_t> icc;  // the ICC profile, byte for byte
    std::string iccName;       // the name a PNG gives its profile
    std::vector<uint8_t> exif; // TIFF-structured, from its byte-order mark
    std::string xmp;           // the XMP packet
    std::vector<uint8_t> iptc; // the IPTC record's datasets, byte for byte
    Resolution resolution;
    std::optional<uint32_t> gamma;                         // PNG gAMA, times 100000
    std::optional<std::array<uint32_t, 8>> chromaticities; // PNG cHRM, times 100000
    std::optional<int> srgbIntent;                         // PNG sRGB
    std::vector<TextEntry> texts;                          // PNG text chunks
    std::vector<std::string> comments;                     // JPEG COM markers

    // From a JPEG input: the quality its quantisation tables match and the
    // luma sampling factors (1,1 for 4:4:4, 2,2 for 4:2:0); 0 otherwise.
    int jpegQuality = 0;
    int jpegSampling[2] = {0, 0};
};

class IfdDamage;

// The EXIF orientation, 1 to 8; 1 when the block has none or a bad one.
int ExifOrientation(const std::vector<uint8_t>& exif);
// Rebuilds the EXIF block of a file just read, upright: the orientation 1
// where there is one; when the picture was turned a quarter (orientations
// 5 to 8), the pixel dimensions the block states trade places and the
// thumbnail, which was not turned, is dropped. What of the block cannot be
// read is left out (the whole block when its main directory cannot be)
// with a warning naming path.
void MakeExifUpright(std::vector<uint8_t>& exif, bool quarterTurn, const std::wstring& path);
// The EXIF block as a JPEG or PNG output carries it: rebuilt from its
// directories; empty, with a warning naming shownPath, when it cannot be
// read.
std::vector<uint8_t> ExifForOutput(const std::vector<uint8_t>& exif, const std::wstring& shownPath);
// The resolution an EXIF block states, or an unknown one.
Resolution ExifResolution(const std::vector<uint8_t>& exif);
// One warning line on what of the EXIF block of path (the file read, or
// when output the file written) was found damaged and left out; whole when
// that is all of it.
void WarnExifDamage(const std::wstring& path, const IfdDamage& damage, bool whole,
                    bool output = false);
// The XMP packet with its tiff:Orientation set to 1.
std::string MakeXmpUpright(const std::string& xmp);

// The resolution in pixels per inch when it is a whole number of them
// (within rounding of a per-metre or per-centimetre figure), else as it is.
Resolution PreferInches(const Resolution& resolution);
