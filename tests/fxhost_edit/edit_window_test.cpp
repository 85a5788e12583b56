// fxhost edit's window driven in-process under the null driver, with the
// built module: the dialog in the panel, the live preview following the
// dialog, cancellation, Before/After, Apply and Close. Renders are compared
// with fxhost apply run as a separate process on the same parameters.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "edit/preview/preview_image.h"
#include "edit_test_images.h"
#include "edit_window_fixture.h"
#include "iat_patch.h"
#include "image/codecs/metadata/metadata.h"
#include "image/image_io.h"

namespace
{

TEST_F(EditWindowTest, TheDialogLivesInThePanelWithTheHostFontAndTheGivenParameters)
{
    Open(120, 90, "45 0 60 1");
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(GetParent(Dialog()), m_window->Panel());
    EXPECT_EQ(GetParent(m_window->Panel()), m_window->Window());
    EXPECT_EQ(GetDlgItemInt(Dialog(), kWidthLabel, nullptr, FALSE), 60u);
    EXPECT_EQ(IsDlgButtonChecked(Dialog(), kClockwiseBox), 0u);
    LOGFONTA font;
    ASSERT_TRUE(GetObjectA((HFONT)SendMessageW(Dialog(), WM_GETFONT, 0, 0), sizeof font, &font));
    EXPECT_STREQ(font.lfFaceName, SystemDialogFont().face);
    EXPECT_EQ(m_window->Parms().Text().value_or(""), "45 0 60 1");
}

// The preview renders what the dialog shows, again after each change and
// only then, and equals the full-size render of those parameters (the
// picture fits, so the preview is not scaled).
TEST_F(EditWindowTest, ThePreviewFollowsTheDialog)
{
    Open(160, 120);
    ASSERT_TRUE(m_window->RefreshPreview(true));
    EXPECT_NE(m_window->StatusText().find(L"\"90 1 100 0\""), std::wstring::npos);
    EXPECT_FALSE(m_window->RefreshPreview(true)) << "nothing changed, yet it rendered again";
    EXPECT_EQ(ImageDifference(ApplyRender("90 1 100 0"), m_window->Preview().Shown()), "");

    DragSlider(kWidthSlider, 250);
    SendDlgItemMessageW(Dialog(), kClockwiseBox, BM_CLICK, 0, 0);
    Drain();
    ASSERT_TRUE(m_window->RefreshPreview(true));
    const std::wstring status = m_window->StatusText();
    EXPECT_NE(status.find(L"\"90 0 250 0\""), std::wstring::npos) << Narrow(status);
    EXPECT_NE(status.find(L"render"), std::wstring::npos) << Narrow(status);
    EXPECT_EQ(ImageDifference(ApplyRender("90 0 250 0"), m_window->Preview().Shown()), "");
}

// Input that waits in the queue cancels a render through the progress
// callback; the picture shown stays the last completed one.
TEST_F(EditWindowTest, WaitingInputCancelsTheRender)
{
    Open(160, 120);
    PreviewPane& preview = m_window->Preview();
    const std::optional<std::string> text("90 1 100 0");
    PostMessageW(m_window->Window(), WM_NULL, 0, 0);
    EXPECT_EQ(preview.Render(text, true), PreviewPane::RenderResult::Cancelled);
    EXPECT_EQ(ImageDifference(m_image, preview.Shown()), "") << "a cancelled render was shown";
    // Not cancellable (the screenshot's render), or nothing waiting: done.
    EXPECT_EQ(preview.Render(text, false), PreviewPane::RenderResult::Done);
    Drain();
    EXPECT_EQ(preview.Render(std::string("30 1 20 1"), true), PreviewPane::RenderResult::Done);
    EXPECT_NE(ImageDifference(m_image, preview.Shown()), "");
    // The message loop renders again after a cancelled render.
    DragSlider(kWidthSlider, 40);
    PostMessageW(m_window->Window(), WM_NULL, 0, 0);
    EXPECT_TRUE(m_window->RefreshPreview(true));
    EXPECT_EQ(m_window->StatusText().find(L"\"90 1 40 0\""), std::wstring::npos);
    Drain();
    EXPECT_TRUE(m_window->RefreshPreview(true));
    EXPECT_NE(m_window->StatusText().find(L"\"90 1 40 0\""), std::wstring::npos);
}

// A smaller window gets a smaller scaled copy, rendered again, whose
// effect rectangle still covers the whole copy.
TEST_F(EditWindowTest, ThePreviewFitsTheWindowAfterAResize)
{
    Open(400, 300);
    ASSERT_TRUE(m_window->RefreshPreview(true));
    ASSERT_EQ(m_window->Preview().Scaled().width, 400);
    RECT window;
    GetWindowRect(m_window->Window(), &window);
    SetWindowPos(m_window->Window(), nullptr, 0, 0, window.right - window.left - 200,
                 window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(m_window->RefreshPreview(true));
    const Image& scaled = m_window->Preview().Scaled();
    RECT pane;
    GetClientRect(m_window->Preview().Window(), &pane);
    EXPECT_LT(scaled.width, 400);
    EXPECT_LE(scaled.width, pane.right);
    EXPECT_LE(scaled.height, pane.bottom);
    EXPECT_NEAR((double)scaled.width / scaled.height, 400.0 / 300.0, 0.02);
    const EffectRect rect = m_window->Preview().ScaledEffectRect();
    EXPECT_EQ(rect.right, scaled.width - 1);
    EXPECT_EQ(rect.bottom, scaled.height - 1);
    EXPECT_NE(ImageDifference(ScaledToFit(m_image, scaled.width, scaled.height),
                              m_window->Preview().Shown()),
              "")
        << "the smaller copy was not rendered";
}

TEST_F(EditWindowTest, BeforeAfterShowsTheOriginalAndTheEffectInTurn)
{
    Open(160, 120);
    m_window->RefreshPreview(false);
    const Image after = ApplyRender("90 1 100 0");
    EXPECT_EQ(ImageDifference(after, m_window->Preview().Shown()), "");
    SendMessageW(m_window->Window(), WM_COMMAND, MAKEWPARAM(kIdBeforeAfter, BN_CLICKED), 0);
    EXPECT_EQ(ImageDifference(m_image, m_window->Preview().Shown()), "");
    EXPECT_NE(m_window->StatusText().find(L"original"), std::wstring::npos);
    SendMessageW(m_window->Window(), WM_COMMAND, MAKEWPARAM(kIdBeforeAfter, BN_CLICKED), 0);
    EXPECT_EQ(ImageDifference(after, m_window->Preview().Shown()), "");
}

// A value beyond a slider's range shows the slider at its end, while the
// module keeps the value and the effect uses it: the status line says so,
// until the slider is moved; degrees outside -360..360 and widths of 0 or
// below in the words of fxhost apply's warnings.
TEST_F(EditWindowTest, TheStatusNamesValuesBeyondTheSliders)
{
    struct Case {
        const char* params;
        const wchar_t* note; // none: no note
    };
    const Case cases[] = {
        {"400 1 100 0", L"the dialog shows degrees 400 at the slider's end; only the remainder "
                        L"of the division by 360 counts, so the module twists by 40 degrees"},
        {"-725 0 100 0", L"the dialog shows degrees -725 at the slider's end; only the remainder "
                         L"of the division by 360 counts, so the module twists by -5 degrees"},
        {"90 1 5 0", L"the dialog shows width 5 at the slider's end; the effect uses 5"},
        {"0 1 600 0", L"the dialog shows degrees 0 at the slider's end; the effect uses 0; "
                      L"the dialog shows width 600 at the slider's end; the effect uses 600"},
        {"90 1 0 0", L"the dialog shows width 0 at the slider's end; width 0 makes no rings: the "
                     L"module leaves the picture unchanged"},
        {"90 1 -20 0", L"the dialog shows width -20 at the slider's end; width -20 is negative: "
                       L"the module makes rings of width 20, twisted the other way (clockwise "
                       L"and counter-clockwise swapped)"},
        {"5 1 10 0", nullptr}, // beyond the other slider only
        {"90 1 100 0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Open(60, 40, c.params);
        ASSERT_EQ(m_window->Parms().Text().value_or(""), c.params) << "the module changed it";
        m_window->RefreshPreview(false);
        const std::wstring status = m_window->StatusText();
        if (c.note)
            EXPECT_NE(status.find(c.note), std::wstring::npos) << Narrow(status);
        else
            EXPECT_EQ(status.find(L"slider's end"), std::wstring::npos) << Narrow(status);
    }
    Open(60, 40, "400 1 100 0");
    DragSlider(kDegreesSlider, 200);
    m_window->RefreshPreview(false);
    EXPECT_EQ(m_window->StatusText().find(L"slider's end"), std::wstring::npos)
        << Narrow(m_window->StatusText());
}

// Apply renders the whole image, not the scaled preview, at the dialog's
// parameters and writes OUTPUT.
TEST_F(EditWindowTest, ApplyWritesTheFullSizeRender)
{
    Open(600, 400, nullptr, SIZE{150, 100});
    ASSERT_LT(m_window->Preview().Scaled().width, 600) << "the preview should be scaled";
    DragSlider(kWidthSlider, 30);
    SendMessageW(m_window->Window(), WM_COMMAND, MAKEWPARAM(kIdApply, BN_CLICKED), 0);
    const std::wstring status = m_window->StatusText();
    EXPECT_EQ(status.find(L"Wrote "), 0u) << Narrow(status);
    EXPECT_EQ(ImageDifference(ApplyRender("90 1 30 0"), ReadImage(m_options.apply.output)), "");
}

// Apply writes a JPEG at the quality of --jpeg-quality, read back from its
// quantisation tables.
TEST_F(EditWindowTest, ApplyWritesAJpegAtTheQualityAsked)
{
    Open(60, 40, nullptr, SIZE{800, 600}, L"input.png", L"output.jpg");
    for (int quality : {40, 97}) {
        SCOPED_TRACE(quality);
        m_options.apply.jpegQuality = quality;
        m_window->Apply();
        ASSERT_EQ(m_window->StatusText().find(L"Wrote "), 0u) << Narrow(m_window->StatusText());
        const Image written = ReadImage(m_options.apply.output);
        ASSERT_TRUE(written.metadata);
        EXPECT_EQ(written.metadata->jpegQuality, quality);
    }
}

TEST_F(EditWindowTest, ApplyNeverOverwritesTheInput)
{
    Open(60, 40);
    m_options.apply.output = m_options.apply.input;
    const std::string before = ReadBytes(m_options.apply.input);
    m_window->Apply();
    EXPECT_EQ(m_window->StatusText().find(L"Apply: "), 0u) << Narrow(m_window->StatusText());
    EXPECT_EQ(ReadBytes(m_options.apply.input), before);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_window->Window(), kIdApply)));
}

