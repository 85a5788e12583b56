// The icon button's behaviour as message sequences with real windows,
// capture and timers: registration, commands, the repeat timer, the space
// key, inactive controls, the check value and the repaints it causes.
#include <gtest/gtest.h>

#include "controls/icon_button.h"
#include "controls_support.h"
#include "icon_button_fixture.h"

namespace {

// Drives live controls with sent messages and checks the commands the parent logs, the capture,
// the paint count and the control's extra bytes. In the state word, 1 means the control is held, 2
// that the pointer is inside and 4 that it is repeating. Sent messages take effect before the call
// returns, whereas timer ticks arrive only while PumpMessages runs. The log lasts for a whole
// test, so loops over several controls clear it for each case.
const int kId = 42;

TEST(IconButtonClass, RegistersOnceWithItsAttributesAndUnregisters)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const ATOM atom = RegisterIconButtonClass(instance, CS_HREDRAW);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(RegisterIconButtonClass(instance, 0), 0) << "already registered for the instance";
    WNDCLASSA info = {};
    ASSERT_TRUE(GetClassInfoA(instance, "kvoicon", &info));
    // The registration adds CS_DBLCLKS to the caller's style. Without it Windows would send no
    // WM_LBUTTONDBLCLK to the control.
    EXPECT_EQ(info.style, (UINT)(CS_DBLCLKS | CS_HREDRAW));
    EXPECT_EQ(info.lpfnWndProc, &IconButtonProc);
    EXPECT_EQ(info.cbClsExtra, 0);
    // The last field, the icon number, is a word at offset 12, so the extra bytes end at 14.
    EXPECT_EQ(info.cbWndExtra, 14);
    EXPECT_EQ(info.hIcon, nullptr);
    EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(info.hbrBackground, nullptr);
    EXPECT_EQ(info.lpszMenuName, nullptr);
    UnregisterIconButtonClass(instance);
    EXPECT_FALSE(GetClassInfoA(instance, "kvoicon", &info));
    EXPECT_NE(RegisterIconButtonClass(instance, 0), 0) << "registers again after unregistering";
    // The class must be gone at the end, because the fixture registers it for its own suite and
    // asserts that this succeeds.
    UnregisterIconButtonClass(instance);
}

using IconButton = IconButtonTest;

TEST_F(IconButton, StartsWithZeroExtraBytesAndAnswersQueries)
{
    HWND control = Create(0, kId);
    // Seven words at even offsets cover all 14 extra bytes.
    for (int offset : {0, 2, 4, 6, 8, 10, 12})
        EXPECT_EQ(GetWindowWord(control, offset), 0) << "offset " << offset;
    EXPECT_EQ(SendMessageA(control, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    SendMessageA(control, BM_SETCHECK, 1, 0);
    EXPECT_EQ(Value(control), 1);
    // The value is 1 at this point, so the zero answers show that these queries do not report it.
    for (UINT query : {(UINT)BM_GETCHECK, (UINT)BM_GETSTATE, (UINT)WM_USER + 2})
        EXPECT_EQ(SendMessageA(control, query, 0, 0), 0) << "message " << query;
}

TEST_F(IconButton, ClickSendsOneCommandAtTheRelease)
{
    HWND control = Create(0, kId);
    Down(control);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(GetCapture(), control);
    EXPECT_EQ(GetFocus(), control);
    EXPECT_EQ(State(control), 1 | 2);
    Up(control);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].id, kId);
    EXPECT_EQ(Commands()[0].notification, 0);
    EXPECT_EQ(Commands()[0].control, control);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(State(control), 2) << "the inside bit is left for the next press";
    EXPECT_EQ(Value(control), 0) << "clicks never change the value";
}

