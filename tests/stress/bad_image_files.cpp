// A corpus of broken and hostile image files made from small valid PNG, PGM,
// PPM, PAM, JPEG, TIFF, GIF and BMP files: truncated at many lengths, bytes
// flipped in the parts a reader must check, headers with huge, zero or
// wrapping dimensions, a PAM of depth 7 or maxval 65535, and files that are
// no image at all. Given to fxhost apply, each must give exit code 2 with
// one line on stderr, leave no output file (nor a partial one) behind, and
// never get as far as allocating the size a header declares. The valid
// files are written as PNG, JPEG and TIFF too, and a write into a missing
// folder is refused in each of those formats.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <set>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "random_source.h"
#include "stress_parts.h"

namespace
{

typedef std::vector<uint8_t> Bytes;

struct CorpusFile {
    std::string name;
    Bytes bytes;
};

// ---------------------------------------------------------------------------
// Valid files.

const int kWidth = 7, kHeight = 5;

Bytes Pixels(int channels)
{
    Bytes pixels(kWidth * kHeight * channels);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint8_t)(i * 37 + 11);
    return pixels;
}

Bytes Join(const std::string& header, const Bytes& data)
{
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::string NetpbmHeader(char magic, int width, int height, int maxval)
{
    char header[96];
    sprintf(header, "P%c\n%d %d\n%d\n", magic, width, height, maxval);
    return header;
}

std::string PamHeader(const std::string& width, const std::string& height, int depth, int maxval,
                      const char* type)
{
    char header[192];
    sprintf(header, "P7\nWIDTH %s\nHEIGHT %s\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n",
            width.c_str(), height.c_str(), depth, maxval, type);
    return header;
}

void AppendBytes(void* context, void* data, int size)
{
    Bytes* bytes = (Bytes*)context;
    bytes->insert(bytes->end(), (uint8_t*)data, (uint8_t*)data + size);
}

Bytes Png(int channels)
{
    Bytes bytes;
    const Bytes pixels = Pixels(channels);
    stbi_write_png_to_func(&AppendBytes, &bytes, kWidth, kHeight, channels, pixels.data(),
                           kWidth * channels);
    return bytes;
}

uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBigEndian(uint8_t* at, uint32_t value)
{
    at[0] = (uint8_t)(value >> 24);
    at[1] = (uint8_t)(value >> 16);
    at[2] = (uint8_t)(value >> 8);
    at[3] = (uint8_t)value;
}

// A PNG whose header declares other dimensions, with its checksum made right
// so that only the size itself is wrong.
Bytes PngDeclaring(uint32_t width, uint32_t height)
{
    Bytes bytes = Png(4);
    // Signature (8), IHDR length (4) and type (4), then width and height.
    PutBigEndian(&bytes[16], width);
    PutBigEndian(&bytes[20], height);
    PutBigEndian(&bytes[29], Crc32(&bytes[12], 17));
    return bytes;
}

Bytes Jpeg()
{
    Bytes bytes;
    const Bytes pixels = Pixels(3);
    stbi_write_jpg_to_func(&AppendBytes, &bytes, kWidth, kHeight, 3, pixels.data(), 90);
    return bytes;
}

Bytes Bmp()
{
    Bytes bytes;
    const Bytes pixels = Pixels(3);
    stbi_write_bmp_to_func(&AppendBytes, &bytes, kWidth, kHeight, 3, pixels.data());
    return bytes;
}

// A JPEG whose frame header declares other dimensions.
Bytes JpegDeclaring(uint16_t width, uint16_t height)
{
    Bytes bytes = Jpeg();
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // Marker, length, precision, then height and width.
            bytes[i + 5] = (uint8_t)(height >> 8);
            bytes[i + 6] = (uint8_t)height;
            bytes[i + 7] = (uint8_t)(width >> 8);
            bytes[i + 8] = (uint8_t)width;
            break;
        }
    return bytes;
}

void PutLittle(Bytes& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = (uint8_t)(value >> (8 * i));
}

