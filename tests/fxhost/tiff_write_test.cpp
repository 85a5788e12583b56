// TIFF writing in-process: strips compressed on any number of threads make
// the same file, which libtiff reads back to the same pixels; a disk that
// fills part-way is one HostError naming the file, and no thread is left.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/host_error.h"
#include "image/codecs/tiff_codec.h"
#include "image/file_handle.h"
#include "image/image.h"

namespace
{

// The threads of this process.
int ThreadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

// Values that do not compress, the same on every run, over a gradient: strips
// of every size Deflate makes, and rows whose differences matter.
Image NoiseImage(int width, int height, int channels)
{
    Image image = AllocateImage(width, height, channels);
    uint32_t state = 2463534242u;
    for (size_t i = 0; i < image.Bytes(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        image.pixels[i] = (uint8_t)((i / channels) % width + (state >> 29));
    }
    return image;
}

// A file in the temporary folder, deleted with the object.
class ScratchPath
{
  public:
    ScratchPath()
    {
        wchar_t folder[MAX_PATH], name[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"fxt", 0, name);
        m_path = name;
    }
    ~ScratchPath() { DeleteFileW(m_path.c_str()); }
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::string Bytes() const
    {
        FileHandle file = FileHandle::OpenRead(m_path);
        std::string bytes((size_t)file.Size(), '\0');
        file.ReadAll(&bytes[0], bytes.size());
        return bytes;
    }

  private:
    std::wstring m_path;
};

// Writes the image into the file as WriteTiffFile's caller does: an empty
// file, the handle at its start. The HostError's message, or "" when the
// write was done.
std::string Write(const ScratchPath& file, const Image& image)
{
    HANDLE handle = CreateFileW(file.Path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    std::string message;
    try {
        WriteTiffFile(handle, L"out.tif", image);
    } catch (const HostError& e) {
        message = e.what();
    }
    CloseHandle(handle);
    return message;
}

class TiffWrite : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        SetEnvironmentVariableW(L"FXHOST_TEST_DISK_FULL_AT", nullptr);
        _putenv("FXHOST_THREADS=");
    }
    ScratchPath m_file;
};

TEST_F(TiffWrite, TheFileIsTheSameOnAnyNumberOfThreadsAndReadsBackToThePixels)
{
    struct Case {
        int channels, width, height;
    };
    // Many strips of several rows, strips of one row each (a row longer
    // than a strip's bytes), a strip cut short at the bottom, one pixel.
    const Case cases[] = {{1, 1200, 700}, {3, 700, 500},  {4, 640, 480},
                          {3, 90000, 3},  {3, 301, 1999}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("channels " + std::to_string(c.channels) + ", " + std::to_string(c.width) +
                     " x " + std::to_string(c.height));
        const Image image = NoiseImage(c.width, c.height, c.channels);
        std::string first;
        for (const char* threads : {"FXHOST_THREADS=1", "FXHOST_THREADS=3", "FXHOST_THREADS=8"}) {
            SCOPED_TRACE(threads);
            _putenv(threads);
            ASSERT_EQ("", Write(m_file, image));
            const std::string bytes = m_file.Bytes();
            if (first.empty())
                first = bytes;
            EXPECT_TRUE(bytes == first) << "other bytes";
            FileHandle input = FileHandle::OpenRead(m_file.Path());
            const Image back = ReadTiffFile(input, ReadOptions());
            ASSERT_EQ(image.width, back.width);
            ASSERT_EQ(image.height, back.height);
            ASSERT_EQ(image.channels, back.channels);
            EXPECT_EQ(0, memcmp(image.pixels.get(), back.pixels.get(), image.Bytes()));
        }
    }
}

// The disk fills in the header, in the first strip, between strips and in
// the directory after them: one error that says so, and every strip thread
// joined.
TEST_F(TiffWrite, AFullDiskPartWayIsOneErrorAndLeavesNoThread)
{
    _putenv("FXHOST_THREADS=4");
    const Image image = NoiseImage(800, 600, 3);
    ASSERT_EQ("", Write(m_file, image));
    const size_t size = m_file.Bytes().size();
    ASSERT_GT(size, 500000u); // six strips of about 125 KB
    for (size_t room :
         {(size_t)0, (size_t)6, (size_t)5000, size / 3, size / 2, size - 200, size - 1}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " of " + std::to_string(size));
        SetEnvironmentVariableW(L"FXHOST_TEST_DISK_FULL_AT", std::to_wstring(room).c_str());
        const int threads = ThreadCount();
        EXPECT_EQ("cannot write 'out.tif': the disk is full", Write(m_file, image));
        EXPECT_EQ(threads, ThreadCount());
        EXPECT_LE(m_file.Bytes().size(), room);
    }
}

} // namespace
