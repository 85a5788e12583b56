// The dialog services on real windows and Wine's comctl32 trackbars: the
// default message results, slider movements turned into commands, slider
// set-up from the control's own text, positions, and the help cursor.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "dialog/dialog_services.h"
#include "test_windows.h"

namespace
{

const char kTrackbarClass[] = "msctls_trackbar32";
const int kSliderId = 225;

class DialogServices : public testing::Test
{
  protected:
    // The trackbar class must be registered before a test can create a slider, and once for the
    // whole suite is enough.
    static void SetUpTestSuite() { RegisterTrackbars(); }
    // Declared before parent, which is built from its host window. Members are destroyed in
    // reverse, so parent goes first.
    HostWindows windows;
    RecordingParent parent{windows.host};
};

// Every TBM_ message a trackbar receives, in order.
struct TrackbarLog {
    struct Entry {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Entry& o) const
        {
            return message == o.message && wParam == o.wParam && lParam == o.lParam;
        }
    };
    // Static because a window procedure is a plain callback without an object. Only one log may
    // therefore be active at a time.
    static std::vector<Entry> entries;
    static WNDPROC original;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Only the 256 messages from WM_USER on are noted, the range that holds the TBM_ messages;
        // painting and other traffic passes unrecorded. Each message still reaches the original
        // procedure, so the slider behaves as usual.
        if (message >= WM_USER && message < WM_USER + 0x100)
            entries.push_back({message, wParam, lParam});
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    HWND trackbar;
    explicit TrackbarLog(HWND trackbar) : trackbar(trackbar)
    {
        // Drops the entries of an earlier log, so a test reads only its own messages.
        entries.clear();
        original = (WNDPROC)SetWindowLongPtrA(trackbar, GWLP_WNDPROC, (LONG_PTR)Proc);
    }
    // Needs the trackbar to exist still, so the log's scope must end before the slider is
    // destroyed.
    ~TrackbarLog() { SetWindowLongPtrA(trackbar, GWLP_WNDPROC, (LONG_PTR)original); }
};
std::vector<TrackbarLog::Entry> TrackbarLog::entries;
WNDPROC TrackbarLog::original;

} // namespace

