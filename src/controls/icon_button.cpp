// The icon button window class "kvoicon": registration, the window procedure
// and its message handlers, the press / release / tracking behaviour and the
// repeat timer. The paint lives in icon_button_paint.cpp.
#include "controls/icon_button.h"

#include "controls/drawing_kit.h"
#include "controls/icon_button_state.h"

// Turns window messages into button behaviour: IconButtonProc hands them to small handlers, and
// the mouse and the space bar share Press and Release, which report to the parent through
// WM_COMMAND. The held, inside and timer bits, the value and the font live in the window's extra
// bytes, so nothing is allocated per button. Press sets the held bit, without which Release and
// Track do nothing. State is stored before a repaint, because the paint reads it back from the
// window.
static const char kClassName[] = "kvoicon";
static const UINT_PTR kRepeatTimer = 1;
static const UINT kRepeatInterval = 100;
static const WORD kCommandClicked = 0;
static const WORD kCommandDoubleClicked = 1;

ATOM RegisterIconButtonClass(HINSTANCE instance, UINT extraStyles)
{
    WNDCLASSA iconClass = {};
    // Without CS_DBLCLKS, Windows would send a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK,
    // and OnDoubleClick would never run.
    iconClass.style = CS_DBLCLKS | extraStyles;
    iconClass.lpfnWndProc = IconButtonProc;
    iconClass.cbWndExtra = kIconButtonExtraBytes;
    iconClass.hInstance = instance;
    iconClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    iconClass.lpszClassName = kClassName;
    return RegisterClassA(&iconClass);
}

void UnregisterIconButtonClass(HINSTANCE instance)
{
    // Windows refuses this while a window of the class still exists, so the buttons must be
    // destroyed first.
    UnregisterClassA(kClassName, instance);
}

static void SetStateBits(HWND window, WORD bits, bool on)
{
    // Changes only the given bits: state 3 (held and inside) with the inside bit, 2, cleared
    // becomes 1.
    const WORD state = GetButtonState(window);
    SetButtonState(window, on ? (WORD)(state | bits) : (WORD)(state & ~bits));
}

// WM_COMMAND to the parent; its handler runs before the control goes on.
static void SendCommand(HWND window, WORD notification)
{
    const WORD id = (WORD)GetDlgCtrlID(window);
    SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(id, notification), (LPARAM)window);
}

static void StopRepeatTimer(HWND window)
{
    if (GetButtonState(window) & kStateTimer) {
        KillTimer(window, kRepeatTimer);
        SetStateBits(window, kStateTimer, false);
    }
}

static void StartRepeatTimer(HWND window)
{
    // The bit is set only when the timer really started, so StopRepeatTimer never kills one that
    // does not exist. With no callback, ticks arrive as WM_TIMER.
    if (SetTimer(window, kRepeatTimer, kRepeatInterval, nullptr))
        SetStateBits(window, kStateTimer, true);
}

// Ends a hold without a command, which is why disabling and destroying use it directly instead of
// Release.
static void ReleaseHold(HWND window)
{
    if (GetButtonState(window) & kStateHeld) {
        ReleaseCapture();
        SetStateBits(window, kStateHeld, false);
    }
}

static void Release(HWND window)
{
    if (!(GetButtonState(window) & kStateHeld))
        return;
    // The held bit is cleared before the command goes out, so a Release reached from the parent's
    // handler returns at once and cannot send a second click.
    ReleaseHold(window);
    StopRepeatTimer(window);
    // The inside bit stays as it is; the next press sets it again.
    if ((GetButtonState(window) & kStateInside) && !HasStyle(window, kRepeatStyle))
        SendCommand(window, kCommandClicked);
    RepaintAtOnce(window);
}

static void Press(HWND window)
{
    // A space bar kept down sends repeated WM_KEYDOWN messages; the held test lets only the first
    // one press.
    if (IsInactive(window) || (GetButtonState(window) & kStateHeld))
        return;
    SetCapture(window);
    SetStateBits(window, kStateHeld, true);
    // The paint shows a held button down only while it has the focus, so the focus is taken before
    // the repaint below.
    if (GetFocus() != window)
        SetFocus(window);
    SetStateBits(window, kStateInside, true);
    RepaintAtOnce(window);
    if (HasStyle(window, kFireOnPressStyle)) {
        Release(window);
        return;
    }
    // A repeating button sends its first command on the press and the next ones every 100 ms;
    // Release therefore sends none for it.
    if (HasStyle(window, kRepeatStyle)) {
        SendCommand(window, kCommandClicked);
        // The parent may have disabled the control while handling the command.
        if (!IsInactive(window))
            StartRepeatTimer(window);
    }
}

static void Track(HWND window, int x, int y)
{
    if (!(GetButtonState(window) & kStateHeld))
        return;
    RECT client;
    GetClientRect(window, &client);
    const POINT pointer = {x, y};
    // PtInRect leaves out the right and bottom edges: in a client area 40 pixels wide, x = 39 is
    // inside and x = 40 outside. Letting go outside sends no click.
    const bool inside = PtInRect(&client, pointer) != FALSE;
    if (inside != ((GetButtonState(window) & kStateInside) != 0)) {
        SetStateBits(window, kStateInside, inside);
        RepaintAtOnce(window);
    }
}

