// The table of formats against what fxhost does with files: every format it
// says it writes is written under each of its extensions and read back, a
// picture it says it cannot hold is refused before anything is written, and
// the save dialog's list and the help name every written extension.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/host_error.h"
#include "fxhost_run.h"
#include "image/codecs/wic_io.h"
#include "image/formats.h"
#include "image/image.h"
#include "image/image_io.h"
#include "image/output_file.h"

namespace
{

// Every byte gets i * 37 with the low eight bits kept, so neighbouring bytes differ and a picture
// is never one flat colour: byte 6 is 222, and byte 7 is 259 - 256 = 3.
Image SmallPicture(int channels)
{
    Image image = AllocateImage(5, 3, channels);
    for (size_t i = 0; i < image.Bytes(); ++i)
        image.pixels[i] = (uint8_t)(i * 37);
    return image;
}

// Formats that are not written are in the list too, so callers test info->written themselves. The
// pointers lead into the table itself; nothing is copied.
std::vector<const FormatInfo*> AllFormats()
{
    std::vector<const FormatInfo*> formats;
    for (const FormatInfo* info = FormatsBegin(); info != FormatsEnd(); ++info)
        formats.push_back(info);
    return formats;
}

// Unused slots of the extensions array are null and are skipped. The texts come without their dot,
// which callers put in front themselves.
std::vector<std::wstring> ExtensionsOf(const FormatInfo& info)
{
    std::vector<std::wstring> extensions;
    for (const wchar_t* extension : info.extensions)
        if (extension)
            extensions.push_back(extension);
    return extensions;
}

TEST(FormatTable, EachWrittenFormatWritesWhatItHoldsAndRefusesTheRest)
{
    // Declared before the folder and the pictures, so it is destroyed after them and lasts for
    // every write and read of the test.
    ComSession com;
    ScratchFolder folder;
    for (const FormatInfo* info : AllFormats()) {
        if (!info->written)
            continue;
        for (const std::wstring& extension : ExtensionsOf(*info)) {
            // Upper case names the same format.
            std::wstring upper = extension;
            // Changes the counted characters in place, so the length stays the same and the copy
            // can be used as a name at once.
            CharUpperBuffW(&upper[0], (DWORD)upper.size());
            for (const std::wstring& spelt : {extension, upper}) {
                const std::wstring name = L"out." + spelt;
                EXPECT_EQ(OutputFormatOf(name), info->format) << Narrow(name);
            }
            for (int channels : {1, 3, 4}) {
                // The channel count is part of the name (c1, c3, c4), so a refused write is
                // checked against a path that the other channel counts of this extension have not
                // used.
                const std::wstring path =
                    folder.Path(L"c" + std::to_wstring(channels) + L"." + extension);
                SCOPED_TRACE(Narrow(path));
                if (!FormatHolds(*info, channels)) {
                    // Two things are checked: the error itself, and that no file stays behind
                    // under the refused name.
                    EXPECT_THROW(WriteImage(path, SmallPicture(channels)), HostError);
                    EXPECT_FALSE(FileExists(path));
                    continue;
                }
                WriteImage(path, SmallPicture(channels));
                const Image back = ReadImage(path);
                EXPECT_EQ(back.width, 5);
                EXPECT_EQ(back.height, 3);
                // A format that drops alpha gives a four-channel picture back with three channels;
                // one and three channels come back as they were. Pixel values are not compared, so
                // a lossy format passes as well.
                const int expected = info->dropsAlpha && channels == 4 ? 3 : channels;
                EXPECT_EQ(back.channels, expected);
            }
        }
    }
    // Only a written format's extension names an output.
    for (const wchar_t* name : {L"out.bmp", L"out.gif", L"out", L"out.png.txt", L"out."})
        EXPECT_THROW(OutputFormatOf(name), HostError) << Narrow(name);
}

// The dialog's list: pairs of zero-ended texts, a zero after the last.
std::vector<std::pair<std::wstring, std::wstring>> FilterEntries(const std::wstring& filter)
{
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    size_t at = 0;
    // An empty text where the next pair would begin is the end of the list. For "A", zero, "*.a",
    // zero, zero the first pair ends at 1 and 5, the next would start at 6, and the zero there
    // stops the loop.
    while (at < filter.size() && filter[at] != L'\0') {
        const size_t shownEnd = filter.find(L'\0', at);
        const size_t patternsEnd = filter.find(L'\0', shownEnd + 1);
        // When no zero follows the shown text, shownEnd + 1 wraps round to 0 and the second search
        // starts at the front again. Its result means nothing then, which is why shownEnd is
        // tested as well.
        if (shownEnd == std::wstring::npos || patternsEnd == std::wstring::npos)
            break;
        entries.push_back({filter.substr(at, shownEnd - at),
                           filter.substr(shownEnd + 1, patternsEnd - shownEnd - 1)});
        at = patternsEnd + 1;
    }
    // After a whole list, at stands on the closing zero, which must be the last character: 6 + 1 =
    // 7 for the seven characters of the example above.
    EXPECT_EQ(at + 1, filter.size()) << "the list does not end in one more zero";
    return entries;
}

TEST(FormatTable, TheSaveDialogAndTheHelpNameEveryWrittenExtension)
{
    const auto entries = FilterEntries(OutputFilterText());
    // With no entries the last loop of this test would have nothing to check and would pass.
    ASSERT_FALSE(entries.empty());
    const std::string help = FormatTableText();
    for (const FormatInfo* info : AllFormats()) {
        SCOPED_TRACE(info->name);
        // The blanks on both sides keep a short name from being found inside a longer word of the
        // help.
        EXPECT_NE(help.find(std::string("  ") + info->name + " "), std::string::npos) << help;
        for (const std::wstring& extension : ExtensionsOf(*info)) {
            EXPECT_NE(help.find(" ." + Narrow(extension)), std::string::npos);
            if (!info->written)
                continue;
            // The format's own entry of the list holds the extension's pattern.
            const int index = OutputFilterIndex(info->format);
            // The index counts from 1, so entry index - 1 is read below. Both limits are
            // assertions that end the test, because an index outside them would read past the
            // vector.
            ASSERT_GE(index, 1);
            ASSERT_LE(index, (int)entries.size());
            // A semicolon at both ends lets the first and last pattern match like the middle ones,
            // and keeps "*.tif" from being found in "*.tiff": the search is for ";*.tif;" in
            // ";*.tif;*.tiff;".
            const std::wstring patterns = L";" + entries[index - 1].second + L";";
            EXPECT_NE(patterns.find(L";*." + extension + L";"), std::wstring::npos)
                << Narrow(entries[index - 1].second);
            EXPECT_NE(WrittenExtensionsText().find("." + Narrow(extension)), std::string::npos);
        }
    }
    for (const auto& entry : entries)
        EXPECT_NE(entry.first.find(L"(*."), std::wstring::npos) << Narrow(entry.first);
}

} // namespace
