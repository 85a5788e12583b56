// The host window and context of the parameter phase.
#include "parms_host.h"

#include <commctrl.h>

#include <cstring>

namespace
{

const char kHostClass[] = "StressHostWindow";

void RegisterHostClass()
{
    // Set only when the registration succeeds, so later hosts skip it and a failed attempt is
    // tried again by the next host.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA hostClass = {};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.lpszClassName = kHostClass;
    registered = RegisterClassA(&hostClass) != 0;
}

} // namespace

// The class must be registered before the window is made. The style lacks WS_VISIBLE, so the
// window stays hidden.
ParmsHost::ParmsHost() : context_{}
{
    RegisterHostClass();
    window_ = CreateWindowA(kHostClass, "stress host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
    context_.parentWindow = window_;
    strcpy(context_.faceName, "Tahoma");
    context_.pointSize = 8;
}

ParmsHost::~ParmsHost()
{
    // Windows destroys child windows with their parent, so a dialog still open goes too.
    DestroyWindow(window_);
    PumpMessages();
}

HWND ParmsHost::Dialog() const
{
    // 32770 is the atom of the system's dialog class.
    return FindWindowExA(window_, nullptr, MAKEINTATOM(32770), nullptr);
}

int ParmsHost::ChildCount() const
{
    // Walks direct children only; the dialog's own controls aren't counted.
    int count = 0;
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

void PumpMessages()
{
    // Stops as soon as the queue is empty instead of waiting, so callers never block here.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void InitHostControls()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
}

bool ClassRegistered(HMODULE instance, const char* name)
{
    WNDCLASSA info;
    return GetClassInfoA((HINSTANCE)instance, name, &info) != 0;
}
