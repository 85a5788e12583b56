// Helpers of the drawing kit and icon button tests: distinct system colours
// for this process, a readable 32-bit canvas, window read-back, device
// context state snapshots and a GDI object watch.
#pragma once

#include <windows.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// The colour this test program's GetSysColor answers for an index: every
// index its own colour, none of them black, white or pure red, so that a
// pixel tells which colour was drawn. The palette is rebuilt from these
// before the tests run.
COLORREF TestColour(int index);

// A pixel as a 32-bit DIB stores it (0x00RRGGBB).
uint32_t ToPixel(COLORREF colour);

// A picture of 32-bit pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, COLORREF fill) : width(w), height(h), pixels(w * h, ToPixel(fill)) {}
    uint32_t At(int x, int y) const { return pixels[y * width + x]; }
    void Set(int x, int y, COLORREF colour) { pixels[y * width + x] = ToPixel(colour); }
    // Sets the inclusive span from (x1, y1) to (x2, y2), a row or a column.
    void Span(int x1, int y1, int x2, int y2, COLORREF colour);
};

// Reports every pixel that differs (the first few by position).
void ExpectSameImage(const Image& actual, const Image& expected);

// The pixels of one colour and their bounding box (right and bottom exclusive).
struct Ink {
    int count = 0;
    RECT box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};
Ink FindInk(const Image& image, COLORREF colour);

// A memory device context holding a top-down 32-bit DIB section.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    void Fill(COLORREF colour);
    // The pixels after GdiFlush.
    Image Read() const;

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
    uint32_t* bits_;
};

// The client area of a window as it is on screen (GetDC + BitBlt).
Image ReadWindow(HWND window);

// What a drawing operation must hand back as it found it.
struct DcState {
    HGDIOBJ pen, brush, font, bitmap;
    COLORREF text, back;
    int backMode, rop2, polyFill, stretchMode;
    UINT textAlign;
    POINT brushOrigin;

    static DcState Of(HDC dc);
    bool operator==(const DcState& other) const;
};
std::ostream& operator<<(std::ostream& out, const DcState& state);

// Puts a context into a state no operation sets by itself: a selected pen,
// brush and font of the test's own, odd colours, opaque mode. Undone by the
// destructor.
class UnusualDcState {
public:
    explicit UnusualDcState(HDC dc);
    ~UnusualDcState();
    UnusualDcState(const UnusualDcState&) = delete;
    UnusualDcState& operator=(const UnusualDcState&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HFONT font_;
    HGDIOBJ oldPen_, oldBrush_, oldFont_;
};

// Counts the GDI objects this program creates and deletes while it lives
// (its imports of the creators, DeleteObject and DeleteDC redirected), and
// keeps the handles created and not yet deleted.
class GdiWatch {
public:
    GdiWatch();
    ~GdiWatch();
    GdiWatch(const GdiWatch&) = delete;
    GdiWatch& operator=(const GdiWatch&) = delete;

    int created() const { return created_; }
    int deleted() const { return deleted_; }
    const std::set<HGDIOBJ>& live() const { return live_; }
    // Every handle given to DeleteObject or DeleteDC, in order.
    const std::vector<HGDIOBJ>& deletions() const { return deletions_; }

private:
    struct Patch {
        const char* dll;
        const char* function;
        void* replacement;
        void* original;
    };
    template <typename Function>
    void Redirect(const char* dll, const char* function, Function replacement, Function* real);
    static HGDIOBJ Created(HGDIOBJ object);
    static HBRUSH WINAPI SolidBrush(COLORREF colour);
    static HPEN WINAPI Pen(int style, int width, COLORREF colour);
    static HBITMAP WINAPI Bitmap(int w, int h, UINT planes, UINT bits, const void* data);
    static HBRUSH WINAPI PatternBrush(HBITMAP bitmap);
    static HDC WINAPI CompatibleDc(HDC dc);
    static HBITMAP WINAPI LoadBitmap(HINSTANCE instance, LPCSTR name);
    static BOOL WINAPI Delete(HGDIOBJ object);
    static BOOL WINAPI DeleteDc(HDC dc);

    std::vector<Patch> patches_;
    int created_ = 0;
    int deleted_ = 0;
    std::set<HGDIOBJ> live_;
    std::vector<HGDIOBJ> deletions_;
    static GdiWatch* active_;
};

// Pumps this thread's messages for the given time.
void PumpMessages(DWORD milliseconds);

// A font that draws without antialiasing, so that text pixels are exactly
// the text colour.
HFONT CreateCrispFont();

// The pixels of a 16-colour bitmap resource of the module, decoded from its
// own bits and palette; an empty image when there is no such resource or it
// is not a 4-bit bitmap.
Image BitmapResourcePixels(HINSTANCE instance, int id);
