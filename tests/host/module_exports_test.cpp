// The built module as a host loads it: its export and import tables, the
// capability query, the effect phase's private block, and the "fxdialog"
// class that lives from load to unload.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <fx/host_records.h>
#include <fx/module_exports.h>
#include <fx/orbfrm40.h>

#include "iat_patch.h"
#include "module_library.h"
#include "text/ripple_parms.h"

namespace
{

// Import tables may spell a library's name in either case, while the allowed set is in lower case.
// The lambda takes unsigned char because tolower is undefined for negative values other than EOF.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return (char)tolower(c); });
    return text;
}

// A module handle is the address where the image is mapped, so e_lfanew leads from it to the NT
// headers. The entry's VirtualAddress is relative to the same base, which is why the callers just
// add the two; this holds for a loaded module, not for the raw bytes of its file.
const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int entry)
{
    auto* base = (const BYTE*)module;
    auto* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    return nt->OptionalHeader.DataDirectory[entry];
}

// Returns the names and stores the size of the function table in *functions, which must not be
// null. The two are counted apart because a function exported by ordinal alone takes a place in
// that table but has no name.
std::set<std::string> ExportNames(HMODULE module, DWORD* functions)
{
    auto* base = (const BYTE*)module;
    const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    auto* exports = (const IMAGE_EXPORT_DIRECTORY*)(base + dir.VirtualAddress);
    auto* names = (const DWORD*)(base + exports->AddressOfNames);
    std::set<std::string> result;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        result.insert((const char*)(base + names[i]));
    *functions = exports->NumberOfFunctions;
    return result;
}

std::vector<std::string> ImportedLibraries(HMODULE module)
{
    auto* base = (const BYTE*)module;
    const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    std::vector<std::string> result;
    // The table carries no count: a descriptor whose Name is 0 ends it.
    for (auto* desc = (const IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); desc->Name;
         ++desc)
        result.push_back(Lower((const char*)(base + desc->Name)));
    return result;
}

class LoadedModule : public testing::Test
{
  protected:
    // A failed ASSERT here keeps the test body from running, so the tests call the five function
    // pointers without checking them again.
    void SetUp() override
    {
        ASSERT_NE(library_.handle(), nullptr) << "error " << library_.LoadError();
        query_ = library_.Export<FXQueryFn>("FXQuery");
        begin_ = library_.Export<FXBeginEffectFn>("FXBeginEffect");
        apply_ = library_.Export<FXApplyEffectFn>("FXApplyEffect");
        end_ = library_.Export<FXEndEffectFn>("FXEndEffect");
        getParms_ = library_.Export<FXGetParmsFn>("FXGetParms");
        ASSERT_TRUE(query_ && begin_ && apply_ && end_ && getParms_);
    }
    // A typed view of the context's block, not a copy: it is valid until FXEndEffect or the next
    // FXBeginEffect releases the block.
    const RippleParms* Block(const FXEffectContext& context)
    {
        return (const RippleParms*)context.privateBlock;
    }

    // Loaded for each test, freed after it.
    ModuleLibrary library_;
    // Members are initialised in the order of their declaration, so this must stay below library_.
    // It keeps the old handle value after library_.Free(), which the last test relies on.
    const HMODULE module_ = library_.handle();
    FXQueryFn query_;
    FXBeginEffectFn begin_;
    FXApplyEffectFn apply_;
    FXEndEffectFn end_;
    FXGetParmsFn getParms_;
};

TEST_F(LoadedModule, ExportsExactlyTheNineUndecorated)
{
    DWORD functions = 0;
    const std::set<std::string> expected = {
        "FXQuery",    "FXBeginEffect", "FXApplyEffect", "FXEndEffect",       "FXBeginParms",
        "FXEndParms", "FXGetParms",    "DlgProc",       "DllRegisterServer",
    };
    // This call also fills functions, so it must come before the next check. Nine names and nine
    // table entries together leave no room for a nameless export.
    EXPECT_EQ(ExportNames(module_, &functions), expected);
    EXPECT_EQ(functions, 9u) << "no export by ordinal alone";
}

TEST_F(LoadedModule, ImportsOnlySystemLibrariesAndTheFrameLibrary)
{
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                           "advapi32.dll", "msvcrt.dll", "orbfrm40.dll"};
    const std::vector<std::string> imports = ImportedLibraries(module_);
    EXPECT_FALSE(imports.empty());
    for (const std::string& name : imports)
        EXPECT_TRUE(allowed.count(name)) << "imports " << name;
    // Delay-loaded libraries stand in a directory of their own that ImportedLibraries does not
    // read. Address 0 means there is none, so nothing slips past the list above.
    EXPECT_EQ(Directory(module_, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress, 0u);
}

