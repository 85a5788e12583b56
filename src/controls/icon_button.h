// The icon button window class "kvoicon": an owner-drawn push, check or radio
// button showing an icon or a bitmap, optionally labelled and auto-repeating.
#pragma once

#include <windows.h>

// Registers "kvoicon" for the instance; the class atom, 0 on failure (also
// when it is already registered for that instance).
ATOM RegisterIconButtonClass(HINSTANCE instance, UINT extraStyles);
void UnregisterIconButtonClass(HINSTANCE instance);
// Where the buttons find the instance they load their icons from: *source is
// read at every paint, so a change shows at the next one. No source, or a
// null instance in it, paints no icons.
void SetIconInstanceSource(const HINSTANCE* source);
LRESULT CALLBACK IconButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
