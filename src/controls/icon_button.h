// The icon button window class "kvoicon": an owner-drawn push, check or radio
// button showing an icon or a bitmap, optionally labelled and auto-repeating.
#pragma once

#include <windows.h>

// Registers "kvoicon" for the instance; the class atom, 0 on failure (also
// when it is already registered for that instance).
ATOM RegisterIconButtonClass(HINSTANCE instance, UINT extraStyles);
void UnregisterIconButtonClass(HINSTANCE instance);
LRESULT CALLBACK IconButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
