// The host's frame library (ORBFRM40.dll): frames of pixels that the host
// owns, and small rectangular windows onto them. Effect modules reach every
// pixel through CFrame::BuildLine and CFrameWindow; hosts build frames over
// their own pixel memory.
#pragma once

#include <windows.h>

#include <cstddef>

#ifdef ORBFRM40_BUILD
#define ORBFRM_API __declspec(dllexport)
#else
#define ORBFRM_API __declspec(dllimport)
#endif

// How a window treats pixels of its rectangle that lie outside the frame.
// Such pixels always read as zero bytes in this library.
enum OFF_FRAME_MODE { OFF_FRAME_ZERO = 0 };

// Snapshots are a host feature that effect modules never use; windows accept
// a null one.
class CSnapshot_object;

// A frame: width x height pixels of pixel-size bytes each. Within a row,
// pixels are pixel-step bytes apart (a step above the size leaves gaps, e.g.
// one channel of an interleaved buffer); rows are row-stride bytes apart.
// The memory belongs to whoever built the frame and must outlive it.
class ORBFRM_API CFrame {
public:
    CFrame();
    CFrame(int width, int height, int pixelSize, int pixelStep, int rowStride,
           unsigned char* pixels);

    // Address of pixel (x, y), or null when (x, y) lies outside the frame.
    // Mode 1 asks for a row to write: the caller may write *count pixels from
    // there (pixel-step bytes apart); *count is cut to what the row holds.
    // Mode 0 asks for one pixel to read. Takes no lock and allocates nothing.
    unsigned char* BuildLine(int x, int y, unsigned long mode, int* count);

    // Fields: hosts read them; effect modules read only the pixel step,
    // which sits at byte offset 20.
    int m_width;              // 0
    int m_height;             // 4
    int m_pixelSize;          // 8
    int m_rowStride;          // 12
    unsigned char* m_pixels;  // 16: pixel (0, 0)
    int m_pixelStep;          // 20
};

// A window: the pixels of an inclusive rectangle of a frame, seen as packed
// rows (one pixel size from one pixel to the next) through LocatePixel. Made
// as a local object, created over a rectangle, then read; destroying it
// releases what Create took. Windows of up to 16 bytes never touch the heap.
class ORBFRM_API CFrameWindow {
public:
    typedef int (CFrameWindow::*LocateFn)(unsigned char** out, int column, int row);

    CFrameWindow();
    ~CFrameWindow();
    CFrameWindow(const CFrameWindow&) = delete;
    CFrameWindow& operator=(const CFrameWindow&) = delete;

    // Makes the window show the inclusive rectangle of the frame. The flags,
    // the off-frame mode and the snapshot are accepted for the host's own
    // callers and do not change what the window shows. Returns 1, or 0 when
    // the rectangle is empty or its memory cannot be had.
    int Create(CFrame* frame, const tagRECT* rect, bool readOnly, bool wrap,
               OFF_FRAME_MODE offFrame, bool snapshot, int border, bool shared,
               bool direct, CSnapshot_object* snap);

    int m_width;               // 0
    int m_height;              // 4
    // Called as (window.*window.LocatePixel)(&p, column, row): stores the
    // address of window pixel (column, row) in *p and returns 1.
    LocateFn LocatePixel;      // 8
    int m_pixelSize;           // 16
    int m_rowBytes;            // 20
    unsigned char* m_origin;   // 24: window pixel (0, 0)
    unsigned char* m_heap;     // 28: copy memory of a large window, or null
    unsigned char m_inline[16];// 32: copy memory of a small window

private:
    int Locate(unsigned char** out, int column, int row);
    int CreateCopy(CFrame* frame, const tagRECT* rect);
    void Release();
};

// Modules built against another copy of this header read these two fields
// at fixed offsets; the library must keep them there.
static_assert(sizeof(void*) == 4, "the frame library is a 32-bit layout");
static_assert(offsetof(CFrame, m_pixelStep) == 20, "modules read the pixel step at offset 20");
static_assert(offsetof(CFrameWindow, LocatePixel) == 8, "modules call LocatePixel at offset 8");
