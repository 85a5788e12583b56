// The icon button window class "kvoicon": an owner-drawn push, check or radio
// button showing an icon or a bitmap, optionally labelled and auto-repeating.
#pragma once

#include <windows.h>

// The control's private messages, at the numbers BM_SETCHECK and
// BM_SETSTATE had in 16-bit Windows, and doing what the control does for
// those: set the value from wParam (its low 16 bits), repaint at once when
// the value changes, return 0. WM_USER + 2, between them, is not one of
// them: DefWindowProc answers it.
static const UINT kIconButtonSetCheck = WM_USER + 1; // the old BM_SETCHECK
static const UINT kIconButtonSetState = WM_USER + 3; // the old BM_SETSTATE

// Registers "kvoicon" for the instance; the class atom, 0 on failure (also
// when it is already registered for that instance).
ATOM RegisterIconButtonClass(HINSTANCE instance, UINT extraStyles);
void UnregisterIconButtonClass(HINSTANCE instance);
// Where the buttons find the instance they load their icons from: *source is
// read at every paint, so a change shows at the next one. No source, or a
// null instance in it, paints no icons.
void SetIconInstanceSource(const HINSTANCE* source);
LRESULT CALLBACK IconButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
