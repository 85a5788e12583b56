// The test kit's own promises, which the other tests rely on: fence pages
// are counted exactly where a block ends, opened pages close again, the
// built module is found beside the program, and a handed-over block is
// judged as the host's release sees it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "fenced_memory.h"
#include "module_library.h"

namespace
{

// One access at an offset from a block's first byte.
void Touch(const FencedBlock& block, ptrdiff_t offset, bool write)
{
    volatile uint8_t* at = block.data() + offset;
    if (write)
        *at = 0x55;
    else
        (void)*at;
}

TEST(FencedBlock, CountsTouchesJustOutsideItsBytes)
{
    const struct {
        const char* what;
        size_t bytes;
        bool atStart;
        ptrdiff_t offset;
        bool write;
        int touches;
    } cases[] = {
        {"last byte", 10, false, 9, false, 0},
        {"one past the end", 10, false, 10, false, 1},
        {"a write past the end", 10, false, 10, true, 1},
        {"last byte of a full page", 4096, false, 4095, true, 0},
        {"one past a full page", 4096, false, 4096, false, 1},
        {"first byte, fenced at the start", 10, true, 0, false, 0},
        {"one before the start", 10, true, -1, false, 1},
        {"a write before the start", 10, true, -1, true, 1},
        {"an empty block's first byte", 0, false, 0, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FencedBlock block(c.bytes, c.atStart);
        FenceWatch watch;
        Touch(block, c.offset, c.write);
        EXPECT_EQ(watch.Take(), c.touches);
    }
}

TEST(FencedBlock, StartsAsZeros)
{
    FencedBlock block(5000, true);
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(block.data()[i], 0) << "byte " << i;
}

TEST(FencedBlock, PlacesATextWithItsZeroLastBeforeTheFence)
{
    FencedBlock block(64);
    const char* text = block.PlaceText("abc");
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(text + 4, (const char*)block.data() + block.size());
    FenceWatch watch;
    (void)*(volatile const char*)(text + 4);
    EXPECT_EQ(watch.Take(), 1);
}

// An opened page stays open until Take, which closes it wiped: every touch
// after a Take is seen, and a stray write leaves nothing for the next read.
TEST(FenceWatch, TakeClosesTheOpenedPagesWiped)
{
    FencedBlock block(16);
    FenceWatch watch;
    Touch(block, 16, true);
    Touch(block, 17, false);
    EXPECT_EQ(watch.Take(), 1) << "the page is open after the first touch";
    EXPECT_EQ(watch.Take(), 0);
    EXPECT_EQ(block.data()[16], 0) << "read through a fresh touch";
    EXPECT_EQ(watch.Take(), 1);
}

TEST(FenceWatch, TheInnermostWatchCounts)
{
    FencedBlock block(16);
    FenceWatch outer;
    {
        FenceWatch inner;
        Touch(block, 16, false);
        EXPECT_EQ(inner.Take(), 1);
    }
    EXPECT_EQ(outer.Take(), 0);
    Touch(block, 16, false);
    EXPECT_EQ(outer.Take(), 1);
}

TEST(FenceWatch, TouchesStayCountedAfterTheBlockIsGone)
{
    FenceWatch watch;
    {
        FencedBlock block(16);
        Touch(block, 16, false);
    }
    EXPECT_EQ(watch.Take(), 1);
}

TEST(FencedText, EndsWithItsZeroAtTheFence)
{
    const FencedText text("ripple");
    EXPECT_STREQ(text.get(), "ripple");
    EXPECT_EQ(text.end(), text.get() + 7);
    FenceWatch watch;
    (void)*(volatile const char*)(text.end() - 1);
    EXPECT_EQ(watch.Take(), 0);
    (void)*(volatile const char*)text.end();
    EXPECT_EQ(watch.Take(), 1);
}

TEST(ModuleLibrary, LoadsTheBuiltModuleFromBesideTheProgram)
{
    ModuleLibrary library;
    ASSERT_TRUE(library.Loaded()) << "error " << library.LoadError();
    EXPECT_EQ(library.LoadError(), 0u);
    EXPECT_EQ(library.Path(), BesideProgram(kModuleFile));
    char loaded[MAX_PATH] = "";
    GetModuleFileNameA(library.handle(), loaded, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(loaded, library.Path().c_str()), 0) << loaded;
    EXPECT_NE(library.Export<FXQueryFn>("FXQuery"), nullptr);
    EXPECT_EQ(library.Export<FXQueryFn>("FXNoSuchExport"), nullptr);
    EXPECT_TRUE(library.StillLoaded());
    EXPECT_TRUE(library.Free());
    EXPECT_FALSE(library.StillLoaded());
    EXPECT_FALSE(library.Free()) << "nothing left to free";
    EXPECT_EQ(library.Export<FXQueryFn>("FXQuery"), nullptr);
}

TEST(ModuleLibrary, AMissingFileIsReportedNotLoaded)
{
    const ModuleLibrary library("NoSuchModule.dll");
    EXPECT_FALSE(library.Loaded());
    EXPECT_EQ(library.LoadError(), (DWORD)ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(library.Export<FXQueryFn>("FXQuery"), nullptr);
}

// Only a moveable block locked exactly once is what a module hands over.
TEST(FreeModuleBlock, AcceptsOnlyABlockLockedOnce)
{
    const struct {
        const char* what;
        UINT flags;
        int locks;
        bool accepted;
    } cases[] = {
        {"moveable, locked once", GMEM_MOVEABLE, 1, true},
        {"moveable, locked twice", GMEM_MOVEABLE, 2, false},
        {"fixed", GMEM_FIXED, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HGLOBAL handle = GlobalAlloc(c.flags, 144);
        ASSERT_NE(handle, nullptr);
        void* block = nullptr;
        for (int i = 0; i < c.locks; ++i)
            block = GlobalLock(handle);
        EXPECT_EQ(FreeModuleBlock(block), c.accepted);
    }
    EXPECT_FALSE(FreeModuleBlock(nullptr));
}

} // namespace
