// Screenshots through GDI: the window's pixels are copied from its window
// DC into a 32-bit DIB section and repacked as RGB.
#include "edit/window/window_picture.h"

#include "base/host_error.h"

// Makes DIB sections, reads a window's pixels through one, and converts rectangles to that
// picture's coordinates. WindowPicture reads through the pointer CreateTopDownDib hands out, which
// is valid only until the bitmap is deleted. The picture's origin is the corner of the window's
// frame, not of its client area, so both rectangle functions subtract the top-level window's
// screen position.
HBITMAP CreateTopDownDib(int width, int height, uint32_t** bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = bitmap ? (uint32_t*)memory : nullptr;
    return bitmap;
}

Image WindowPicture(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    Image picture = AllocateImage(width, height, 3);
    uint32_t* pixels = nullptr;
    HBITMAP bitmap = CreateTopDownDib(width, height, &pixels);
    if (!bitmap)
        FailInput("cannot make a bitmap for the window's picture");
    HDC source = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(source);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GDI may batch the copy; it must be finished before the loop reads the bits directly.
    GdiFlush();
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, source);
    if (copied) {
        for (int y = 0; y < height; ++y) {
            uint8_t* out = picture.Row(y);
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixels[(size_t)y * width + x];
                out[3 * x] = (uint8_t)(p >> 16);
                out[3 * x + 1] = (uint8_t)(p >> 8);
                out[3 * x + 2] = (uint8_t)p;
            }
        }
    }
    DeleteObject(bitmap);
    // Reported only now, since FailInput throws and would skip the clean-up above.
    if (!copied)
        FailInput("cannot copy the window's pixels");
    return picture;
}

RECT ClientRectInPicture(HWND topLevel, HWND window, RECT client)
{
    RECT top;
    GetWindowRect(topLevel, &top);
    MapWindowPoints(window, nullptr, (POINT*)&client, 2);
    OffsetRect(&client, -top.left, -top.top);
    return client;
}

RECT RectInPicture(HWND topLevel, HWND window)
{
    RECT rect, top;
    GetWindowRect(window, &rect);
    GetWindowRect(topLevel, &top);
    OffsetRect(&rect, -top.left, -top.top);
    return rect;
}