// An uncompressed RGB TIFF, little-endian: header, the bits-per-sample
// values, the directory, then the pixels, so that a cut anywhere before the
// last pixel byte loses something the reader needs.
Bytes Tiff(uint32_t width = kWidth, uint32_t height = kHeight)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t kBitsAt = 8, kIfdAt = 14, kEntries = 10;
    const uint32_t pixelsAt = kIfdAt + 2 + 12 * kEntries + 4;
    const Bytes pixels = Pixels(3);
    const Entry entries[kEntries] = {
        {256, 4, 1, width},
        {257, 4, 1, height},
        {258, 3, 3, kBitsAt},
        {259, 3, 1, 1},
        {262, 3, 1, 2},
        {273, 4, 1, pixelsAt},
        {277, 3, 1, 3},
        {278, 4, 1, (uint32_t)kHeight},
        {279, 4, 1, (uint32_t)pixels.size()},
        {284, 3, 1, 1},
    };
    Bytes bytes(pixelsAt);
    memcpy(bytes.data(), "II*\0", 4);
    PutLittle(bytes, 4, kIfdAt, 4);
    for (int i = 0; i < 3; ++i)
        PutLittle(bytes, kBitsAt + 2 * i, 8, 2);
    PutLittle(bytes, kIfdAt, kEntries, 2);
    for (uint32_t i = 0; i < kEntries; ++i) {
        const size_t at = kIfdAt + 2 + 12 * i;
        PutLittle(bytes, at, entries[i].tag, 2);
        PutLittle(bytes, at + 2, entries[i].type, 2);
        PutLittle(bytes, at + 4, entries[i].count, 4);
        PutLittle(bytes, at + 8, entries[i].value, entries[i].type == 3 ? 2 : 4);
    }
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// A GIF of the corpus size over a 256-colour table, its LZW data written
// with 9-bit codes and no compression at all; the screen may be larger.
Bytes Gif(uint16_t screenWidth = kWidth, uint16_t screenHeight = kHeight)
{
    Bytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](uint16_t v) {
        bytes.push_back((uint8_t)v);
        bytes.push_back((uint8_t)(v >> 8));
    };
    put16(screenWidth);
    put16(screenHeight);
    bytes.insert(bytes.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i)
        bytes.insert(bytes.end(), {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 7)});
    bytes.push_back(0x2C);
    put16(0);
    put16(0);
    put16(kWidth);
    put16(kHeight);
    bytes.insert(bytes.end(), {0, 8});
    // Clear, one code per pixel, end; few enough that the width stays 9 bits.
    std::vector<uint16_t> codes = {256};
    const Bytes pixels = Pixels(1);
    codes.insert(codes.end(), pixels.begin(), pixels.end());
    codes.push_back(257);
    Bytes lzw;
    uint32_t bits = 0, held = 0;
    for (uint16_t code : codes) {
        held |= (uint32_t)code << bits;
        for (bits += 9; bits >= 8; bits -= 8, held >>= 8)
            lzw.push_back((uint8_t)held);
    }
    if (bits)
        lzw.push_back((uint8_t)held);
    bytes.push_back((uint8_t)lzw.size());
    bytes.insert(bytes.end(), lzw.begin(), lzw.end());
    bytes.insert(bytes.end(), {0, 0x3B});
    return bytes;
}

// The GIF with no colour table at all: its picture has no colours.
Bytes GifWithoutColours()
{
    Bytes bytes = Gif();
    const size_t kTableAt = 13, kTableBytes = 3 * 256;
    bytes[10] = 0; // the screen's flags: no table
    bytes.erase(bytes.begin() + kTableAt, bytes.begin() + kTableAt + kTableBytes);
    return bytes;
}

// The valid files, and for each the length up to which a truncation must be
// refused (a PNG's closing IEND chunk is not needed to read its pixels).
struct Base {
    CorpusFile file;
    size_t mustRead;
    // Offsets of the bytes a flip must break.
    std::vector<size_t> checked;
};

std::vector<size_t> Range(size_t from, size_t to)
{
    std::vector<size_t> offsets;
    for (size_t i = from; i < to; ++i)
        offsets.push_back(i);
    return offsets;
}

