// The tests' own image codecs: Netpbm written and parsed by hand, PNG and
// BMP through stb.
#include "test_images.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "fxhost_run.h"
#include "stb_codecs.h"

// Each byte is x * 37 + y * 11 + c * 83 + (x * y) % 7, cut to its low eight bits. Byte 1 of pixel
// (2, 1) is 74 + 11 + 83 + 2 = 170, and byte 0 of pixel (7, 0) is 259, stored as 3. Nothing random
// goes in, so a test can build the same picture again as its expected value.
Picture PatternPicture(int width, int height, int channels)
{
    Picture picture{width, height, channels, {}};
    picture.pixels.resize((size_t)width * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                picture.At(x, y)[c] = (uint8_t)(x * 37 + y * 11 + c * 83 + (x * y) % 7);
    return picture;
}

// Without pam the picture must be grey or RGB: whatever is not one channel gets the P6 header,
// which promises three bytes a pixel.
void WriteNetpbm(const std::wstring& path, const Picture& picture, bool pam)
{
    const std::string size = std::to_string(picture.width) + " " + std::to_string(picture.height);
    std::string header;
    if (!pam)
        header = (picture.channels == 1 ? "P5\n" : "P6\n") + size + "\n255\n";
    else
        header = "P7\nWIDTH " + std::to_string(picture.width) + "\nHEIGHT " +
                 std::to_string(picture.height) + "\nDEPTH " + std::to_string(picture.channels) +
                 "\nMAXVAL 255\nTUPLTYPE " +
                 (picture.channels == 1   ? "GRAYSCALE"
                  : picture.channels == 3 ? "RGB"
                                          : "RGB_ALPHA") +
                 "\nENDHDR\n";
    WriteBytes(path, header + std::string(picture.pixels.begin(), picture.pixels.end()));
}

// The header fields of a P7 file, up to ENDHDR; false when malformed.
static bool ReadPamHeader(std::istringstream& in, Picture* picture)
{
    std::string keyword;
    int depth = 0, maxval = 0;
    // Fields may come in any order. TUPLTYPE's value is read into keyword only to skip it, as
    // DEPTH sets the channels. A header that ends before ENDHDR leaves the stream failed, which
    // ReadNetpbm notices when tellg gives -1.
    while (in >> keyword && keyword != "ENDHDR") {
        if (keyword == "WIDTH")
            in >> picture->width;
        else if (keyword == "HEIGHT")
            in >> picture->height;
        else if (keyword == "DEPTH")
            in >> depth;
        else if (keyword == "MAXVAL")
            in >> maxval;
        else if (keyword == "TUPLTYPE")
            in >> keyword;
        else
            return false;
    }
    picture->channels = depth;
    return maxval == 255;
}

Picture ReadNetpbm(const std::wstring& path)
{
    const std::string bytes = ReadBytes(path);
    std::istringstream in(bytes);
    std::string magic;
    in >> magic;
    Picture picture;
    int maxval = 0;
    bool ok;
    if (magic == "P7") {
        ok = ReadPamHeader(in, &picture);
    } else {
        picture.channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
        // An unknown magic has 0 channels, which ends the test before any number is read.
        ok = picture.channels && (in >> picture.width >> picture.height >> maxval) && maxval == 255;
    }
    // The extractions above stop in front of this byte. Exactly one is taken, because a first
    // pixel byte of 10 or 32 would look like white space too.
    in.get(); // the one white-space byte before the pixels
    const size_t size = (size_t)picture.width * picture.height * picture.channels;
    const std::streamoff start = in.tellg();
    // The rest of the file must be exactly the pixels: a 2 x 1 P6 file has 11 header bytes and 6
    // pixel bytes, so 17 - 11 must be 6. A missing or an extra byte gives the empty picture.
    if (!ok || start < 0 || bytes.size() - (size_t)start != size)
        return Picture();
    picture.pixels.assign(bytes.begin() + start, bytes.end());
    return picture;
}

void WritePng(const std::wstring& path, const Picture& picture)
{
    // The last argument is the distance between rows in bytes, which is width * channels because
    // rows are packed.
    stbi_write_png(Narrow(path).c_str(), picture.width, picture.height, picture.channels,
                   picture.pixels.data(), picture.width * picture.channels);
}

void WriteBmp(const std::wstring& path, const Picture& picture)
{
    stbi_write_bmp(Narrow(path).c_str(), picture.width, picture.height, picture.channels,
                   picture.pixels.data());
}

Picture ReadPng(const std::wstring& path)
{
    Picture picture;
    const std::string bytes = ReadBytes(path);
    // The final 0 asks stb for the channels the file holds, so picture.channels also describes the
    // returned buffer and the size computed from it below.
    unsigned char* pixels =
        stbi_load_from_memory((const unsigned char*)bytes.data(), (int)bytes.size(), &picture.width,
                              &picture.height, &picture.channels, 0);
    if (!pixels)
        return Picture();
    picture.pixels.assign(pixels,
                          pixels + (size_t)picture.width * picture.height * picture.channels);
    // The buffer belongs to stb, so it is released only after the pixels are copied.
    stbi_image_free(pixels);
    return picture;
}

std::string FirstDifference(const Picture& expected, const Picture& actual)
{
    char text[160];
    // The shapes must match before the loops run, since they index both pictures with expected's
    // bounds.
    if (expected.width != actual.width || expected.height != actual.height ||
        expected.channels != actual.channels) {
        snprintf(text, sizeof text, "expected %d x %d x %d, got %d x %d x %d", expected.width,
                 expected.height, expected.channels, actual.width, actual.height, actual.channels);
        return text;
    }
    // Rows are scanned from the top and pixels from the left, so the place reported is the first
    // in file order.
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            for (int c = 0; c < expected.channels; ++c)
                if (expected.At(x, y)[c] != actual.At(x, y)[c]) {
                    snprintf(text, sizeof text, "pixel (%d, %d) byte %d: expected %d, got %d", x, y,
                             c, expected.At(x, y)[c], actual.At(x, y)[c]);
                    return text;
                }
    return std::string();
}
