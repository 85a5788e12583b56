// The picture of a window as it stands on the screen, frame and children
// included, for fxhost edit's screenshots.
#pragma once

#include <windows.h>

#include <cstdint>

#include "image/image.h"

// A 32-bit top-down DIB section (pixels 0x00RRGGBB) and its bits; null when
// it cannot be made. Delete it with DeleteObject.
HBITMAP CreateTopDownDib(int width, int height, uint32_t** bits);
// An RGB image of the window's whole rectangle; throws a HostError when
// the pixels cannot be had.
Image WindowPicture(HWND window);
// Where a window (or a rectangle in its client area) stands in the picture
// of the top-level window.
RECT RectInPicture(HWND topLevel, HWND window);
RECT ClientRectInPicture(HWND topLevel, HWND window, RECT client);