std::vector<Base> ValidFiles()
{
    std::vector<Base> bases;
    auto netpbm = [&](const char* name, char magic, int channels) {
        const std::string header = NetpbmHeader(magic, kWidth, kHeight, 255);
        const Bytes bytes = Join(header, Pixels(channels));
        bases.push_back({{name, bytes}, bytes.size(), Range(0, header.size())});
    };
    netpbm("grey.pgm", '5', 1);
    netpbm("rgb.ppm", '6', 3);
    // Comments right after the magic number, a number and the maxval.
    const std::string commented =
        "P5#c\n" + std::to_string(kWidth) + "#c\n" + std::to_string(kHeight) + " 255#c\n";
    const Bytes commentedBytes = Join(commented, Pixels(1));
    bases.push_back({{"commented.pgm", commentedBytes}, commentedBytes.size(), Range(0, 2)});
    const char* types[] = {"GRAYSCALE", "RGB", "RGB_ALPHA"};
    const int depths[] = {1, 3, 4};
    for (int t = 0; t < 3; ++t) {
        const std::string header =
            PamHeader(std::to_string(kWidth), std::to_string(kHeight), depths[t], 255, types[t]);
        const Bytes bytes = Join(header, Pixels(depths[t]));
        // Every header byte but those of the tuple type's name, which a
        // reader may take as given when the depth tells the layout.
        const size_t typeAt = header.find("TUPLTYPE "), typeEnd = header.find('\n', typeAt);
        std::vector<size_t> checked = Range(0, typeAt + 9);
        for (size_t i = typeEnd; i < header.size(); ++i)
            checked.push_back(i);
        bases.push_back({{std::string("pam") + std::to_string(depths[t]) + ".pam", bytes},
                         bytes.size(),
                         checked});
    }
    for (int channels : {1, 3, 4}) {
        const Bytes bytes = Png(channels);
        // Every byte before IEND: signature, IHDR and IDAT with their checksums.
        bases.push_back({{"png" + std::to_string(channels) + ".png", bytes},
                         bytes.size() - 12,
                         Range(0, bytes.size() - 12)});
    }
    // JPEG: every byte before the closing EOI marker, flips of the start
    // marker (the entropy-coded data has no checksum to catch a flip).
    const Bytes jpeg = Jpeg();
    bases.push_back({{"rgb.jpg", jpeg}, jpeg.size() - 2, Range(0, 3)});
    // TIFF: every byte; flips of the byte order and the magic number.
    const Bytes tiff = Tiff();
    bases.push_back({{"rgb.tif", tiff}, tiff.size(), Range(0, 4)});
    // GIF: every byte but the trailer; flips of the signature.
    const Bytes gif = Gif();
    bases.push_back({{"palette.gif", gif}, gif.size() - 1, Range(0, 6)});
    // BMP: every byte (rows end on their padding); flips of the signature.
    const Bytes bmp = Bmp();
    bases.push_back({{"rgb.bmp", bmp}, bmp.size(), Range(0, 2)});
    return bases;
}

// ---------------------------------------------------------------------------
// The hostile corpus.

std::vector<CorpusFile> HostileHeaders()
{
    const Bytes some = Pixels(4);
    std::vector<CorpusFile> files = {
        {"huge.pgm", Join(NetpbmHeader('5', 100000, 100000, 255), some)},
        {"zero-width.pgm", Join(NetpbmHeader('5', 0, 5, 255), some)},
        {"zero-height.ppm", Join(NetpbmHeader('6', 5, 0, 255), some)},
        {"wraps-to-zero.pgm", Join(NetpbmHeader('5', 65536, 65536, 255), some)},
        {"wraps-small.ppm", Join(NetpbmHeader('6', 46341, 46341, 255), some)},
        {"maxval-0.pgm", Join(NetpbmHeader('5', kWidth, kHeight, 0), some)},
        {"huge-number.pgm", Join("P5\n99999999999999999999 5\n255\n", some)},
        {"negative.pgm", Join("P5\n-7 5\n255\n", some)},
        {"huge.pam", Join(PamHeader("100000", "100000", 4, 255, "RGB_ALPHA"), some)},
        {"zero.pam", Join(PamHeader("0", "5", 1, 255, "GRAYSCALE"), some)},
        {"int-max.pam", Join(PamHeader("2147483647", "2", 1, 255, "GRAYSCALE"), some)},
        {"depth-7.pam", Join(PamHeader("7", "5", 7, 255, "RGB_ALPHA"), Bytes(7 * 5 * 7, 1))},
        {"depth-0.pam", Join(PamHeader("7", "5", 0, 255, "GRAYSCALE"), some)},
        {"maxval-65535.pam", Join(PamHeader("7", "5", 1, 65535, "GRAYSCALE"), Bytes(7 * 5 * 2, 1))},
        {"no-endhdr.pam", Join("P7\nWIDTH 7\nHEIGHT 5\nDEPTH 1\nMAXVAL 255\n", some)},
        {"huge.png", PngDeclaring(100000, 100000)},
        {"zero-width.png", PngDeclaring(0, 5)},
        {"zero-height.png", PngDeclaring(5, 0)},
        {"int-max.png", PngDeclaring(0x7FFFFFFF, 0x7FFFFFFF)},
        {"huge.jpg", JpegDeclaring(65500, 65500)},
        {"zero-width.jpg", JpegDeclaring(0, kHeight)},
        {"huge.tif", Tiff(100000, 100000)},
        {"zero-height.tif", Tiff(kWidth, 0)},
        {"int-max.tif", Tiff(0x7FFFFFFF, 2)},
        {"huge-screen.gif", Gif(65535, 65535)},
        {"no-colours.gif", GifWithoutColours()},
    };
    return files;
}

