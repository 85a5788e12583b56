// Services of the module's dialogs: default message handling, slider set-up
// and positions, and the effect's help message box and cursor.
#include "dialog/dialog_services.h"

#include <commctrl.h>

#include "host/module_state.h"
#include "text/field_reader.h"
#include "text/ripple_parms.h"

namespace
{

const int kHelpButtonId = 30000;
const WORD kHelpCursorId = 30000;
const char kTrackbarClass[] = "msctls_trackbar32";
// Index of the dialog's message result (DWL_MSGRESULT on 32-bit systems).
const int kMessageResultIndex = 0;
// Text buffers, terminator included.
const int kClassNameCapacity = 259;
const int kSetupTextCapacity = 260;
const int kCaptionCapacity = 1024;
const int kHelpTextCapacity = 4096;
// Fields of a slider's set-up text.
const int kLineSizeField = 3;
const int kTickFieldA = 4;
const int kTickFieldB = 5;
// Notifications of the commands a slider's movements become.
const WORD kDragNotification = 1;
const WORD kMoveNotification = 2;
const UINT kHelpBoxStyle = MB_OK | MB_TASKMODAL | MB_ICONINFORMATION;

// Shows the help cursor over the help button; 1 when it was set, 0 leaves
// the cursor to the system.
INT_PTR SetHelpCursor(HWND dialog, HWND window)
{
    if (GetDlgCtrlID(window) != kHelpButtonId)
        return 0;
    HCURSOR cursor = LoadCursorA(ModuleInstance, MAKEINTRESOURCEA(kHelpCursorId));
    if (!cursor)
        return 0;
    SetCursor(cursor);
    SetWindowLongA(dialog, kMessageResultIndex, 1);
    return 1;
}

// Turns a slider's scroll message into a command to its parent: notification
// 1 while the thumb is dragged, 2 for every other movement. Other controls
// are ignored.
void SendSliderCommand(HWND control, WORD scrollCode)
{
    char className[kClassNameCapacity] = "";
    GetClassNameA(control, className, kClassNameCapacity);
    if (!TextEqualNoCase(className, kTrackbarClass))
        return;
    const WORD id = LOWORD(GetDlgCtrlID(control));
    const WORD notification = scrollCode == TB_THUMBTRACK ? kDragNotification : kMoveNotification;
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, notification), (LPARAM)control);
}

// The tick frequency from the two candidates: the smaller one, or the other
// when one of them is 0.
int32_t TickFrequency(int32_t a, int32_t b)
{
    const int32_t smaller = a < b ? a : b;
    if (smaller != 0)
        return smaller;
    return a != 0 ? a : b;
}

// Line size and tick frequency from the slider's own window text; an empty
// text leaves both as the control has them.
void ApplySetupText(HWND control)
{
    char text[kSetupTextCapacity] = "";
    GetWindowTextA(control, text, kSetupTextCapacity);
    if (!text[0])
        return;
    int32_t found = 0;
    int32_t lineSize = GetFieldInt(text, kLineSizeField, &found);
    if (!found)
        lineSize = 1;
    SendMessageA(control, TBM_SETLINESIZE, 0, lineSize);
    const int32_t a = GetFieldInt(text, kTickFieldA, nullptr);
    const int32_t b = GetFieldInt(text, kTickFieldB, nullptr);
    SendMessageA(control, TBM_SETTICFREQ, TickFrequency(a, b), 0);
}

} // namespace

INT_PTR DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        return SetHelpCursor(dialog, (HWND)wParam);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return 1;
    case WM_HSCROLL:
    case WM_VSCROLL:
        SendSliderCommand((HWND)lParam, LOWORD(wParam));
        return 0;
    default:
        return 0;
    }
}

int SetupTrackbar(HWND dialog, int id, int position, int minimum, int maximum)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    ApplySetupText(control);
    SendMessageA(control, TBM_SETRANGEMIN, FALSE, minimum);
    SendMessageA(control, TBM_SETRANGEMAX, FALSE, maximum);
    SendMessageA(control, TBM_SETPOS, TRUE, position);
    return 1;
}

int SetTrackbarPos(HWND dialog, int id, int position)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    SendMessageA(control, TBM_SETPOS, TRUE, position);
    return 1;
}

int GetTrackbarPos(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    return (int)SendMessageA(control, TBM_GETPOS, 0, 0);
}

int ShowEffectHelp(HWND dialog, int helpId)
{
    char caption[kCaptionCapacity];
    char text[kHelpTextCapacity];
    LoadStringResource(helpId + 1, caption, kCaptionCapacity);
    LoadStringResource(helpId + 2, text, kHelpTextCapacity);
    HWND focus = GetFocus();
    MessageBoxA(GetParent(GetParent(dialog)), text, caption, kHelpBoxStyle);
    SetFocus(focus);
    return 1;
}
