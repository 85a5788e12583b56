// fxhost's pixel memory in-process: rows given back whole pages at a time,
// and a JPEG writer that gives back the rows it has taken writing the same
// bytes as one that keeps them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "image/codecs/jpeg_codec.h"
#include "image/image.h"
#include "image/image_io.h"

namespace
{

size_t PageSize()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
}

bool Committed(const uint8_t* address)
{
    MEMORY_BASIC_INFORMATION info;
    return VirtualQuery(address, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT;
}

uint8_t PatternAt(size_t i)
{
    return (uint8_t)(i * 7 + i / 251);
}

Image PatternImage(int width, int height, int channels)
{
    Image image = AllocateImage(width, height, channels);
    for (size_t i = 0; i < image.Bytes(); ++i)
        image.pixels[i] = PatternAt(i);
    return image;
}

// The first byte at or after `from` whose page is still committed.
size_t FirstCommittedByte(const Image& image, size_t from)
{
    const size_t page = PageSize();
    size_t i = from;
    while (i < image.Bytes() && !Committed(image.pixels.get() + i))
        i = (i / page + 1) * page;
    return i;
}

TEST(ImageMemory, DiscardedRowsGoWholePagesAtATimeAndLaterRowsKeepTheirPixels)
{
    const size_t page = PageSize();
    struct Case {
        int width, height, channels, done, end;
    };
    // Rows smaller and larger than a page, rows that straddle pages, a
    // second discard that starts inside a page the first one left in use,
    // nothing to discard, and the whole picture.
    const Case cases[] = {
        {100, 200, 3, 0, 50}, {5000, 40, 4, 0, 3}, {333, 90, 1, 0, 89},
        {333, 90, 1, 13, 60}, {1000, 30, 3, 0, 1}, {64, 64, 4, 10, 10},
        {64, 64, 4, 20, 5},   {777, 77, 3, 0, 77}, {4096, 4, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.channels) + " rows " + std::to_string(c.done) + ".." +
                     std::to_string(c.end));
        Image image = PatternImage(c.width, c.height, c.channels);
        if (c.done > 0)
            DiscardRows(image, 0, c.done);
        DiscardRows(image, c.done, c.end);
        // Every page below the page of the last discarded row's end is gone;
        // the rest of the rows read as they were written.
        const size_t lastEnd = (size_t)std::max(c.done, c.end) * image.stride;
        const size_t kept = FirstCommittedByte(image, 0);
        EXPECT_EQ(std::min(lastEnd / page * page, image.Bytes()), kept);
        for (size_t i = kept; i < image.Bytes(); ++i)
            if (image.pixels[i] != PatternAt(i)) {
                ADD_FAILURE() << "byte " << i << " changed";
                break;
            }
    }
}

std::string WrittenJpeg(const Image& image, Image* discardable, const wchar_t* name)
{
    const std::wstring path = std::wstring(L"image_memory_") + name + L".jpg";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file);
    WriteJpegFile(file, path, image, WriteOptions(), discardable);
    CloseHandle(file);
    std::string bytes = ReadBytes(path);
    DeleteFileW(path.c_str());
    return bytes;
}

TEST(ImageMemory, JpegWriterGivingBackItsRowsWritesTheSameBytes)
{
    const int channelCases[] = {1, 3, 4};
    for (int channels : channelCases) {
        SCOPED_TRACE(std::string(ChannelsName(channels)));
        const Image kept = PatternImage(1031, 333, channels);
        Image discarded = CopyImage(kept);
        const std::string expected = WrittenJpeg(kept, nullptr, L"kept");
        ASSERT_GT(expected.size(), 1000u);
        EXPECT_EQ(expected, WrittenJpeg(discarded, &discarded, L"discarded"));
        // Only the last page, which the last row's end shares with nothing
        // after it, may still be held.
        EXPECT_GE(FirstCommittedByte(discarded, 0), discarded.Bytes() - PageSize());
    }
}

} // namespace
