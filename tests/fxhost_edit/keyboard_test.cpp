// fxhost edit from the keyboard: Tab and Shift+Tab walk through every tab
// stop of the module's dialog and every host button, and the shortcuts act
// on the window. Keys go through EditWindow::TranslateDialogMessage as the
// message loop hands them over.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "edit_window_fixture.h"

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
    bool Press(int key)
    {
        MSG message = {};
        message.hwnd = GetFocus() ? GetFocus() : m_window->Window();
        message.message = WM_KEYDOWN;
        message.wParam = key;
        message.lParam = 1;
        return m_window->TranslateDialogMessage(&message);
    }
    // The controls that take the focus by Tab: the dialog's tab stops (the
    // template's WS_TABSTOP controls) and the host's buttons.
    std::set<HWND> TabStops()
    {
        std::set<HWND> stops;
        for (HWND c = GetWindow(Dialog(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if ((GetWindowLongW(c, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) ==
                (WS_TABSTOP | WS_VISIBLE))
                stops.insert(c);
        for (int id : {kIdApply, kIdBeforeAfter, kIdSplit, kIdFit, kIdActualSize, kIdClose})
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
    ASSERT_GE(stops.size(), 8u) << "the dialog's help button and box, the host's six buttons";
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

} // namespace
