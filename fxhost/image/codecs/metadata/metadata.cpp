// EXIF blocks read and rebuilt through the directory reader and writer,
// the warning on what of them was damaged, and the XMP orientation edit.
#include "image/codecs/metadata/metadata.h"

#include <cmath>
#include <utility>

#include "base/host_error.h"
#include "base/text_util.h"
#include "image/codecs/metadata/tiff_directory.h"

// A one-inch figure converted to a whole number per metre is off by at most
// half a pixel per metre: 0.0127 per inch.
static const double kInchTolerance = 0.013;

// The block read into a tree; false for an empty or unreadable block, and
// for one whose main directory holds nothing.
static bool ReadTree(const std::vector<uint8_t>& exif, ExifTree* tree, IfdDamage* damage)
{
    return !exif.empty() && ReadExifBlock(exif, tree, damage) && tree->main.HoldsAnything();
}

int ExifOrientation(const std::vector<uint8_t>& exif)
{
    ExifTree tree;
    IfdDamage damage;
    uint32_t value = 1;
    if (!ReadTree(exif, &tree, &damage) ||
        !IntegerOf(tree, tree.main.Find(kTagOrientation), &value))
        return 1;
    return value >= 1 && value <= 8 ? (int)value : 1;
}

// Orientation 1, the dimensions traded on a quarter turn, no thumbnail then.
static void SetUpright(ExifTree& tree, bool quarterTurn)
{
    if (IfdEntry* orientation = tree.main.Find(kTagOrientation))
        SetInteger(tree, *orientation, orientation->type == kTypeLong ? kTypeLong : kTypeShort, 1);
    if (!quarterTurn)
        return;
    Ifd* exif = tree.main.Pointed(kTagExifIfd);
    IfdEntry* x = exif ? exif->Find(kTagPixelXDimension) : nullptr;
    IfdEntry* y = exif ? exif->Find(kTagPixelYDimension) : nullptr;
    if (x && y) {
        std::swap(x->type, y->type);
        std::swap(x->count, y->count);
        std::swap(x->value, y->value);
    }
    tree.thumbnail.reset();
    tree.thumbnailJpeg.clear();
}

void MakeExifUpright(std::vector<uint8_t>& exif, bool quarterTurn, const std::wstring& path)
{
    ExifTree tree;
    IfdDamage damage;
    const bool read = ReadTree(exif, &tree, &damage);
    if (damage.Any())
        WarnExifDamage(path, damage, !read);
    if (!read) {
        exif.clear();
        return;
    }
    SetUpright(tree, quarterTurn);
    exif = WriteExifBlock(tree);
}

std::vector<uint8_t> ExifForOutput(const std::vector<uint8_t>& exif, const std::wstring& shownPath)
{
    ExifTree tree;
    IfdDamage damage;
    const bool read = ReadTree(exif, &tree, &damage);
    if (damage.Any())
        WarnExifDamage(shownPath, damage, !read, true);
    return read ? WriteExifBlock(tree) : std::vector<uint8_t>();
}

Resolution ExifResolution(const std::vector<uint8_t>& exif)
{
    ExifTree tree;
    IfdDamage damage;
    Resolution resolution;
    if (!ReadTree(exif, &tree, &damage))
        return resolution;
    resolution.x = RationalOf(tree, tree.main.Find(kTagXResolution));
    resolution.y = RationalOf(tree, tree.main.Find(kTagYResolution));
    uint32_t unit = 2; // inches unless it says otherwise
    IntegerOf(tree, tree.main.Find(kTagResolutionUnit), &unit);
    resolution.unit = unit == 3   ? ResolutionUnit::Centimetre
                      : unit == 1 ? ResolutionUnit::None
                                  : ResolutionUnit::Inch;
    return resolution;
}

void WarnExifDamage(const std::wstring& path, const IfdDamage& damage, bool whole, bool output)
{
    const std::string block =
        std::string("the EXIF block ") + (output ? "for " : "of ") + Quoted(path);
    if (whole)
        Warn("warning: " + block + " cannot be read (" + damage.Text() + "); " +
             (output ? Quoted(path) + " is written without it" : "it is left out"));
    else
        Warn("warning: " + block + " is damaged (" + damage.Text() +
             "); what could not be read is left out");
}

// Replaces the digits that follow each occurrence of the key.
static void SetDigitsAfter(std::string& xmp, const std::string& key)
{
    for (size_t at = xmp.find(key); at != std::string::npos; at = xmp.find(key, at + 1)) {
        const size_t first = at + key.size();
        size_t end = first;
        while (end < xmp.size() && xmp[end] >= '0' && xmp[end] <= '9')
            ++end;
        if (end > first)
            xmp.replace(first, end - first, "1");
    }
}

std::string MakeXmpUpright(const std::string& xmp)
{
    std::string upright = xmp;
    SetDigitsAfter(upright, "tiff:Orientation=\"");
    SetDigitsAfter(upright, "tiff:Orientation='");
    SetDigitsAfter(upright, "<tiff:Orientation>");
    return upright;
}

Resolution PreferInches(const Resolution& resolution)
{
    if (resolution.unit != ResolutionUnit::Centimetre)
        return resolution;
    const double x = resolution.x * 2.54, y = resolution.y * 2.54;
    if (std::fabs(x - std::round(x)) > kInchTolerance ||
        std::fabs(y - std::round(y)) > kInchTolerance)
        return resolution;
    return Resolution{std::round(x), std::round(y), ResolutionUnit::Inch};
}