TEST_F(IconButton, CommandAtReleaseOnlyWhenThePointerIsInside)
{
    struct Point {
        int x, y;
    };
    // The control is 48 x 40, so (47, 39) is the last point inside, and x 48 or y 40 is already
    // outside. Only the last position counts, not the path: out to (-20, 5) and back to (3, 3)
    // still sends one command.
    const struct {
        const char* name;
        std::vector<Point> moves;
        size_t commands;
    } cases[] = {
        {"no move", {}, 1},
        {"moved within", {{47, 39}}, 1},
        {"moved out to the left (negative x)", {{-1, 5}}, 0},
        {"moved out above (negative y)", {{5, -3}}, 0},
        {"moved onto the right edge", {{kControlWidth, 5}}, 0},
        {"moved onto the bottom edge", {{5, kControlHeight}}, 0},
        {"out and back in", {{-20, 5}, {3, 3}}, 1},
        {"in, out, in, out", {{3, 3}, {100, 5}, {3, 3}, {5, 100}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = Create(0, kId);
        Commands().clear();
        Down(control);
        for (const Point& p : c.moves)
            Move(control, p.x, p.y);
        EXPECT_TRUE(Commands().empty());
        Up(control);
        EXPECT_EQ(Commands().size(), c.commands);
        DestroyWindow(control);
    }
}

TEST_F(IconButton, PointerLeavingAndEnteringRepaints)
{
    HWND control = Create(0, kId);
    Down(control);
    // The press may paint as well, so counting starts after it.
    Paints() = 0;
    Move(control, 4, 4);
    EXPECT_EQ(Paints(), 0) << "no change, no repaint";
    Move(control, -4, 4);
    EXPECT_EQ(Paints(), 1);
    EXPECT_EQ(State(control), 1);
    // The pointer was already outside, so this move changes no state and must not paint.
    Move(control, -8, 4);
    EXPECT_EQ(Paints(), 1);
    Move(control, 4, 4);
    EXPECT_EQ(Paints(), 2);
    EXPECT_EQ(State(control), 1 | 2);
    Up(control);
}

TEST_F(IconButton, MovesWithoutPressDoNothing)
{
    HWND control = Create(0, kId);
    Move(control, -4, 4);
    Move(control, 4, 4);
    Up(control);
    EXPECT_EQ(Paints(), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(IconButton, DoubleClickSendsClickThenDoubleClickAndNothingAtTheSecondRelease)
{
    HWND control = Create(0, kId);
    Down(control);
    Up(control);
    // Windows delivers a double click as down, up, double click, up: the second press arrives as
    // WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN.
    DoubleClick(control);
    Up(control);
    ASSERT_EQ(Commands().size(), 2u);
    EXPECT_EQ(Commands()[0].notification, 0);
    EXPECT_EQ(Commands()[1].notification, 1);
    EXPECT_EQ(Commands()[1].id, kId);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(IconButton, RepeatSendsAtThePressThenAboutEvery100MsAndNoneAtTheRelease)
{
    HWND control = Create(kRepeat, kId);
    Down(control);
    ASSERT_EQ(Commands().size(), 1u) << "the first command goes out during the press";
    EXPECT_EQ(State(control), 1 | 2 | 4);
    const DWORD start = GetTickCount();
    PumpMessages(200);
    Move(control, -10, -10);
    PumpMessages(250);
    const DWORD held = GetTickCount() - start;
    Up(control);
    // The command sent by the press itself is not a tick.
    const size_t ticks = Commands().size() - 1;
    // Timers may come late under load, never early: at most one a 100 ms.
    EXPECT_GE(ticks, 2u) << "also while the pointer is outside";
    // After 450 ms, for example, at most 450 / 100 + 1 = 5 ticks are accepted.
    EXPECT_LE(ticks, held / 100 + 1);
    for (const Command& c : Commands())
        EXPECT_EQ(c.notification, 0);
    EXPECT_EQ(State(control) & (1 | 4), 0);
    // KillTimer fails when the window has no timer of that id, which makes it a test for a timer
    // still running.
    EXPECT_FALSE(KillTimer(control, 1)) << "the release stopped the timer";
    const size_t atRelease = Commands().size();
    PumpMessages(250);
    EXPECT_EQ(Commands().size(), atRelease);
}

TEST_F(IconButton, RepeatDisabledByTheFirstCommandStartsNoTimer)
{
    HWND control = Create(kRepeat, kId);
    // The hook runs inside the press, while the control is still sending its first command. The
    // control therefore has to notice on return that it was disabled, and must not go on to start
    // the timer.
    OnCommand() = [](const Command& c) { EnableWindow(c.control, FALSE); };
    Down(control);
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_EQ(State(control) & (1 | 4), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(KillTimer(control, 1)) << "no timer was started";
    PumpMessages(300);
    Up(control);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(IconButton, DisablingAHeldControlStopsTimerAndCaptureWithoutCommand)
{
    for (DWORD style : {(DWORD)0, kRepeat}) {
        SCOPED_TRACE(style);
        HWND control = Create(style, kId);
        Commands().clear();
        Down(control);
        // One command for the repeating style and none for the plain one; disabling and releasing
        // must add nothing to it.
        const size_t pressed = Commands().size();
        EnableWindow(control, FALSE);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(State(control) & (1 | 4), 0);
        EXPECT_FALSE(KillTimer(control, 1));
        PumpMessages(250);
        // SendMessageA reaches a disabled window too, so the control itself has to ignore this
        // release.
        Up(control);
        EXPECT_EQ(Commands().size(), pressed);
        DestroyWindow(control);
    }
}

TEST_F(IconButton, DestroyingAHeldControlReleasesTheCapture)
{
    HWND control = Create(kRepeat, kId);
    Down(control);
    ASSERT_EQ(GetCapture(), control);
    DestroyWindow(control);
    EXPECT_EQ(GetCapture(), nullptr);
    // Two timer intervals pass, and the only command stays the one sent by the press.
    PumpMessages(200);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(IconButton, FireOnPressSendsDuringThePressUnlessItRepeats)
{
    // A control that fires on the press never stays held, so capture and held bit are gone when
    // the press returns. With the repeat bit added, neither the press command nor the repeat takes
    // place.
    const struct {
        const char* name;
        DWORD style;
        size_t commands;
    } cases[] = {
        {"fire on press", kFireOnPress, 1},
        {"fire on press and repeat", kFireOnPress | kRepeat, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = Create(c.style, kId);
        Commands().clear();
        Down(control);
        EXPECT_EQ(Commands().size(), c.commands);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(State(control) & (1 | 4), 0);
        Up(control);
        PumpMessages(250);
        EXPECT_EQ(Commands().size(), c.commands);
        DestroyWindow(control);
    }
}

void Key(HWND control, UINT message, WPARAM key)
{
    // The low word of lParam is the repeat count. The bit for a key that was already down stays
    // clear, so in the second key-down below the control can recognise the auto-repeat only by its
    // own held state.
    SendMessageA(control, message, key, 1);
}

TEST_F(IconButton, SpacePressesAndReleasesLikeTheMouse)
{
    // A plain control sends at the key-up. A repeating one sends during the first key-down and not
    // at the key-up, and no timer ticks add to it because nothing pumps messages here.
    const struct {
        const char* name;
        DWORD style;
        size_t afterDown, afterUp;
    } cases[] = {
        {"push", 0, 0, 1},
        {"repeat", kRepeat, 1, 1},
        // Never held: each key-down, the repeated one too, presses anew.
        {"fire on press", kFireOnPress, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = Create(c.style, kId);
        Commands().clear();
        Key(control, WM_KEYDOWN, VK_SPACE);
        Key(control, WM_KEYDOWN, VK_SPACE); // the key's auto-repeat: nothing more while held
        EXPECT_EQ(Commands().size(), c.afterDown);
        Key(control, WM_KEYUP, VK_SPACE);
        EXPECT_EQ(Commands().size(), c.afterUp);
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(control);
    }
}

TEST_F(IconButton, OtherKeysDoNothing)
{
    HWND control = Create(0, kId);
    // The control asks for arrow keys through WM_GETDLGCODE, yet VK_DOWN has no more effect than
    // the others.
    for (WPARAM key : {(WPARAM)VK_RETURN, (WPARAM)'A', (WPARAM)VK_DOWN}) {
        Key(control, WM_KEYDOWN, key);
        Key(control, WM_KEYUP, key);
    }
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(State(control), 0);
}

TEST_F(IconButton, InactiveControlsSendNothing)
{
    for (DWORD inactive : {kInactive, (DWORD)WS_DISABLED}) {
        SCOPED_TRACE(inactive);
        // The repeat style makes a control send during the press, so a press that got through
        // would show up at once.
        HWND control = Create(inactive | kRepeat, kId);
        Commands().clear();
        Down(control);
        Up(control);
        DoubleClick(control);
        Up(control);
        SendMessageA(control, WM_TIMER, 1, 0);
        Key(control, WM_KEYDOWN, VK_SPACE);
        Key(control, WM_KEYUP, VK_SPACE);
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(State(control), 0);
        DestroyWindow(control);
    }
}

TEST_F(IconButton, TimerMessageOfAnyIdSendsACommand)
{
    HWND control = Create(0, kId);
    // The control is not held here, so a WM_TIMER turns into a command without a press, and id 77
    // works as well as 1.
    SendMessageA(control, WM_TIMER, 1, 0);
    SendMessageA(control, WM_TIMER, 77, 0);
    ASSERT_EQ(Commands().size(), 2u);
    EXPECT_EQ(Commands()[1].notification, 0);
}

TEST_F(IconButton, ValueMessagesStoreAndRepaintOnlyOnChange)
{
    // The steps run in order on one control, each starting from the value the last one left.
    // Sending 0x12345 leaves 0x2345, so sending 0x2345 next finds no difference and does not
    // paint.
    const struct {
        WPARAM sent;
        WORD value;
        int paints;
    } steps[] = {
        {0, 0, 0},       // as stored: no repaint
        {1, 1, 1},       // stored and repainted
        {1, 1, 0},       //
        {0x10000, 0, 1}, // differs as 32 bits, stores its low 16 bits
        {0x10000, 0, 1}, // still differs from the stored 0
        {0x12345, 0x2345, 1},
        {0x2345, 0x2345, 0},
    };
    for (UINT message : {(UINT)BM_SETCHECK, (UINT)BM_SETSTATE, (UINT)WM_USER + 1, (UINT)WM_USER + 3}) {
        SCOPED_TRACE(message);
        HWND control = Create(0, kId);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.sent);
            Paints() = 0;
            EXPECT_EQ(SendMessageA(control, message, step.sent, 0), 0);
            EXPECT_EQ(Value(control), step.value);
            EXPECT_EQ(Paints(), step.paints);
        }
        DestroyWindow(control);
    }
}

TEST_F(IconButton, FocusChangesRepaintActiveTabStopsOnly)
{
    const struct {
        const char* name;
        DWORD style;
        int paints;
    } cases[] = {
        {"tab stop", WS_TABSTOP, 2},
        {"no tab stop", 0, 0},
        {"inactive tab stop", WS_TABSTOP | kInactive, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = Create(c.style, kId);
        // The real focus is parked on the parent and the two focus messages are sent by hand, so
        // exactly one gain and one loss are counted. An active tab stop paints once for each.
        SetFocus(parent_);
        Paints() = 0;
        SendMessageA(control, WM_SETFOCUS, 0, 0);
        SendMessageA(control, WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(Paints(), c.paints);
        DestroyWindow(control);
    }
}

TEST_F(IconButton, TextAndEnablingRepaintAtOnce)
{
    HWND control = Create(0, kId, "old");
    // The control has to pass on the success result of storing the text, not just repaint.
    EXPECT_TRUE(SetWindowTextA(control, "new")) << "the text was stored";
    EXPECT_EQ(Paints(), 1);
    char text[16] = {};
    GetWindowTextA(control, text, sizeof(text));
    EXPECT_STREQ(text, "new");
    Paints() = 0;
    EnableWindow(control, FALSE);
    EXPECT_EQ(Paints(), 1);
    EXPECT_TRUE(GetWindowLongA(control, GWL_STYLE) & WS_DISABLED);
    EnableWindow(control, TRUE);
    // The count is not reset in between: one paint for disabling and one for enabling.
    EXPECT_EQ(Paints(), 2);
    EXPECT_FALSE(GetWindowLongA(control, GWL_STYLE) & WS_DISABLED);
}

TEST_F(IconButton, SetFontStoresTheFontAndInvalidatesOnRequest)
{
    HWND control = Create(0, kId);
    HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    RECT update;
    SendMessageA(control, WM_SETFONT, (WPARAM)font, FALSE);
    // The font handle takes the four bytes from offset 2 to 5, just before the state word at 6.
    EXPECT_EQ(GetWindowLongA(control, kFontAt), (LONG)font);
    EXPECT_FALSE(GetUpdateRect(control, &update, FALSE));
    SendMessageA(control, WM_SETFONT, 0, TRUE);
    EXPECT_EQ(GetWindowLongA(control, kFontAt), 0);
    // GetUpdateRect reports an area only while a repaint is pending. No messages are pumped here,
    // so the WM_PAINT has not arrived and the paint count is still zero.
    EXPECT_TRUE(GetUpdateRect(control, &update, FALSE));
    EXPECT_EQ(Paints(), 0) << "invalidated, not painted yet";
}

} // namespace
