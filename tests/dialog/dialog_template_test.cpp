// Template 101 as built, and the finished template with the host's font
// written in, on a system that is not double-byte enabled.
#include <gtest/gtest.h>

#include <cstring>

#include "dialog/dialog_template.h"
#include "fenced_memory.h"
#include "template_expectations.h"

namespace
{

void ExpectHeaderKept(const ParsedTemplate& t, DWORD style)
{
    EXPECT_EQ(t.style, style);
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.count, 9);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 106);
    EXPECT_EQ(t.cy, 130);
    EXPECT_FALSE(t.menu.isOrdinal);
    EXPECT_TRUE(t.menu.name.empty());
    EXPECT_FALSE(t.windowClass.isOrdinal);
    EXPECT_TRUE(t.windowClass.name.empty());
    EXPECT_TRUE(t.title.empty());
    EXPECT_EQ(t.fontOffset, kFontEntryOffset);
}

} // namespace

TEST(DialogTemplateResource, HoldsTheNineControlsAsDefined)
{
    const std::vector<BYTE> bytes = DialogResourceBytes(101);
    ASSERT_FALSE(bytes.empty());
    const ParsedTemplate t = ParseDialogTemplate(bytes.data(), (DWORD)bytes.size());
    ASSERT_TRUE(t.ok) << t.error;
    ExpectHeaderKept(t, kTemplateStyle);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.face, kPlaceholderFace);
    ASSERT_EQ(t.items.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const ExpectedItem& e = kExpectedItems[i];
        const TemplateItem& item = t.items[i];
        EXPECT_EQ(item.id, e.id);
        EXPECT_EQ(item.style, e.style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.x, e.x);
        EXPECT_EQ(item.y, e.y);
        EXPECT_EQ(item.cx, e.cx);
        EXPECT_EQ(item.cy, e.cy);
        EXPECT_EQ(item.windowClass.isOrdinal, e.classOrdinal != 0);
        if (e.classOrdinal)
            EXPECT_EQ(item.windowClass.ordinal, e.classOrdinal);
        else // the resource compiler stores class names in capitals
            EXPECT_TRUE(SameClassName(item.windowClass.name, e.className));
        EXPECT_FALSE(item.text.isOrdinal);
        EXPECT_EQ(item.text.name, e.text);
        EXPECT_TRUE(item.creationData.empty());
    }
    EXPECT_EQ(t.items.back().end, bytes.size()) << "nothing follows the last control";
}

TEST(LoadDialogTemplate, WritesAShortHostFaceAndMovesTheItemsBack)
{
    ASSERT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
    const std::vector<BYTE> resource = DialogResourceBytes(101);
    const DWORD size = (DWORD)resource.size();
    HGLOBAL handle = LoadDialogTemplate(101, "Arial", 10);
    ASSERT_NE(handle, nullptr);
    EXPECT_GE(GlobalSize(handle), size + kSpareBytes);
    EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 0u) << "returned unlocked";
    const BYTE* finished = (const BYTE*)GlobalLock(handle);
    const ParsedTemplate t = ParseDialogTemplate(finished, size + kSpareBytes);
    ASSERT_TRUE(t.ok) << t.error;
    ExpectHeaderKept(t, kFinishedStyle);
    EXPECT_EQ(t.pointSize, 10);
    EXPECT_EQ(t.face, L"Arial");
    EXPECT_EQ(t.fontLength, 14u) << "point size and six UTF-16 units";
    ExpectItemsMoved(resource, finished, size + kSpareBytes, AlignUp4(kFontEntryOffset + 14));
    for (DWORD i = size; i < size + kSpareBytes; ++i)
        ASSERT_EQ(finished[i], 0) << "spare byte " << i - size;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// A template without a font entry of its own (the test program's resource
