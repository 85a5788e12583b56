// Apply's modal state: Esc, Cancel or a close request during the render,
// or Esc during the write, cancel it and nothing is written; any other input that arrives during
// Apply is used up there and acts neither then nor afterwards; the bar is
// painted at most 30 times a second. The input is posted from inside the
// running Apply, at each step of its bar, as a user's clicks and keys
// arrive while the module renders.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit_window_fixture.h"
#include "image/image_io.h"

namespace
{

// Watches Apply's progress bar: runs an action at each position it is
// given and counts its paints, all from inside the running Apply.
class BarWatch
{
  public:
    BarWatch(HWND bar, std::function<void()> action) : m_bar(bar), m_action(std::move(action))
    {
        s_watch = this;
        m_old = (WNDPROC)SetWindowLongPtrW(bar, GWLP_WNDPROC, (LONG_PTR)&Proc);
    }
    ~BarWatch()
    {
        SetWindowLongPtrW(m_bar, GWLP_WNDPROC, (LONG_PTR)m_old);
        s_watch = nullptr;
    }
    int Steps() const { return m_steps; }
    int Paints() const { return m_paints; }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == PBM_SETPOS && (int)wParam > 0) {
            ++s_watch->m_steps;
            s_watch->m_action();
        }
        if (message == WM_PAINT)
            ++s_watch->m_paints;
        return CallWindowProcW(s_watch->m_old, window, message, wParam, lParam);
    }

    static BarWatch* s_watch;
    HWND m_bar;
    std::function<void()> m_action;
    WNDPROC m_old = nullptr;
    int m_steps = 0;
    int m_paints = 0;
};
BarWatch* BarWatch::s_watch = nullptr;

// A picture whose render takes several of the bar's steps (about 0.1 s).
const int kLargeWidth = 4000, kLargeHeight = 3000;

class ApplyStateTest : public EditWindowTest
{
  protected:
    void SetUp() override
    {
        Open(kLargeWidth, kLargeHeight, nullptr, SIZE{400, 300}, L"input.ppm", L"output.ppm");
        Show();
    }
    HWND Bar() { return HostControl(kIdProgress); }
    // A click posted to the middle of a control, as it stays in the queue
    // for that control when the render keeps the program from reading it.
    void PostClick(HWND control)
    {
        RECT rect;
        GetClientRect(control, &rect);
        const LPARAM middle = MAKELPARAM(rect.right / 2, rect.bottom / 2);
        PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        PostMessageW(control, WM_LBUTTONUP, 0, middle);
    }
    bool OutputWritten() { return FileExists(m_options.apply.output); }
    // The window is as before Apply: buttons enabled, the state gone.
    void ExpectUsable()
    {
        EXPECT_FALSE(m_window->Applying());
        for (int id : {kIdApply, kIdBeforeAfter, kIdSplit, kIdFit, kIdActualSize, kIdClose})
            EXPECT_TRUE(IsWindowEnabled(HostControl(id))) << "button " << id;
        EXPECT_FALSE(IsWindowVisible(HostControl(kIdCancel)));
        EXPECT_FALSE(IsWindowVisible(Bar()));
        EXPECT_NE(GetCapture(), m_window->Window());
    }
};

TEST_F(ApplyStateTest, CancellingWritesNothingAndLeavesTheWindowUsable)
{
    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    HWND window = m_window->Window();
    const Case cases[] = {
        {"Esc", [&] { PostMessageW(GetFocus() ? GetFocus() : window, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"a click on Cancel", [&] { PostClick(HostControl(kIdCancel)); }},
        {"a request to close", [&] { SendMessageW(window, WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool cancelled = false;
        {
            BarWatch watch(Bar(), [&] {
                if (!cancelled)
                    c.cancel();
                cancelled = true;
            });
            Click(kIdApply);
            ASSERT_GT(watch.Steps(), 0) << "the render ended before the bar's first step";
        }
        EXPECT_FALSE(OutputWritten());
        EXPECT_EQ(m_window->StatusText().find(L"Apply cancelled"), 0u)
            << Narrow(m_window->StatusText());
        ExpectUsable();
        Drain();
        ASSERT_TRUE(IsWindow(m_window->Window())) << "the window closed";
    }
    // Usable: the buttons act again, and Apply writes.
    Click(kIdBeforeAfter);
    EXPECT_TRUE(m_window->Preview().ShowsOriginal());
    Click(kIdApply);
    EXPECT_EQ(m_window->StatusText().find(L"Wrote "), 0u) << Narrow(m_window->StatusText());
    EXPECT_TRUE(OutputWritten());
}

// Esc while Apply writes its file stops the write: no output, no partial
// file, and the window usable again.
TEST_F(ApplyStateTest, EscWhileWritingLeavesNoFile)
{
    // Writers that report every row: their writes last many of the bar's steps.
    for (const wchar_t* name : {L"output.tif", L"output.jpg"}) {
        SCOPED_TRACE(Narrow(name));
        m_options.apply.output = m_folder.Path(name);
        bool pressed = false;
        {
            BarWatch watch(Bar(), [&] {
                if (!pressed && m_window->StatusText().find(L"Writing ") == 0) {
                    PostMessageW(m_window->Window(), WM_KEYDOWN, VK_ESCAPE, 0);
                    pressed = true;
                }
            });
            Click(kIdApply);
        }
        ASSERT_TRUE(pressed) << "the bar showed no step of the write";
        EXPECT_FALSE(OutputWritten());
        EXPECT_EQ(m_window->StatusText().find(L"Apply cancelled"), 0u)
            << Narrow(m_window->StatusText());
        EXPECT_EQ(m_folder.Files(), std::vector<std::wstring>{L"input.ppm"});
        ExpectUsable();
    }
}

// Clicks on the greyed buttons and keys that are shortcuts, at every step of
// the bar (the last one is the full bar before the write): none of them acts.
TEST_F(ApplyStateTest, InputDuringApplyDoesNothingThenOrAfterwards)
{
    HWND window = m_window->Window();
    {
        BarWatch watch(Bar(), [&] {
            for (int id : {kIdBeforeAfter, kIdSplit, kIdActualSize, kIdClose, kIdApply})
                PostClick(HostControl(id));
            PostMessageW(window, WM_KEYDOWN, 'B', 0);
            PostMessageW(window, WM_KEYDOWN, '1', 0);
        });
        Click(kIdApply);
        ASSERT_GT(watch.Steps(), 0) << "the render ended before the bar's first step";
    }
    EXPECT_EQ(m_window->StatusText().find(L"Wrote "), 0u) << Narrow(m_window->StatusText());
    EXPECT_TRUE(OutputWritten());
    Drain();
    ASSERT_TRUE(IsWindow(window)) << "a Close click closed the window after Apply";
    EXPECT_EQ(m_window->Preview().Showing(), PreviewPane::Shows::Effect);
    EXPECT_FALSE(m_window->Preview().ActualSize());
    ExpectUsable();
}

TEST_F(ApplyStateTest, TheBarIsPaintedAtMostThirtyTimesASecond)
{
    LARGE_INTEGER frequency, start, stop;
    QueryPerformanceFrequency(&frequency);
    BarWatch watch(Bar(), [] {});
    QueryPerformanceCounter(&start);
    Click(kIdApply);
    QueryPerformanceCounter(&stop);
    const double seconds = (double)(stop.QuadPart - start.QuadPart) / frequency.QuadPart;
    ASSERT_TRUE(OutputWritten());
    EXPECT_LE(watch.Paints(), 30 * seconds + 2) << "in " << seconds << " s";
}

} // namespace
