// What fxhost.exe loads as it starts: every command pays for the DLLs it
// imports, so it imports only those that every command needs. The common
// controls, the save dialog and COM (with the DLLs they import in turn)
// are loaded by the commands that use them, when they first do.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "fxhost_run.h"
#include "test_images.h"

namespace
{

// The file offset of a relative virtual address of the image; 0 when no
// section holds it.
size_t FileOffset(const std::string& image, const IMAGE_NT_HEADERS32& nt, DWORD rva)
{
    const size_t sections = (size_t)((const char*)&nt - image.data()) + sizeof(DWORD) +
                            sizeof(IMAGE_FILE_HEADER) + nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER s;
        memcpy(&s, image.data() + sections + i * sizeof s, sizeof s);
        if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
            return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return 0;
}

// The names of the DLLs the image's import directory lists, in lower case.
std::vector<std::string> ImportedDlls(const std::string& image)
{
    IMAGE_DOS_HEADER dos;
    memcpy(&dos, image.data(), sizeof dos);
    const auto& nt = *(const IMAGE_NT_HEADERS32*)(image.data() + dos.e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    for (size_t at = FileOffset(image, nt, dir.VirtualAddress); at != 0;
         at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR entry;
        memcpy(&entry, image.data() + at, sizeof entry);
        if (!entry.Name)
            break;
        std::string name = image.data() + FileOffset(image, nt, entry.Name);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return (char)std::tolower(c); });
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FxhostStartup, ImportsOnlyTheDllsEveryCommandNeeds)
{
    const std::string image = ReadBytes(BuiltFile(L"fxhost.exe"));
    ASSERT_GT(image.size(), 4096u);
    const std::vector<std::string> expected = {"advapi32.dll", "gdi32.dll",    "kernel32.dll",
                                               "msvcrt.dll",   "orbfrm40.dll", "user32.dll"};
    EXPECT_EQ(expected, ImportedDlls(image));
}

// The commands that load those DLLs late still find them: the hidden
// parameter phase of a friendly option (the common controls) and a BMP
// read through WIC (COM).
TEST(FxhostStartup, CommandsLoadWhatTheyUseWhenTheyUseIt)
{
    ScratchFolder folder;
    WriteBmp(folder.Path(L"in.bmp"), PatternPicture(2, 1, 3));
    const FxhostRun run =
        folder.Run({L"apply", L"--quiet", L"--degrees", L"30", L"in.bmp", L"out.ppm"});
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("P6\n2 1\n255\n", ReadBytes(folder.Path(L"out.ppm")).substr(0, 11));
}

} // namespace