// 901, no menu, class or title) comes out with DS_SETFONT only when it got an
// entry; WS_SYSMENU and DS_CONTEXTHELP are added either way.
TEST(LoadDialogTemplate, SetsDsSetFontOnlyWithTheFontEntryItWrote)
{
    ASSERT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
    const std::vector<BYTE> resource = DialogResourceBytes(901);
    ASSERT_FALSE(resource.empty());
    const DWORD size = (DWORD)resource.size();
    DWORD style;
    memcpy(&style, resource.data(), sizeof style);
    ASSERT_EQ(style & DS_SETFONT, 0u);
    const struct {
        const char* face;
        bool written;
    } cases[] = {
        {"Arial", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", false},  // the items would not fit
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", false}, // too long for the buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        HGLOBAL handle = LoadDialogTemplate(901, c.face, 10);
        ASSERT_NE(handle, nullptr);
        const BYTE* finished = (const BYTE*)GlobalLock(handle);
        const ParsedTemplate t = ParseDialogTemplate(finished, size + kSpareBytes);
        ASSERT_TRUE(t.ok) << t.error;
        EXPECT_EQ(t.style, style | WS_SYSMENU | DS_CONTEXTHELP | (c.written ? DS_SETFONT : 0));
        EXPECT_EQ(t.face, c.written ? L"Arial" : L"");
        ExpectItemsMoved(resource, finished, size + kSpareBytes,
                         c.written ? AlignUp4(kFontEntryOffset + 14) : kFontEntryOffset);
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
}

TEST(LoadDialogTemplate, MissingResourceGivesNull)
{
    EXPECT_EQ(LoadDialogTemplate(4321, "Arial", 10), nullptr);
}

// Faces from empty to 31 characters, on a working copy that ends right before
// a no-access page.
TEST(SetTemplateFont, MovesTheItemsToTheBoundaryAfterTheNewEntry)
{
    const std::vector<BYTE> resource = DialogResourceBytes(101);
    const DWORD size = (DWORD)resource.size();
    const struct {
        const char* face;
        WORD points;
    } cases[] = {
        {"", 8},
        {"A", 12},
        {"Arial", 10},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 9},       // as long as the placeholder
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZa", 11},     // one longer
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", 72}, // 31 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        FencedBlock copy(size + kSpareBytes);
        memcpy(copy.data(), resource.data(), size);
        SetTemplateFont(copy.data(), size, c.face, c.points);
        const ParsedTemplate t = ParseDialogTemplate(copy.data(), size + kSpareBytes);
        ASSERT_TRUE(t.ok) << t.error;
        ExpectHeaderKept(t, kTemplateStyle);
        const DWORD length = 2 + 2 * ((DWORD)strlen(c.face) + 1);
        EXPECT_EQ(t.pointSize, c.points);
        EXPECT_EQ(t.face, std::wstring(c.face, c.face + strlen(c.face)));
        EXPECT_EQ(t.fontLength, length);
        ExpectItemsMoved(resource, copy.data(), size + kSpareBytes,
                         AlignUp4(kFontEntryOffset + length));
    }
}

TEST(SetTemplateFont, AFaceTooLongForTheBufferKeepsTheTemplatesOwnEntry)
{
    const std::vector<BYTE> resource = DialogResourceBytes(101);
    const DWORD size = (DWORD)resource.size();
    for (const char* face : {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", // 32 characters
                             "a face name far longer than any host's dialog font field"}) {
        SCOPED_TRACE(face);
        FencedBlock copy(size + kSpareBytes);
        memcpy(copy.data(), resource.data(), size);
        SetTemplateFont(copy.data(), size, face, 10);
        EXPECT_EQ(memcmp(copy.data(), resource.data(), size), 0);
        for (DWORD i = size; i < size + kSpareBytes; ++i)
            ASSERT_EQ(copy.data()[i], 0);
    }
}

// Template 101 without its font entry: the items follow the empty title,
// which ends on a 4-byte boundary.
static std::vector<BYTE> FontlessTemplate()
{
    const std::vector<BYTE> resource = DialogResourceBytes(101);
    const ParsedTemplate original = ParseDialogTemplate(resource.data(), (DWORD)resource.size());
    if (!original.ok || kFontEntryOffset % 4 != 0)
        return {};
    std::vector<BYTE> fontless = resource;
    fontless.erase(fontless.begin() + kFontEntryOffset,
                   fontless.begin() + original.items[0].offset);
    const DWORD style = kTemplateStyle & ~DS_SETFONT;
    memcpy(fontless.data(), &style, sizeof style);
    return fontless;
}

// A template without a font entry of its own gets one (DS_SETFONT set, the
// items moved from right after the title to the boundary after the entry)
// when the items still end within the copy's spare bytes; otherwise it is
// left as it is, with nothing written past the copy.
TEST(SetTemplateFont, AddsAFontEntryToATemplateWithoutOneWhenTheItemsFit)
{
    const std::vector<BYTE> fontless = FontlessTemplate();
    ASSERT_FALSE(fontless.empty());
    const DWORD size = (DWORD)fontless.size();
    const struct {
        const char* face;
        bool written;
    } cases[] = {
        {"Arial", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", true},    // 30: the items move by all 64 spare bytes
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", false},  // 31: they would need 68
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", false}, // 32: too long for the buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        FencedBlock copy(size + kSpareBytes);
        memcpy(copy.data(), fontless.data(), size);
        SetTemplateFont(copy.data(), size, c.face, 10);
        const ParsedTemplate t = ParseDialogTemplate(copy.data(), size + kSpareBytes);
        ASSERT_TRUE(t.ok) << t.error;
        if (!c.written) {
            EXPECT_EQ(memcmp(copy.data(), fontless.data(), size), 0);
            for (DWORD i = size; i < size + kSpareBytes; ++i)
                ASSERT_EQ(copy.data()[i], 0) << "spare byte " << i - size;
            continue;
        }
        const DWORD length = 2 + 2 * ((DWORD)strlen(c.face) + 1);
        ExpectHeaderKept(t, kTemplateStyle);
        EXPECT_EQ(t.pointSize, 10);
        EXPECT_EQ(t.face, std::wstring(c.face, c.face + strlen(c.face)));
        EXPECT_EQ(t.fontLength, length);
        ExpectItemsMoved(fontless, copy.data(), size + kSpareBytes,
                         AlignUp4(kFontEntryOffset + length));
    }
}
