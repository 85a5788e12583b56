// Registering fxhost's window classes once.
#include "edit/window/window_class.h"

// Looks the name up on the program's instance first, so a repeated call returns without
// registering; the procedure, style, icon and background of the first successful registration stay
// in force, whatever later calls pass.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background, HICON icon,
                         UINT style)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    if (GetClassInfoW(instance, name, &windowClass))
        return;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    windowClass.hIcon = icon;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}