// The answer starts at -77, a value the query gives for none of these codes: finding it again
// after a result of 0 shows that a refused code leaves the caller's variable alone. The second
// argument must make no difference.
TEST_F(LoadedModule, QueryAnswersCodesZeroAndTwoOnly)
{
    const struct {
        int code, result, answer;
    } cases[] = {
        {0, 1, 1}, {2, 1, 2}, {1, 0, -77}, {3, 0, -77}, {-1, 0, -77}, {INT_MIN, 0, -77},
    };
    for (const auto& c : cases) {
        for (int unused : {0, 1, -1, 0x12345678}) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << ", second " << unused);
            int answer = -77;
            EXPECT_EQ(query_(c.code, unused, &answer), c.result);
            EXPECT_EQ(answer, c.answer);
        }
    }
}

// The text holds four numbers but the record has five fields: "45 0 20 1" fills the first, second,
// fourth and fifth, and the third does not come from the text. Numbers left out become 0, as "180"
// shows, whereas no text at all gives the defaults 90, 1, 100 and 0.
TEST_F(LoadedModule, BeginEffectHangsTheParametersOnTheContext)
{
    const struct {
        const char* text;
        RippleParms expected;
    } cases[] = {
        {nullptr, {90, 1, 219, 100, 0}},
        {"45 0 20 1", {45, 0, 221, 20, 1}},
        {"180", {180, 0, 217, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no text)");
        FXEffectContext context{};
        EXPECT_EQ(begin_(&context, c.text), 1);
        ASSERT_NE(context.privateBlock, nullptr);
        // Compares the raw bytes, so a field added to RippleParms needs a value in each expected
        // record too.
        EXPECT_EQ(memcmp(Block(context), &c.expected, sizeof c.expected), 0);
        HGLOBAL handle = GlobalHandle(context.privateBlock);
        ASSERT_NE(handle, nullptr);
        // The same size BlockAlloc's test expects for a request of 20 bytes.
        EXPECT_EQ(GlobalSize(handle), 32u);
        EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 1u);
        EXPECT_EQ(end_(&context), 1);
        EXPECT_EQ(context.privateBlock, nullptr);
    }
}

// A host may begin twice without an end in between. The watch is set on the module before the
// first call so that it sees both blocks, and the set must then hold just the handle of the block
// now on the context.
TEST_F(LoadedModule, SecondBeginReleasesTheFirstBlock)
{
    GlobalMemoryWatch watch(module_);
    FXEffectContext context{};
    ASSERT_EQ(begin_(&context, "10 1 5 0"), 1);
    ASSERT_EQ(begin_(&context, "300 0 7 1"), 1);
    const RippleParms second = {300, 0, 223, 7, 1};
    EXPECT_EQ(memcmp(Block(context), &second, sizeof second), 0);
    EXPECT_EQ(watch.Outstanding(), std::set<HGLOBAL>{GlobalHandle(context.privateBlock)})
        << "only the second block is held";
    end_(&context);
    EXPECT_TRUE(watch.Outstanding().empty());
}

// Shared by all tests of the program, so a test that reads it sets it to 0 first.
int progressCalls = 0;
int CountProgress(int, int, int)
{
    ++progressCalls;
    return 0;
}

// A small grey image, source and destination, with the context over all of it.
struct SmallImage {
    // The source runs from 0 to 240 in steps of 16 and so never contains the filler 0xAB (171):
    // even a plain copy of the source would show in the destination.
    unsigned char source[16], destination[16];
    // Both frames point into this object's own arrays, and the context points at the frames. A
    // copied SmallImage would still refer to the first one, so use it in place.
    CFrame sourceFrame{4, 4, 1, 1, 4, source};
    CFrame destinationFrame{4, 4, 1, 1, 4, destination};
    FXEffectContext context{};
    SmallImage()
    {
        for (int i = 0; i < 16; ++i) {
            source[i] = (unsigned char)(16 * i);
            destination[i] = 0xAB;
        }
        context.progress = &CountProgress;
        context.source = &sourceFrame;
        context.destination = &destinationFrame;
        context.pixelType = 1;
        // Right and bottom are the last column and row, not one past them: 0 to 3 covers the four
        // pixels each way. Left and top stay 0 from the context's initialiser.
        context.right = 3;
        context.bottom = 3;
    }
    bool DestinationUntouched() const
    {
        return std::all_of(destination, destination + 16,
                           [](unsigned char b) { return b == 0xAB; });
    }
};

// Without a block FXApplyEffect returns 0 before it reports progress or writes a pixel, both on a
// fresh context and after FXEndEffect has set the pointer back to null.
TEST_F(LoadedModule, ApplyWithoutBlockDoesNothing)
{
    SmallImage image;
    progressCalls = 0;
    EXPECT_EQ(apply_(&image.context), 0) << "before any FXBeginEffect";
    ASSERT_EQ(begin_(&image.context, nullptr), 1);
    EXPECT_EQ(end_(&image.context), 1);
    EXPECT_EQ(end_(&image.context), 1) << "a second FXEndEffect does nothing";
    EXPECT_EQ(image.context.privateBlock, nullptr);
    EXPECT_EQ(apply_(&image.context), 0) << "after FXEndEffect";
    EXPECT_EQ(progressCalls, 0);
    EXPECT_TRUE(image.DestinationUntouched());
}