std::vector<CorpusFile> NotImages(Random& random)
{
    Bytes noise(300);
    for (uint8_t& b : noise)
        b = (uint8_t)random.Bits();
    noise[0] = 'Z';
    auto text = [](const char* t) { return Bytes(t, t + strlen(t)); };
    return {
        {"empty.png", {}},
        {"text.pgm", text("this is not an image\n")},
        {"noise.bin", noise},
        {"magic-only.pgm", text("P5")},
        {"pam-magic-only.pam", text("P7\n")},
        {"png-signature-only.png", text("\x89PNG\r\n\x1a\n")},
        {"bmp-start.bmp", text("BM\x46\0\0\0\0\0\0\0")},
        {"gif-start.gif", text("GIF89a")},
        {"zip.png", text("PK\x03\x04\x14\0\0\0")},
    };
}

std::vector<CorpusFile> BadFiles(const std::vector<Base>& bases, int lengthsPerFile, Random& random)
{
    std::vector<CorpusFile> files;
    for (const Base& base : bases) {
        // Truncations: every length, or a spread of them.
        std::set<size_t> lengths;
        if (lengthsPerFile <= 0) {
            for (size_t n = 0; n < base.mustRead; ++n)
                lengths.insert(n);
        } else {
            for (int i = 0; i < lengthsPerFile; ++i)
                lengths.insert(base.mustRead * i / lengthsPerFile);
            lengths.insert(base.mustRead - 1);
        }
        for (size_t n : lengths)
            files.push_back({base.file.name + ".cut" + std::to_string(n),
                             Bytes(base.file.bytes.begin(), base.file.bytes.begin() + n)});
        // Flips: a digit becomes a letter, a letter a control character, a
        // blank a letter; a PNG's checksums catch the rest.
        std::vector<size_t> flips = base.checked;
        if (lengthsPerFile > 0 && (int)flips.size() > lengthsPerFile) {
            std::vector<size_t> some;
            for (int i = 0; i < lengthsPerFile; ++i)
                some.push_back(flips[random.Between(0, (int)flips.size() - 1)]);
            flips = some;
        }
        for (size_t at : flips) {
            CorpusFile flipped = {base.file.name + ".flip" + std::to_string(at), base.file.bytes};
            flipped.bytes[at] ^= 0x40;
            files.push_back(flipped);
        }
    }
    for (const CorpusFile& f : HostileHeaders())
        files.push_back(f);
    for (const CorpusFile& f : NotImages(random))
        files.push_back(f);
    return files;
}

// ---------------------------------------------------------------------------
// Running fxhost.

std::string ProgramDirectory()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory = path;
    return directory.substr(0, directory.find_last_of("\\/") + 1);
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

std::string ReadFileText(const std::string& path)
{
    std::string text;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        fclose(file);
    }
    return text;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::set<std::string> Listing(const std::string& directory)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

void RemoveTree(const std::string& directory)
{
    for (const std::string& name : Listing(directory))
        if (name != "." && name != "..")
            DeleteFileA((directory + name).c_str());
    RemoveDirectoryA(directory.c_str());
}

// One fxhost apply over an input, with its own output folder.
struct Job {
    std::string input;
    std::string outputDirectory;
    std::string output;
    std::string errorFile;
    std::string name;
    PROCESS_INFORMATION process{};
    bool started = false;
};

bool Start(const std::string& fxhost, Job& job)
{
    CreateDirectoryA(job.outputDirectory.c_str(), nullptr);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE errors = CreateFileA(job.errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, 0, nullptr);
    HANDLE nothing =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = errors;
    std::string command =
        "\"" + fxhost + "\" apply --quiet \"" + job.input + "\" \"" + job.output + "\"";
    job.started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &job.process) != 0;
    CloseHandle(errors);
    CloseHandle(nothing);
    return job.started;
}

