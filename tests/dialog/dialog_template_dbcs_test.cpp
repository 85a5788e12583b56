// The finished template on a double-byte enabled system (the test runs with
// a Japanese locale, ANSI code page 932): the double-byte face at 9 points,
// whatever the host gives.
#include <gtest/gtest.h>

#include "dialog/dialog_template.h"
#include "template_expectations.h"

TEST(LoadDialogTemplateDoubleByte, TakesTheDoubleByteFaceAtNinePoints)
{
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_NE(GetSystemMetrics(SM_DBCSENABLED), 0);
    const std::vector<BYTE> resource = DialogResourceBytes(101);
    const DWORD size = (DWORD)resource.size();
    // Full-width M and S, a space, then go, shi, small tsu and ku in katakana.
    const std::wstring face = L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF";
    for (WORD points : {8, 10, 24}) {
        SCOPED_TRACE(points);
        HGLOBAL handle = LoadDialogTemplate(101, "Arial", points);
        ASSERT_NE(handle, nullptr);
        const BYTE* finished = (const BYTE*)GlobalLock(handle);
        const ParsedTemplate t = ParseDialogTemplate(finished, size + kSpareBytes);
        ASSERT_TRUE(t.ok) << t.error;
        EXPECT_EQ(t.style, kFinishedStyle);
        EXPECT_EQ(t.pointSize, 9);
        EXPECT_EQ(t.face, face);
        EXPECT_EQ(t.fontLength, 18u) << "point size and eight UTF-16 units";
        ExpectItemsMoved(resource, finished, size + kSpareBytes, AlignUp4(kFontEntryOffset + 18));
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
}