// A host can apply several times between one begin and one end, so a run must neither move the
// block nor alter the record in it.
TEST_F(LoadedModule, ApplyKeepsTheBlockAndCanRepeat)
{
    SmallImage image;
    ASSERT_EQ(begin_(&image.context, "45 0 20 1"), 1);
    void* block = image.context.privateBlock;
    const RippleParms expected = {45, 0, 221, 20, 1};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(apply_(&image.context), 1) << "every row processed";
        EXPECT_EQ(image.context.privateBlock, block);
        EXPECT_EQ(memcmp(Block(image.context), &expected, sizeof expected), 0);
    }
    EXPECT_EQ(end_(&image.context), 1);
}

TEST_F(LoadedModule, BeginWithoutMemoryLeavesNoBlock)
{
    GlobalMemoryWatch watch(module_);
    for (bool failLock : {false, true}) {
        SCOPED_TRACE(failLock ? "lock fails" : "allocation fails");
        SmallImage image;
        ASSERT_EQ(begin_(&image.context, "1 2 3 4"), 1);
        // Set only after the first FXBeginEffect, which has to succeed so that there is an old
        // block to release. The null pointer left by the failed call is what keeps FXApplyEffect
        // from using freed memory.
        watch.FailAt(1, failLock);
        EXPECT_EQ(begin_(&image.context, "5 6 7 8"), 0);
        EXPECT_EQ(image.context.privateBlock, nullptr);
        EXPECT_TRUE(watch.Outstanding().empty()) << "the old block is released all the same";
        EXPECT_EQ(apply_(&image.context), 0);
        EXPECT_TRUE(image.DestinationUntouched());
        // Ends the forced failure, so the next begin shows that the context is still usable.
        watch.FailAt(0);
        EXPECT_EQ(begin_(&image.context, nullptr), 1) << "a later FXBeginEffect succeeds";
        EXPECT_EQ(end_(&image.context), 1);
    }
}

TEST_F(LoadedModule, GetParmsTextBelongsToTheHost)
{
    // The smallest int is written as a subtraction because 2147483648 alone does not fit an int.
    // It gives the first number its longest text, 11 characters. The third field, 222, does not
    // appear in the text.
    RippleParms record = {-2147483647 - 1, 1, 222, 100, 0};
    FXParmsContext context{};
    EXPECT_EQ(getParms_(&context), nullptr);
    context.parameters = &record;
    char* text = getParms_(&context);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "-2147483648 1 100 0");
    HGLOBAL handle = GlobalHandle(text);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE((void*)handle, (void*)text) << "a moveable block";
    // 144 is what BlockAlloc's test expects for a request of 128 bytes; the size does not follow
    // the length of the text.
    EXPECT_EQ(GlobalSize(handle), 144u);
    EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 1u);
    EXPECT_TRUE(FreeModuleBlock(text)) << "unlocked and freed by its pointer, as the host does";
}

// Class 32770 is the system's own dialog class. The module's class must match it in procedure,
// style, extra bytes, cursor and icon, and differ in its light grey background and its owner, the
// module.
TEST_F(LoadedModule, DialogClassLivesFromLoadToUnload)
{
    WNDCLASSA system, copy;
    ASSERT_TRUE(GetClassInfoA(nullptr, MAKEINTRESOURCEA(32770), &system));
    ASSERT_TRUE(GetClassInfoA(module_, "fxdialog", &copy));
    EXPECT_EQ(copy.hbrBackground, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    EXPECT_EQ(copy.hInstance, module_);
    EXPECT_EQ(copy.lpfnWndProc, system.lpfnWndProc);
    EXPECT_EQ(copy.style, system.style);
    EXPECT_EQ(copy.cbClsExtra, system.cbClsExtra);
    EXPECT_EQ(copy.cbWndExtra, system.cbWndExtra);
    EXPECT_EQ(copy.hCursor, system.hCursor);
    EXPECT_EQ(copy.hIcon, system.hIcon);

    // Windows does not remove a DLL's classes when the DLL is unloaded, so the class is gone only
    // if the module unregisters it. The check on GetModuleHandleA comes first because a module
    // still loaded elsewhere would rightly keep its class.
    const HMODULE unloaded = module_;
    ASSERT_TRUE(library_.Free());
    ASSERT_EQ(GetModuleHandleA(kModuleFile), nullptr);
    EXPECT_FALSE(GetClassInfoA(unloaded, "fxdialog", &copy));
}

} // namespace