// What one refused file must show.
void Judge(Job& job, bool mustRefuse, PartResult& result, int* clean)
{
    WaitForSingleObject(job.process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(job.process.hProcess, &code);
    CloseHandle(job.process.hProcess);
    CloseHandle(job.process.hThread);
    const std::string errors = ReadFileText(job.errorFile);
    DeleteFileA(job.errorFile.c_str());
    const std::set<std::string> left = Listing(job.outputDirectory);
    const bool wroteSomething = left.size() > 2; // more than "." and ".."
    const std::string line = errors.substr(0, errors.find('\n'));
    if (!mustRefuse) {
        if (code != 0 || !Exists(job.output))
            result.Fault(job.name + ": a valid file was not rendered (exit " +
                         std::to_string(code) + ": " + line + ")");
    } else {
        const bool oneLine =
            !errors.empty() && errors.find('\n') == errors.size() - 1 && errors.size() > 1;
        bool ok = true;
        auto fault = [&](const std::string& what) {
            result.Fault(job.name + ": " + what);
            ok = false;
        };
        if (code != 2)
            fault("exit code " + std::to_string(code) + " (" + line + ")");
        if (!oneLine)
            fault("stderr is not one line: '" + errors.substr(0, 200) + "'");
        if (wroteSomething)
            fault("an output file was left behind");
        // Wine reports no committed memory of another process, so what shows
        // an allocation of the declared size is its failure: the size check
        // must have refused every file of the corpus before that.
        if (line.find("not enough memory") != std::string::npos)
            fault("allocated for the declared size: " + line);
        if (ok)
            ++*clean;
    }
    RemoveTree(job.outputDirectory + "\\");
    RemoveDirectoryA(job.outputDirectory.c_str());
}

} // namespace

PartResult RunBadImageFiles(const StressSizes& sizes)
{
    PartResult result("bad_files");
    const std::string fxhost =
        sizes.fxhost.empty() ? ProgramDirectory() + "fxhost.exe" : sizes.fxhost;
    if (!Exists(fxhost)) {
        result.Unavailable("fxhost");
        result.Figure("bad_files", "unavailable");
        return result;
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string work =
        std::string(temp) + "fxhost-corpus-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(work.c_str(), nullptr);

    Random random(sizes.randomStart ^ 0xF11E);
    const std::vector<Base> bases = ValidFiles();
    std::vector<CorpusFile> valid;
    for (const Base& base : bases)
        valid.push_back(base.file);
    const std::vector<CorpusFile> bad = BadFiles(bases, sizes.badFileLengths, random);

    // Valid files first: a corpus is only worth its name if they are read,
    // and written in every format fxhost encodes itself; then writes into a
    // folder that is not there, then the bad files.
    struct Task {
        const CorpusFile* file;
        bool mustRefuse;
        std::string output; // within the job's output folder
    };
    std::deque<Task> queue;
    for (const CorpusFile& f : valid)
        for (const char* output : {"result.pam", "result.png", "result.jpg", "result.tif"})
            queue.push_back({&f, false, output});
    const char* const refusedWrites[] = {"missing\\result.png", "missing\\result.jpg",
                                         "missing\\result.tif"};
    for (const char* output : refusedWrites)
        queue.push_back({&valid.front(), true, output});
    for (const CorpusFile& f : bad)
        queue.push_back({&f, true, "result.pam"});

    int clean = 0, index = 0;
    const size_t kParallel = 2;
    std::deque<std::pair<Job, bool>> running;
    while (!queue.empty() || !running.empty()) {
        while (!queue.empty() && running.size() < kParallel) {
            const CorpusFile& file = *queue.front().file;
            const bool mustRefuse = queue.front().mustRefuse;
            const std::string output = queue.front().output;
            queue.pop_front();
            Job job;
            job.name = file.name + " to " + output;
            job.input = work + std::to_string(index) + "-" + file.name;
            job.outputDirectory = work + "out" + std::to_string(index);
            job.output = job.outputDirectory + "\\" + output;
            job.errorFile = work + "stderr" + std::to_string(index) + ".txt";
            ++index;
            if (!WriteFileBytes(job.input, file.bytes) || !Start(fxhost, job)) {
                result.Fault(file.name + ": could not run fxhost");
                continue;
            }
            running.push_back({job, mustRefuse});
        }
        if (running.empty())
            continue;
        Judge(running.front().first, running.front().second, result, &clean);
        DeleteFileA(running.front().first.input.c_str());
        running.pop_front();
    }
    RemoveTree(work);
    result.Figure("bad_files", (long long)(bad.size() + std::size(refusedWrites)));
    result.Figure("clean_errors", clean);
    result.Figure("valid_files", (long long)valid.size());
    return result;
}
