// Windows shared by the dialog tests.
#include "test_windows.h"

#include <commctrl.h>

namespace
{

// Supplies the windows the dialog tests run in and a parent that logs its commands. HostWindows
// builds a frame with a host child, RecordingParent a window whose procedure finds its object
// through a window property, and both constructors register the classes first.
const char kFrameClass[] = "DialogTestFrame";
const char kRecorderClass[] = "DialogTestRecorder";

LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lpCreateParams is the RecordingParent passed to CreateWindowExA; storing it this early makes
    // it available to later messages.
    if (message == WM_NCCREATE)
        SetPropA(window, "recorder", ((CREATESTRUCTA*)lParam)->lpCreateParams);
    if (message == WM_COMMAND) {
        auto* recorder = (RecordingParent*)GetPropA(window, "recorder");
        if (recorder)
            recorder->commands.push_back({wParam, lParam});
        return 0;
    }
    // A window's properties have to be removed before the window is gone.
    if (message == WM_NCDESTROY)
        RemovePropA(window, "recorder");
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterTestClasses()
{
    // Registers the classes once per process, however many windows the tests create.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA frame = {};
    frame.lpfnWndProc = DefWindowProcA;
    frame.hInstance = GetModuleHandleA(nullptr);
    frame.lpszClassName = kFrameClass;
    RegisterClassA(&frame);
    WNDCLASSA recorder = frame;
    recorder.lpfnWndProc = RecorderProc;
    recorder.cbWndExtra = DLGWINDOWEXTRA;
    recorder.lpszClassName = kRecorderClass;
    RegisterClassA(&recorder);
    registered = true;
}

} // namespace

void RegisterTrackbars()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
}

HostWindows::HostWindows()
{
    RegisterTestClasses();
    frame = CreateWindowExA(0, kFrameClass, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                            400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    host = CreateWindowExA(0, kFrameClass, "Host", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10,
                           400, 300, frame, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(frame);
}

HostWindows::~HostWindows()
{
    // Destroying the frame destroys the host child too; the pump then clears messages that would
    // otherwise reach the next test.
    DestroyWindow(frame);
    PumpMessages();
}

RecordingParent::RecordingParent(HWND parent)
{
    RegisterTestClasses();
    window = CreateWindowExA(0, kRecorderClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent,
                             nullptr, GetModuleHandleA(nullptr), this);
}

RecordingParent::~RecordingParent()
{
    DestroyWindow(window);
}

HWND RecordingParent::AddControl(const char* className, const char* text, int id, DWORD style)
{
    // The id picks one of eight rows: 226 % 8 = 2 gives y = 50. Ids that differ by 8 share a row.
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 10,
                           10 + 20 * (id % 8), 160, 20, window, (HMENU)(INT_PTR)id,
                           GetModuleHandleA(nullptr), nullptr);
}

void PumpMessages()
{
    MSG message;
    // PeekMessageA does not wait, so the loop ends once the queue is empty.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