TEST_F(EditWindowTest, CloseEndsTheParameterPhase)
{
    Open(60, 40);
    HWND dialog = Dialog(), window = m_window->Window();
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdClose, BN_CLICKED), 0);
    EXPECT_FALSE(m_window->Parms().IsOpen());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(m_window->Parms().Text()) << "FXGetParms after FXEndParms";
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Every parameter text the module hands over is given back as the module
// allocated it: unlocked, then freed, by the host.
struct HostFrees {
    static void* s_real;
    static std::set<HGLOBAL> s_freed;
    static int s_frees;
    static int s_freesWhileLocked;
    static HGLOBAL WINAPI Free(HGLOBAL block)
    {
        ++s_frees;
        s_freesWhileLocked += (GlobalFlags(block) & GMEM_LOCKCOUNT) != 0;
        s_freed.insert(block);
        return ((decltype(&GlobalFree))s_real)(block);
    }
};
void* HostFrees::s_real = nullptr;
std::set<HGLOBAL> HostFrees::s_freed;
int HostFrees::s_frees = 0;
int HostFrees::s_freesWhileLocked = 0;

TEST_F(EditWindowTest, TheHostFreesEveryParameterText)
{
    HMODULE module = GetModuleHandleW(L"CircularRipple.dll");
    ASSERT_NE(module, nullptr);
    GlobalMemoryWatch watch(module);
    HostFrees::s_freed.clear();
    HostFrees::s_frees = HostFrees::s_freesWhileLocked = 0;
    HostFrees::s_real = PatchImport(GetModuleHandleW(nullptr), "kernel32.dll", "GlobalFree",
                                    (void*)&HostFrees::Free);
    ASSERT_NE(HostFrees::s_real, nullptr);
    Open(60, 40);
    m_window->RefreshPreview(true);
    DragSlider(kWidthSlider, 70);
    m_window->RefreshPreview(true);
    m_window->Close();
    PatchImport(GetModuleHandleW(nullptr), "kernel32.dll", "GlobalFree", HostFrees::s_real);
    // The refreshes read texts, and each went back unlocked.
    EXPECT_GE(HostFrees::s_frees, 2);
    EXPECT_EQ(HostFrees::s_freesWhileLocked, 0);
    for (HGLOBAL block : watch.Outstanding())
        EXPECT_EQ(HostFrees::s_freed.count(block), 1u) << "a block of the module's leaked";
}

// The module's help shows a message box owned by the parent of the window
// it was given: the host's top-level window, not the panel.
HWND g_helpOwner = nullptr;
LRESULT CALLBACK CloseHelpBox(int code, WPARAM wParam, LPARAM lParam)
{
    char name[16];
    if (code == HCBT_ACTIVATE && GetClassNameA((HWND)wParam, name, sizeof name) &&
        strcmp(name, "#32770") == 0) {
        g_helpOwner = GetWindow((HWND)wParam, GW_OWNER);
        PostMessageW((HWND)wParam, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(EditWindowTest, TheHelpBoxIsOwnedByTheHostWindow)
{
    Open(60, 40);
    g_helpOwner = nullptr;
    HHOOK hook = SetWindowsHookExW(WH_CBT, CloseHelpBox, nullptr, GetCurrentThreadId());
    SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(kHelpButton, BN_CLICKED),
                 (LPARAM)GetDlgItem(Dialog(), kHelpButton));
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_helpOwner, m_window->Window());
}

} // namespace
