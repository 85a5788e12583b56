// fxhost edit from the keyboard: Tab and Shift+Tab walk through every tab
// stop of the module's dialog, the parameter line and every host button,
// the shortcuts act on the window, and the parameter line sets every
// parameter. Keys go through EditWindow::TranslateDialogMessage as the
// message loop hands them over.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "base/text_util.h"
#include "edit_test_images.h"
#include "edit_window_fixture.h"
#include "iat_patch.h"

namespace
{

// Holds keys down in the thread's keyboard state, which GetKeyState reads.
class HeldKeys
{
  public:
    explicit HeldKeys(std::vector<int> keys) : m_keys(std::move(keys)) { Set(0x80); }
    ~HeldKeys() { Set(0); }

  private:
    void Set(BYTE state)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        for (int key : m_keys)
            keys[key] = state;
        SetKeyboardState(keys);
    }
    std::vector<int> m_keys;
};

class KeyboardTest : public EditWindowTest
{
  protected:
    void SetUp() override
    {
        Open(160, 120);
        Show();
    }
    // A key press as the message loop sees it: to the window with the focus.
    bool Press(int key, UINT type = WM_KEYDOWN)
    {
        MSG message = {};
        message.hwnd = GetFocus() ? GetFocus() : m_window->Window();
        message.message = type;
        message.wParam = key;
        message.lParam = 1;
        return m_window->TranslateDialogMessage(&message);
    }
    // Alt+P, as a system key.
    void PressAltP()
    {
        HeldKeys alt({VK_MENU});
        EXPECT_TRUE(Press('P', WM_SYSKEYDOWN)) << "Alt+P was not used up";
    }
    // Typed characters, each handed on as the message loop does when the
    // window does not use it up.
    void Type(const std::string& text)
    {
        for (char c : text) {
            MSG message = {};
            message.hwnd = GetFocus();
            message.message = WM_CHAR;
            message.wParam = (unsigned char)c;
            message.lParam = 1;
            if (!m_window->TranslateDialogMessage(&message))
                DispatchMessageW(&message);
        }
    }
    HWND Line() { return m_window->ParameterLine(); }
    std::string LineText()
    {
        char text[256];
        GetWindowTextA(Line(), text, sizeof text);
        return text;
    }
    long SliderPosition(int id)
    {
        return (long)SendDlgItemMessageW(Dialog(), id, TBM_GETPOS, 0, 0);
    }
    // The controls that take the focus by Tab: the dialog's tab stops (the
    // template's WS_TABSTOP controls), the parameter line and the host's
    // buttons.
    std::set<HWND> TabStops()
    {
        std::set<HWND> stops;
        for (HWND c = GetWindow(Dialog(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if ((GetWindowLongW(c, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) ==
                (WS_TABSTOP | WS_VISIBLE))
                stops.insert(c);
        for (int id : {kIdParameterLine, kIdApply, kIdBeforeAfter, kIdSplit, kIdFit, kIdActualSize,
                       kIdClose})
            stops.insert(HostControl(id));
        return stops;
    }
    // The focus after each of count presses of Tab.
    std::vector<HWND> Walk(size_t count)
    {
        std::vector<HWND> visited;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_TRUE(Press(VK_TAB)) << "Tab was not used up";
            visited.push_back(GetFocus());
        }
        return visited;
    }
};

TEST_F(KeyboardTest, TabAndShiftTabCycleThroughTheDialogAndTheButtons)
{
    const std::set<HWND> stops = TabStops();
    ASSERT_GE(stops.size(), 9u)
        << "the dialog's help button and box, the parameter line, the host's six buttons";
    SetFocus(HostControl(kIdClose));
    const std::vector<HWND> forward = Walk(stops.size());
    EXPECT_EQ(std::set<HWND>(forward.begin(), forward.end()), stops)
        << "Tab missed a tab stop or stopped elsewhere";
    EXPECT_EQ(forward.back(), HostControl(kIdClose)) << "the cycle does not close";
    std::vector<HWND> backward;
    {
        HeldKeys shift({VK_SHIFT});
        backward = Walk(stops.size());
    }
    // Shift+Tab visits the same controls the other way round.
    std::vector<HWND> expected(forward.rbegin() + 1, forward.rend());
    expected.push_back(forward.back());
    EXPECT_EQ(backward, expected);
}

TEST_F(KeyboardTest, ShortcutsActOnTheWindow)
{
    struct Case {
        const char* name;
        int key;
        std::vector<int> held;
        std::function<bool()> done;
    };
    PreviewPane& preview = m_window->Preview();
    const Case cases[] = {
        {"B shows the original", 'B', {}, [&] { return preview.ShowsOriginal(); }},
        {"B again the effect", 'B', {}, [&] { return !preview.ShowsOriginal(); }},
        {"1 shows 100 %", '1', {}, [&] { return preview.ActualSize(); }},
        {"F fits again", 'F', {}, [&] { return !preview.ActualSize(); }},
        {"Ctrl+S applies", 'S', {VK_CONTROL}, [&] { return FileExists(m_options.apply.output); }},
        {"Esc closes", VK_ESCAPE, {}, [&] { return !IsWindow(m_window->Window()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldKeys held(c.held);
        EXPECT_TRUE(Press(c.key)) << "the key was not used up";
        EXPECT_TRUE(c.done());
    }
}

TEST_F(KeyboardTest, LettersWithControlOrAltAreNotShortcuts)
{
    for (int modifier : {VK_CONTROL, VK_MENU}) {
        HeldKeys held({modifier});
        for (int key : {'B', '1'})
            Press(key);
    }
    EXPECT_FALSE(m_window->Preview().ShowsOriginal());
    EXPECT_FALSE(m_window->Preview().ActualSize());
    HeldKeys held({VK_CONTROL, VK_MENU});
    Press('S');
    EXPECT_FALSE(FileExists(m_options.apply.output)) << "Ctrl+Alt+S applied";
}

// Each parameter set from the keyboard alone: Alt+P, the text typed over
// the selected line, Enter. The dialog, the preview and the status line
// follow, the line shows the module's reading of the text (a field left
// out reads 0), and values beyond the sliders are taken and said.
TEST_F(KeyboardTest, TheParameterLineSetsEveryParameter)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* read; // the module's text afterwards
        long degreesSlider, widthSlider;
        bool clockwise, highQuality;
        bool beyondSliders;
    };
    const Case cases[] = {
        {"degrees", "45 1 100 0", "45 1 100 0", 45, 100, true, false, false},
        {"clockwise", "45 0 100 0", "45 0 100 0", 45, 100, false, false, false},
        {"width", "45 0 250 0", "45 0 250 0", 45, 250, false, false, false},
        {"high quality", "45 0 250 1", "45 0 250 1", 45, 250, false, true, false},
        {"fields left out", "  30   1 20", "30 1 20 0", 30, 20, true, false, false},
        {"beyond the sliders", "400 1 5 1", "400 1 5 1", 359, 10, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressAltP();
        ASSERT_EQ(GetFocus(), Line());
        const DWORD selection = (DWORD)SendMessageW(Line(), EM_GETSEL, 0, 0);
        EXPECT_EQ(HIWORD(selection) - LOWORD(selection), LineText().size())
            << "the line's text is not selected, so typing does not replace it";
        Type(c.typed);
        EXPECT_TRUE(Press(VK_RETURN));
        EXPECT_TRUE(IsWindow(m_window->Window()));
        EXPECT_FALSE(FileExists(m_options.apply.output)) << "Enter in the line applied";
        EXPECT_EQ(m_window->Parms().Text().value_or(""), c.read);
        EXPECT_EQ(LineText(), c.read);
        EXPECT_EQ(GetFocus(), Line()) << "the focus left the line";
        EXPECT_EQ(SliderPosition(kDegreesSlider), c.degreesSlider);
        EXPECT_EQ(SliderPosition(kWidthSlider), c.widthSlider);
        EXPECT_EQ(IsDlgButtonChecked(Dialog(), kClockwiseBox) != 0, c.clockwise);
        EXPECT_EQ(IsDlgButtonChecked(Dialog(), kHighQualityBox) != 0, c.highQuality);
        ASSERT_TRUE(m_window->RefreshPreview(false));
        const std::wstring status = m_window->StatusText();
        EXPECT_NE(status.find(L"\"" + Wide(c.read) + L"\""), std::wstring::npos) << Narrow(status);
        EXPECT_EQ(status.find(L"slider's end") != std::wstring::npos, c.beyondSliders)
            << Narrow(status);
        EXPECT_EQ(ImageDifference(ApplyRender(c.read), m_window->Preview().Shown()), "");
    }
}

// The line shows the dialog's text after every change of the dialog, and
// typing stays while the dialog does not change. Esc in the line puts the
// dialog's text back and closes nothing; elsewhere Esc still closes.
TEST_F(KeyboardTest, TheParameterLineFollowsTheDialogAndEscPutsItBack)
{
    EXPECT_EQ(LineText(), "90 1 100 0");
    DragSlider(kWidthSlider, 250);
    SendDlgItemMessageW(Dialog(), kClockwiseBox, BM_CLICK, 0, 0);
    m_window->RefreshPreview(false);
    EXPECT_EQ(LineText(), "90 0 250 0");

    PressAltP();
    Type("12 1 3");
    m_window->RefreshPreview(false);
    EXPECT_EQ(LineText(), "12 1 3") << "a render took the typing away";
    EXPECT_TRUE(Press(VK_ESCAPE));
    EXPECT_TRUE(IsWindow(m_window->Window())) << "Esc in the line closed the window";
    EXPECT_EQ(LineText(), "90 0 250 0");
    EXPECT_EQ(m_window->Parms().Text().value_or(""), "90 0 250 0");
    EXPECT_TRUE(Press(VK_ESCAPE));
    EXPECT_TRUE(IsWindow(m_window->Window())) << "a second Esc in the line closed the window";

    PressAltP();
    Type("12 1 3");
    DragSlider(kDegreesSlider, 200);
    m_window->RefreshPreview(false);
    EXPECT_EQ(LineText(), "200 0 250 0") << "the slider's change did not reach the line";

    SetFocus(HostControl(kIdFit));
    EXPECT_TRUE(Press(VK_ESCAPE));
    EXPECT_FALSE(IsWindow(m_window->Window()));
}

// A text the module cannot take (here its record cannot be allocated)
// leaves the dialog, the line and the preview at the last parameters, and
// the status line says so; the line works again afterwards.
TEST_F(KeyboardTest, ARefusedParameterTextKeepsTheDialogsOwn)
{
    PressAltP();
    Type("45 0 60 1");
    {
        GlobalMemoryWatch watch(GetModuleHandleW(L"CircularRipple.dll"));
        watch.FailAt(1);
        EXPECT_TRUE(Press(VK_RETURN));
    }
    ASSERT_NE(Dialog(), nullptr) << "no dialog after the refusal";
    EXPECT_EQ(m_window->Parms().Text().value_or(""), "90 1 100 0");
    EXPECT_EQ(LineText(), "90 1 100 0");
    EXPECT_EQ(SliderPosition(kWidthSlider), 100);
    EXPECT_NE(m_window->StatusText().find(L"refused the parameters \"45 0 60 1\""),
              std::wstring::npos)
        << Narrow(m_window->StatusText());
    PressAltP();
    Type("45 0 60 1");
    EXPECT_TRUE(Press(VK_RETURN));
    EXPECT_EQ(m_window->Parms().Text().value_or(""), "45 0 60 1");
    EXPECT_EQ(SliderPosition(kWidthSlider), 60);
}

} // namespace
