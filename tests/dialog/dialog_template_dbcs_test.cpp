// The finished template and the dialog on a double-byte enabled system (the
// test runs with a Japanese locale, ANSI code page 932): the double-byte face
// at 9 points, whatever the host gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include <fx/module_exports.h>

#include "dialog/dialog_template.h"
#include "dialog/parms_phase.h"
#include "resource_ids.h"
#include "template_expectations.h"
#include "test_windows.h"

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

// The dialog manager reads the finished template: the items moved behind the
// double-byte face come out as the nine controls with their texts.
TEST(ParmsPhaseDoubleByte, OpensTheDialogFromTheFinishedTemplate)
{
    RegisterTrackbars();
    HostWindows windows;
    FXParmsContext context = {};
    context.parentWindow = windows.host;
    strcpy(context.faceName, "Arial");
    context.pointSize = 10;
    ASSERT_EQ(FXBeginParms(&context, "45 0 250 1"), 1);
    ASSERT_NE(ParmsDialog, nullptr);
    int controls = 0;
    for (HWND child = GetWindow(ParmsDialog, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        ++controls;
    EXPECT_EQ(controls, 9);
    char text[64] = "";
    GetDlgItemTextA(ParmsDialog, IDC_HELP_BUTTON, text, sizeof text);
    EXPECT_STREQ(text, "Circular Ripple");
    GetDlgItemTextA(ParmsDialog, IDC_DEGREES_LABEL, text, sizeof text);
    EXPECT_STREQ(text, "45");
    EXPECT_EQ(SendDlgItemMessageA(ParmsDialog, IDC_WIDTH_SLIDER, TBM_GETPOS, 0, 0), 250);
    EXPECT_EQ(FXEndParms(&context), 1);
}