// The scroll messages carry no control handle here, so they must give 0 and send no command.
TEST_F(DialogServices, DefaultResults)
{
    const struct {
        UINT message;
        INT_PTR result;
    } cases[] = {
        {WM_ERASEBKGND, 1}, {WM_DRAWITEM, 1}, {WM_MEASUREITEM, 1}, {WM_HSCROLL, 0},
        {WM_VSCROLL, 0},    {WM_PAINT, 0},    {WM_USER, 0},        {WM_COMMAND, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(DefaultDialogMessage(parent.window, c.message, 0, 0), c.result);
    }
    EXPECT_TRUE(parent.commands.empty());
}

TEST_F(DialogServices, SliderScrollBecomesACommandToItsParent)
{
    HWND slider = parent.AddControl(kTrackbarClass, "", kSliderId);
    ASSERT_NE(slider, nullptr);
    // Runs through all nine codes for both directions, clearing the recorded commands each time so
    // that exactly one is expected per message.
    for (UINT message : {WM_HSCROLL, WM_VSCROLL})
        for (WORD code = TB_LINEUP; code <= TB_ENDTRACK; ++code) {
            SCOPED_TRACE(testing::Message() << message << " code " << code);
            parent.commands.clear();
            // The high word (a thumb position) is not used.
            EXPECT_EQ(
                DefaultDialogMessage(parent.window, message, MAKEWPARAM(code, 123), (LPARAM)slider),
                0);
            // Dragging the thumb gives 1, every other code 2, including the end of the movement.
            // For slider 225 a drag thus arrives as MAKEWPARAM(225, 1).
            const WORD notification = code == TB_THUMBTRACK ? 1 : 2;
            ASSERT_EQ(parent.commands.size(), 1u);
            EXPECT_EQ(parent.commands[0].wParam, MAKEWPARAM(kSliderId, notification));
            EXPECT_EQ(parent.commands[0].lParam, (LPARAM)slider);
        }
}

TEST_F(DialogServices, ScrollFromAnythingButASliderIsIgnored)
{
    HWND scrollBar = parent.AddControl("ScrollBar", "", kSliderId, SBS_HORZ);
    // Carries the trackbar's class name as its text, which shows that the window's class decides
    // and not its caption.
    HWND label = parent.AddControl("Static", "msctls_trackbar32", 7);
    for (HWND control : {scrollBar, label, (HWND) nullptr}) {
        SCOPED_TRACE(control ? "control" : "window scroll bar");
        for (UINT message : {WM_HSCROLL, WM_VSCROLL}) {
            EXPECT_EQ(DefaultDialogMessage(parent.window, message, TB_THUMBTRACK, (LPARAM)control),
                      0);
            EXPECT_EQ(DefaultDialogMessage(parent.window, message, TB_ENDTRACK, (LPARAM)control),
                      0);
        }
    }
    EXPECT_TRUE(parent.commands.empty());
}

// Line size from field 3 (1 when missing), tick frequency the smaller of
// fields 4 and 5 that is not 0. Ticks stand at every multiple of the
// frequency strictly inside the range, and at both ends.
TEST_F(DialogServices, SetupTrackbarReadsLineSizeAndTickFrequencyFromTheControlsText)
{
    // Set in the slider beforehand. The case with the empty text expects to find them again, which
    // proves that neither setting was sent.
    const int kUntouchedLineSize = 7;
    const int kUntouchedFrequency = 9;
    // Fields count from 0, so "0 0 360 1 36 0" has line size 1 and frequencies 36 and 0. A field
    // that is present but 0 differs from a missing one: "0 0 0 0" gives line size 0, "0 0 360"
    // gives 1.
    const struct {
        const char* text;
        int lineSize;
        int frequency;
    } cases[] = {
        {"0 0 360 1 36 0", 1, 36},
        {"0 0 0 5 0 20", 5, 20},
        {"0 0 0 1 10 4", 1, 4},
        {"0 0 0 2 4 10", 2, 4},
        {"0 0 0 1 0 0", 1, 0},
        {"0 0 0 3 7", 3, 7},
        {"0 0 360", 1, 0},
        {"0 0 0 0", 0, 0},
        {"", kUntouchedLineSize, kUntouchedFrequency},
    };
    const int minimum = 0, maximum = 360;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HWND slider = parent.AddControl(kTrackbarClass, c.text, kSliderId, TBS_AUTOTICKS);
        SendMessageA(slider, TBM_SETLINESIZE, 0, kUntouchedLineSize);
        SendMessageA(slider, TBM_SETTICFREQ, kUntouchedFrequency, 0);
        EXPECT_EQ(SetupTrackbar(parent.window, kSliderId, 45, minimum, maximum), 1);
        EXPECT_EQ(SendMessageA(slider, TBM_GETLINESIZE, 0, 0), c.lineSize);
        // Counts the ticks strictly between the ends; the - 1 keeps out one that falls on the
        // maximum. For 36 it is 359 / 36 = 9 (36 to 324), and the two ends make 11.
        const int inner = c.frequency ? (maximum - minimum - 1) / c.frequency : 0;
        EXPECT_EQ(SendMessageA(slider, TBM_GETNUMTICS, 0, 0), inner + 2);
        // Index 0 is the first tick after the minimum, and -1 means there is none between the
        // ends.
        EXPECT_EQ(SendMessageA(slider, TBM_GETTIC, 0, 0), c.frequency ? minimum + c.frequency : -1);
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), minimum);
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), maximum);
        EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 45);
        DestroyWindow(slider);
    }
}