static LRESULT OnDestroy(HWND window)
{
    StopRepeatTimer(window);
    ReleaseHold(window);
    return 0;
}

static LRESULT OnFocusChange(HWND window)
{
    if (!IsInactive(window) && HasStyle(window, WS_TABSTOP))
        RepaintAtOnce(window);
    return 0;
}

static LRESULT OnEnable(HWND window, WPARAM enable)
{
    if (!enable) {
        StopRepeatTimer(window);
        // With the held bit gone, a later button-up or key-up finds nothing to release and sends
        // no click.
        ReleaseHold(window);
    }
    DefWindowProcA(window, WM_ENABLE, enable, 0);
    RepaintAtOnce(window);
    return 0;
}

// The default procedure's answer is kept, so that SetWindowTextA reports the
// text as stored.
static LRESULT OnSetText(HWND window, LPARAM text)
{
    // The text must be stored first, since the label is read back from the window when painting.
    const LRESULT stored = DefWindowProcA(window, WM_SETTEXT, 0, text);
    RepaintAtOnce(window);
    return stored;
}

static LRESULT OnEraseBackground(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    FillFromParent(window, dc, &client, kButtonColourKind);
    // RepaintAtOnce invalidates without erasing, so this fill is not part of its repaints;
    // OnSetFont does ask for it.
    return 1;
}

static LRESULT OnSetFont(HWND window, WPARAM font, LPARAM redraw)
{
    // Only the handle is kept and it is not deleted here, so the font must outlive its use by the
    // button.
    SetButtonFont(window, (HFONT)font);
    if (redraw)
        InvalidateRect(window, nullptr, TRUE);
    return 0;
}

static LRESULT OnSetValue(HWND window, WPARAM value)
{
    if ((DWORD)value != GetButtonValue(window)) {
        // The check and state messages share this one value; the paint shows any nonzero value as
        // down, and the parent gets no command.
        SetButtonValue(window, (WORD)value);
        RepaintAtOnce(window);
    }
    return 0;
}

static LRESULT OnKeyDown(HWND window, WPARAM key)
{
    if (key == VK_SPACE && !IsInactive(window))
        Press(window);
    return 0;
}

static LRESULT OnKeyUp(HWND window, WPARAM key)
{
    // No inactive test is needed, because Release checks the held bit itself.
    if (key == VK_SPACE)
        Release(window);
    return 0;
}

static LRESULT OnTimer(HWND window)
{
    // Setting kInactiveStyle directly sends no WM_ENABLE, so the timer may still run; its ticks
    // then send nothing.
    if (!IsInactive(window))
        SendCommand(window, kCommandClicked);
    return 0;
}

static LRESULT OnMouseMove(HWND window, LPARAM position)
{
    // With the mouse captured, coordinates can be negative: the word 0xFFFB must be read as -5,
    // not 65531.
    Track(window, (short)LOWORD(position), (short)HIWORD(position));
    return 0;
}

static LRESULT OnButtonDown(HWND window)
{
    Press(window);
    return 0;
}

static LRESULT OnButtonUp(HWND window)
{
    Release(window);
    return 0;
}

static LRESULT OnDoubleClick(HWND window)
{
    // The second press of a double click does not go through Press, so the button-up after it
    // finds no hold and sends no further click.
    if (!IsInactive(window))
        SendCommand(window, kCommandDoubleClicked);
    return 0;
}

LRESULT CALLBACK IconButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        return OnDestroy(window);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnFocusChange(window);
    case WM_ENABLE:
        return OnEnable(window, wParam);
    case WM_SETTEXT:
        return OnSetText(window, lParam);
    case WM_PAINT:
        return PaintIconButton(window);
    case WM_ERASEBKGND:
        return OnEraseBackground(window, (HDC)wParam);
    case WM_SETFONT:
        return OnSetFont(window, wParam, lParam);
    case WM_GETDLGCODE:
        // Asks the dialog manager to pass arrow keys to the button instead of moving the focus;
        // OnKeyDown then ignores them.
        return DLGC_WANTARROWS;
    case BM_SETCHECK:
    case BM_SETSTATE:
    case kIconButtonSetCheck:
    case kIconButtonSetState:
        return OnSetValue(window, wParam);
    case WM_KEYDOWN:
        return OnKeyDown(window, wParam);
    case WM_KEYUP:
        return OnKeyUp(window, wParam);
    case WM_TIMER:
        return OnTimer(window);
    case WM_MOUSEMOVE:
        return OnMouseMove(window, lParam);
    case WM_LBUTTONDOWN:
        return OnButtonDown(window);
    case WM_LBUTTONUP:
        return OnButtonUp(window);
    case WM_LBUTTONDBLCLK:
        return OnDoubleClick(window);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
