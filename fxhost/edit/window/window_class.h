// The window classes of fxhost's own windows, registered on the program's
// instance the first time a window of the class is made.
#pragma once

#include <windows.h>

// Registers the class with the arrow cursor, unless the program registered
// it already. A null background leaves the ground to the window's own
// painting; a null icon gives none; style holds the class styles
// (CS_DBLCLKS for double clicks).
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background = nullptr,
                         HICON icon = nullptr, UINT style = 0);