TEST_F(DialogServices, SetupTrackbarSendsItsMessagesInAFixedOrder)
{
    typedef TrackbarLog::Entry E;
    HWND slider = parent.AddControl(kTrackbarClass, "0 0 360 1 36 0", kSliderId, TBS_AUTOTICKS);
    {
        TrackbarLog log(slider);
        SetupTrackbar(parent.window, kSliderId, 90, 1, 359);
        // The range comes before the position because a trackbar limits a position to its current
        // range. Only the last message asks for a redraw, so the slider is redrawn once with
        // everything set.
        const std::vector<E> expected = {
            {TBM_SETLINESIZE, 0, 1},       {TBM_SETTICFREQ, 36, 0}, {TBM_SETRANGEMIN, FALSE, 1},
            {TBM_SETRANGEMAX, FALSE, 359}, {TBM_SETPOS, TRUE, 90},
        };
        EXPECT_EQ(TrackbarLog::entries, expected);
    }
    SetWindowTextA(slider, "");
    {
        TrackbarLog log(slider);
        // 250 lies beyond a trackbar's default range of 0 to 100, so it would be cut to 100 if the
        // position were sent first.
        SetupTrackbar(parent.window, kSliderId, 250, 10, 500);
        const std::vector<E> expected = {
            {TBM_SETRANGEMIN, FALSE, 10}, {TBM_SETRANGEMAX, FALSE, 500}, {TBM_SETPOS, TRUE, 250}};
        EXPECT_EQ(TrackbarLog::entries, expected) << "an empty text sets only range and position";
    }
}

TEST_F(DialogServices, PositionsGoThroughTheSlider)
{
    HWND slider = parent.AddControl(kTrackbarClass, "", kSliderId);
    SendMessageA(slider, TBM_SETRANGE, FALSE, MAKELPARAM(10, 500));
    EXPECT_EQ(SetTrackbarPos(parent.window, kSliderId, 250), 1);
    EXPECT_EQ(GetTrackbarPos(parent.window, kSliderId), 250);
    // The result tells only that the control was found, not that the position was taken unchanged.
    EXPECT_EQ(SetTrackbarPos(parent.window, kSliderId, 600), 1);
    EXPECT_EQ(GetTrackbarPos(parent.window, kSliderId), 500) << "the slider keeps to its range";
}

// GetTrackbarPos gives 0 for a slider standing at 0 as well, so its result alone can't tell a
// missing control. The last check shows that the existing slider wasn't touched.
TEST_F(DialogServices, AMissingControlGivesZero)
{
    HWND slider = parent.AddControl(kTrackbarClass, "0 0 360 1 36 0", kSliderId);
    SendMessageA(slider, TBM_SETPOS, TRUE, 40);
    EXPECT_EQ(SetupTrackbar(parent.window, 999, 10, 0, 100), 0);
    EXPECT_EQ(SetTrackbarPos(parent.window, 999, 10), 0);
    EXPECT_EQ(GetTrackbarPos(parent.window, 999), 0);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 40);
}

TEST_F(DialogServices, TheHelpCursorShowsOnlyOverTheHelpButton)
{
    HWND help = parent.AddControl("Button", "Circular Ripple", 30000);
    HWND other = parent.AddControl("Button", "Clockwise", 203);
    HCURSOR arrow = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    // The cursor resource has the same number as the help button. Loading a shared cursor again
    // gives the same handle, so the handles can be compared below.
    HCURSOR balloon = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(30000));
    ASSERT_NE(balloon, nullptr);
    // The low word is the hit-test code, the high word the mouse message that led to WM_SETCURSOR.
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);

    for (HWND window : {other, parent.window, windows.host}) {
        SetCursor(arrow);
        // A marker value: finding 77 afterwards shows that the message result was left alone for
        // windows other than the help button.
        SetWindowLongA(parent.window, DWL_MSGRESULT, 77);
        EXPECT_EQ(DefaultDialogMessage(parent.window, WM_SETCURSOR, (WPARAM)window, hit), 0);
        EXPECT_EQ(GetCursor(), arrow);
        EXPECT_EQ(GetWindowLongA(parent.window, DWL_MSGRESULT), 77);
    }
    SetCursor(arrow);
    EXPECT_EQ(DefaultDialogMessage(parent.window, WM_SETCURSOR, (WPARAM)help, hit), 1);
    EXPECT_EQ(GetCursor(), balloon);
    // A dialog procedure hands its result back through DWL_MSGRESULT. The 1 there stops further
    // processing, which would otherwise set the cursor again.
    EXPECT_EQ(GetWindowLongA(parent.window, DWL_MSGRESULT), 1);
}
