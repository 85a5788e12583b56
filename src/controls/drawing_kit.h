// The drawing kit of the module's owner-drawn controls: brushes and pens made
// from the system colours at load time, and the drawing operations on a
// caller's device context. Each operation puts back what it changes unless
// its description says otherwise.
#pragma once

#include <windows.h>

struct ControlPaletteObjects {
    HBRUSH faceBrush;      // COLOR_BTNFACE
    HBRUSH shadowBrush;    // COLOR_BTNSHADOW
    HBRUSH highlightBrush; // COLOR_BTNHIGHLIGHT
    HBRUSH checkerBrush;   // one-pixel checkerboard pattern
    HPEN facePen;          // COLOR_BTNFACE
    HPEN shadowPen;        // COLOR_BTNSHADOW
    HPEN highlightPen;     // COLOR_BTNHIGHLIGHT
    HPEN framePen;         // COLOR_WINDOWFRAME
};
extern ControlPaletteObjects ControlPalette;

// Creates the eight objects from the current system colours (failures leave
// entries null).
void BuildControlPalette();
// Deletes the eight objects, but only when the face brush is not null.
void TeardownControlPalette();

void FillFromParent(HWND control, HDC dc, const RECT* rect, WORD kind);
void FillChecked(HDC dc, const RECT* rect, HBRUSH brush);
void GreyOut(HDC dc, HWND control, DWORD styleMask);
BOOL DrawLabel(HDC dc, int x, int y, const char* text, int length, COLORREF colour);
void DrawOutline(HDC dc, const RECT* rect);
void DrawButtonFrame(HDC dc, const RECT* rect, BOOL focusBorder, BOOL down);
void BlitCentered(HDC dc, int x, int y, HBITMAP bitmap);
