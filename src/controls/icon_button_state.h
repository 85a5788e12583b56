// The icon button's own state: its style bits, the layout of its 14 window
// extra bytes with tiny accessors, and what its window procedure and its
// paint share.
#pragma once

#include <windows.h>

// Style bits (the low 16 bits are the control's own).
static const DWORD kInactiveStyle = 0x0001;
static const DWORD kNoFaceStyle = 0x0002;
static const DWORD kBitmapStyle = 0x0004;
static const DWORD kFireOnPressStyle = 0x0008;
static const DWORD kLabelledStyle = 0x0010;
static const DWORD kRepeatStyle = 0x0040;
static const DWORD kOutlineStyle = 0x0100;
// Either bit makes the control inactive.
static const DWORD kInactiveMask = kInactiveStyle | WS_DISABLED;

// The colour message kind the control asks its parent with (WM_CTLCOLORBTN).
static const WORD kButtonColourKind = 3;

// Window extra bytes: value (16 bits), font (32), state bits (16), an unused
// 32-bit slot, icon resource number (16).
static const int kValueOffset = 0;
static const int kFontOffset = 2;
static const int kStateOffset = 6;
static const int kIconNumberOffset = 12;
static const int kIconButtonExtraBytes = 14;

// State bits at kStateOffset.
static const WORD kStateHeld = 1;   // a press captured the mouse
static const WORD kStateInside = 2; // the pointer is inside the client area while held
static const WORD kStateTimer = 4;  // the repeat timer runs

inline WORD GetButtonValue(HWND window)
{
    return (WORD)GetWindowWord(window, kValueOffset);
}
inline void SetButtonValue(HWND window, WORD value)
{
    SetWindowWord(window, kValueOffset, value);
}
inline HFONT GetButtonFont(HWND window)
{
    return (HFONT)GetWindowLongA(window, kFontOffset);
}
inline void SetButtonFont(HWND window, HFONT font)
{
    SetWindowLongA(window, kFontOffset, (LONG)font);
}
inline WORD GetButtonState(HWND window)
{
    return (WORD)GetWindowWord(window, kStateOffset);
}
inline void SetButtonState(HWND window, WORD bits)
{
    SetWindowWord(window, kStateOffset, bits);
}
inline WORD GetIconNumber(HWND window)
{
    return (WORD)GetWindowWord(window, kIconNumberOffset);
}

inline bool HasStyle(HWND window, DWORD style)
{
    return ((DWORD)GetWindowLongA(window, GWL_STYLE) & style) != 0;
}

inline bool IsInactive(HWND window)
{
    return HasStyle(window, kInactiveMask);
}

// Invalidates the whole client area without erasing and paints it at once.
inline void RepaintAtOnce(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

// WM_PAINT: the control's whole face, drawn on the painting context.
LRESULT PaintIconButton(HWND window);
