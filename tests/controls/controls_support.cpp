// Helpers of the drawing kit and icon button tests, and the test program's
// environment: distinct system colours and a palette built from them.
#include "controls_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/drawing_kit.h"
#include "iat_patch.h"

namespace {

// Indices 0 to 30 get a test colour; FakeGetSysColor answers 0 outside that range.
const int kSystemColours = 31;
const char kGdi[] = "gdi32.dll";
const char kUser[] = "user32.dll";

// Named system colours get hand-picked values; the rest a spread.
COLORREF ColourTable(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(250, 240, 230);
    case COLOR_WINDOWFRAME: return RGB(20, 40, 80);
    case COLOR_WINDOWTEXT: return RGB(30, 90, 10);
    case COLOR_BTNFACE: return RGB(200, 190, 170);
    case COLOR_BTNSHADOW: return RGB(100, 70, 140);
    case COLOR_BTNHIGHLIGHT: return RGB(235, 225, 120);
    // Across 0 to 30 each channel stays within a byte: index 0 gives (11, 201, 51) and index 30
    // gives (221, 51, 141). TestColour passes its index on unchecked, and from 41 on the green
    // term would be negative.
    default: return RGB(11 + index * 7, 201 - index * 5, 51 + index * 3);
    }
}

DWORD WINAPI FakeGetSysColor(int index)
{
    return (index >= 0 && index < kSystemColours) ? ColourTable(index) : 0;
}

// Installs the colours for the whole run and rebuilds the palette from them;
// the module's own palette comes back afterwards.
class TestColourEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The palette is torn down before the import changes and built after it, so that the build
        // reads the replaced colours. TearDown keeps the same order around putting the import
        // back.
        TeardownControlPalette();
        original_ = PatchImport(GetModuleHandleA(nullptr), kUser, "GetSysColor",
                                (void*)&FakeGetSysColor);
        ASSERT_NE(original_, nullptr);
        BuildControlPalette();
    }
    void TearDown() override
    {
        TeardownControlPalette();
        PatchImport(GetModuleHandleA(nullptr), kUser, "GetSysColor", original_);
        BuildControlPalette();
    }

private:
    void* original_ = nullptr;
};

// This initialiser runs before main, so the environment is registered before the tests start.
// googletest takes ownership of the object, so nothing here deletes it.
testing::Environment* const colourEnvironment =
    testing::AddGlobalTestEnvironment(new TestColourEnvironment);

} // namespace

COLORREF TestColour(int index)
{
    return ColourTable(index);
}

// A COLORREF holds red in its lowest byte and a DIB pixel holds blue there, so the two outer bytes
// change places: RGB(250, 240, 230) is 0x00E6F0FA as a COLORREF and becomes 0x00FAF0E6.
uint32_t ToPixel(COLORREF colour)
{
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

void Image::Span(int x1, int y1, int x2, int y2, COLORREF colour)
{
    // Both ends are drawn, and a span whose end lies before its start draws nothing. Set does no
    // bounds check, so the span must lie inside the image.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            Set(x, y, colour);
}

void ExpectSameImage(const Image& actual, const Image& expected)
{
    // A size mismatch returns from this function at once, because At would otherwise index one
    // image by the other's dimensions. The calling test carries on after it.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int differing = 0;
    std::string report;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (actual.At(x, y) == expected.At(x, y))
                continue;
            // Every difference is counted, but only the first 12 are put into the report, which
            // becomes one failure for the whole image.
            if (++differing <= 12) {
                char line[80];
                snprintf(line, sizeof(line), "  (%d, %d): %06x, expected %06x\n", x, y,
                         (unsigned)actual.At(x, y), (unsigned)expected.At(x, y));
                report += line;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "differing pixels, the first ones:\n" << report;
}

Canvas::Canvas(int width, int height, COLORREF fill) : width_(width), height_(height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height puts row 0 first in memory, as in Image. Rows of 32-bit pixels need no
    // padding, so Fill and Read can treat the bits as one run of width * height values.
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = (uint32_t*)bits;
    dc_ = CreateCompatibleDC(nullptr);
    // The previous bitmap is kept because the destructor has to select it again: a bitmap must not
    // be deleted while it is selected into a context. The pixel memory behind bits_ belongs to the
    // section and goes with it.
    oldBitmap_ = SelectObject(dc_, bitmap_);
    Fill(fill);
}

Canvas::~Canvas()
{
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

void Canvas::Fill(COLORREF colour)
{
    // GDI may batch drawing calls. Without the flush, earlier drawing could land on top of the
    // pixels written directly here.
    GdiFlush();
    for (int i = 0; i < width_ * height_; ++i)
        bits_[i] = ToPixel(colour);
}

Image Canvas::Read() const
{
    GdiFlush();
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels.assign(bits_, bits_ + width_ * height_);
    // The top byte of a 32-bit pixel carries no colour, and drawing may leave anything in it.
    // Clearing it lets pixels compare equal to ToPixel values, whose top byte is 0.
    for (uint32_t& p : image.pixels)
        p &= 0xFFFFFF;
    return image;
}

Image ReadWindow(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height. The blit
    // into the canvas also converts the window's pixels to 32 bits.
    Canvas canvas(client.right, client.bottom, 0);
    HDC dc = GetDC(window);
    BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    return canvas.Read();
}

DcState DcState::Of(HDC dc)
{
    DcState s;
    s.pen = GetCurrentObject(dc, OBJ_PEN);
    s.brush = GetCurrentObject(dc, OBJ_BRUSH);
    s.font = GetCurrentObject(dc, OBJ_FONT);
    s.bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    s.text = GetTextColor(dc);
    s.back = GetBkColor(dc);
    s.backMode = GetBkMode(dc);
    s.rop2 = GetROP2(dc);
    s.polyFill = GetPolyFillMode(dc);
    s.stretchMode = GetStretchBltMode(dc);
    s.textAlign = GetTextAlign(dc);
    GetBrushOrgEx(dc, &s.brushOrigin);
    return s;
}

// Objects are compared by handle, so another pen with identical properties still counts as a
// change.
bool DcState::operator==(const DcState& o) const
{
    return pen == o.pen && brush == o.brush && font == o.font && bitmap == o.bitmap &&
           text == o.text && back == o.back && backMode == o.backMode && rop2 == o.rop2 &&
           polyFill == o.polyFill && stretchMode == o.stretchMode && textAlign == o.textAlign &&
           brushOrigin.x == o.brushOrigin.x && brushOrigin.y == o.brushOrigin.y;
}

std::ostream& operator<<(std::ostream& out, const DcState& s)
{
    // Only the two colours are printed in hex, as raw COLORREF values: RGB(7, 8, 9) shows as
    // 90807. The stream is back in decimal for the numbers after them.
    return out << "pen " << s.pen << " brush " << s.brush << " font " << s.font << " bitmap "
               << s.bitmap << " text " << std::hex << s.text << " back " << s.back << std::dec
               << " mode " << s.backMode << " rop2 " << s.rop2 << " fill " << s.polyFill
               << " stretch " << s.stretchMode << " align " << s.textAlign << " origin "
               << s.brushOrigin.x << "," << s.brushOrigin.y;
}

UnusualDcState::UnusualDcState(HDC dc) : dc_(dc)
{
    pen_ = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    brush_ = CreateSolidBrush(RGB(4, 5, 6));
    font_ = CreateCrispFont();
    oldPen_ = SelectObject(dc, pen_);
    oldBrush_ = SelectObject(dc, brush_);
    oldFont_ = SelectObject(dc, font_);
    SetTextColor(dc, RGB(7, 8, 9));
    SetBkColor(dc, RGB(10, 11, 12));
    SetBkMode(dc, OPAQUE);
}

UnusualDcState::~UnusualDcState()
{
    // The old objects go back first, since the test's own ones must not be deleted while selected.
    // The context therefore has to outlive this object.
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldFont_);
    DeleteObject(pen_);
    DeleteObject(brush_);
    DeleteObject(font_);
}

// The real functions, kept while a watch redirects them.
namespace {
// The replacements call through these pointers; calling the functions by name would go through the
// redirected import and recurse. The initial values stay in use where Redirect gets no original
// back.
decltype(&CreateSolidBrush) realSolidBrush = &CreateSolidBrush;
decltype(&CreatePen) realPen = &CreatePen;
decltype(&CreateBitmap) realBitmap = &CreateBitmap;
decltype(&CreatePatternBrush) realPatternBrush = &CreatePatternBrush;
decltype(&CreateCompatibleDC) realCompatibleDc = &CreateCompatibleDC;
decltype(&LoadBitmapA) realLoadBitmap = &LoadBitmapA;
decltype(&DeleteObject) realDelete = &DeleteObject;
decltype(&DeleteDC) realDeleteDc = &DeleteDC;
} // namespace

// The replacements are static functions without an object, so they reach the counters through this
// pointer. It holds one watch, so two must not be alive at once.
GdiWatch* GdiWatch::active_ = nullptr;

GdiWatch::GdiWatch()
{
    // Set before the first import is redirected, because the replacements dereference it without a
    // check. The destructor clears it only after the imports are restored.
    active_ = this;
    Redirect(kGdi, "CreateSolidBrush", &SolidBrush, &realSolidBrush);
    Redirect(kGdi, "CreatePen", &Pen, &realPen);
    Redirect(kGdi, "CreateBitmap", &Bitmap, &realBitmap);
    Redirect(kGdi, "CreatePatternBrush", &PatternBrush, &realPatternBrush);
    Redirect(kGdi, "CreateCompatibleDC", &CompatibleDc, &realCompatibleDc);
    Redirect(kUser, "LoadBitmapA", &LoadBitmap, &realLoadBitmap);
    Redirect(kGdi, "DeleteObject", &Delete, &realDelete);
    Redirect(kGdi, "DeleteDC", &DeleteDc, &realDeleteDc);
}

// Points the import at the replacement and keeps the function it pointed at
// (the real one; also when the program does not import it at all).
template <typename Function>
void GdiWatch::Redirect(const char* dll, const char* function, Function replacement,
                        Function* real)
{
    // Only the import table of the test executable is patched, so GDI calls that other DLLs make
    // through their own imports are not counted.
    void* original = PatchImport(GetModuleHandleA(nullptr), dll, function, (void*)replacement);
    patches_.push_back({dll, function, (void*)replacement, original});
    if (original)
        *real = (Function)original;
}

GdiWatch::~GdiWatch()
{
    for (Patch& p : patches_)
        if (p.original)
            PatchImport(GetModuleHandleA(nullptr), p.dll, p.function, p.original);
    active_ = nullptr;
}

// A failed creation passes through as null and is neither counted nor kept.
HGDIOBJ GdiWatch::Created(HGDIOBJ object)
{
    if (object) {
        ++active_->created_;
        active_->live_.insert(object);
    }
    return object;
}

HBRUSH WINAPI GdiWatch::SolidBrush(COLORREF colour)
{
    return (HBRUSH)Created(realSolidBrush(colour));
}

HPEN WINAPI GdiWatch::Pen(int style, int width, COLORREF colour)
{
    return (HPEN)Created(realPen(style, width, colour));
}

HBITMAP WINAPI GdiWatch::Bitmap(int w, int h, UINT planes, UINT bits, const void* data)
{
    return (HBITMAP)Created(realBitmap(w, h, planes, bits, data));
}

HBRUSH WINAPI GdiWatch::PatternBrush(HBITMAP bitmap)
{
    return (HBRUSH)Created(realPatternBrush(bitmap));
}

HDC WINAPI GdiWatch::CompatibleDc(HDC dc)
{
    return (HDC)Created(realCompatibleDc(dc));
}

HBITMAP WINAPI GdiWatch::LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    return (HBITMAP)Created(realLoadBitmap(instance, name));
}

BOOL WINAPI GdiWatch::Delete(HGDIOBJ object)
{
    const BOOL done = realDelete(object);
    // The handle is recorded even when the deletion fails or the object was not created under this
    // watch. The deleted count rises only for a successful deletion of a live handle: a pen
    // created once and deleted twice adds two entries here but one to the count.
    active_->deletions_.push_back(object);
    if (done && active_->live_.erase(object))
        ++active_->deleted_;
    return done;
}

BOOL WINAPI GdiWatch::DeleteDc(HDC dc)
{
    const BOOL done = realDeleteDc(dc);
    active_->deletions_.push_back(dc);
    if (done && active_->live_.erase(dc))
        ++active_->deleted_;
    return done;
}

void PumpMessages(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        // The queue is emptied before the time is checked, so even a time of 0 handles the
        // messages already waiting.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            return;
        // Sleeps until new input arrives or the remaining time runs out, instead of spinning. The
        // remainder cannot underflow, as elapsed is below the limit here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

HFONT CreateCrispFont()
{
    // A negative height asks for a character height of 13 pixels, without the internal leading.
    // The caller deletes the font. GdiWatch does not redirect CreateFontA, so the font is missing
    // from its created count, though its deletion is still recorded.
    return CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH, "Tahoma");
}

Image BitmapResourcePixels(HINSTANCE instance, int id)
{
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), (LPCSTR)RT_BITMAP);
    if (!found)
        return Image();
    const auto* header = (const BITMAPINFOHEADER*)LockResource(LoadResource(instance, found));
    if (!header || header->biBitCount != 4 || header->biCompression != BI_RGB)
        return Image();
    // A colour count of 0 means the full 16 entries of a 4-bit bitmap. The pixel rows start right
    // after the palette, so a wrong count would shift them all.
    const int colours = header->biClrUsed ? (int)header->biClrUsed : 16;
    const auto* palette = (const RGBQUAD*)((const BYTE*)header + header->biSize);
    const BYTE* bits = (const BYTE*)(palette + colours);
    const int width = header->biWidth;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // Rows are padded to whole 32-bit units: a width of 9 needs 36 bits and takes 8 bytes.
    const int stride = ((width * 4 + 31) / 32) * 4;
    Image image(width, height, 0);
    for (int y = 0; y < height; ++y) {
        // With a positive height the rows are stored bottom-up, so for 16 rows the top one, y = 0,
        // is read from stored row 15.
        const BYTE* row = bits + stride * (header->biHeight < 0 ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // Each byte holds two pixels, the left one in its high half: x = 2 is the high half of
            // byte 1 and x = 3 the low half.
            const int index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
            const RGBQUAD& c = palette[index];
            image.Set(x, y, RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    }
    return image;
}

Ink FindInk(const Image& image, COLORREF colour)
{
    // The box starts inverted, so the first match sets all four sides: a single pixel at (3, 5)
    // gives left 3, top 5, right 4, bottom 6. Without a match it stays inverted, so check count
    // before using it.
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y) != ToPixel(colour))
                continue;
            ++ink.count;
            ink.box.left = std::min<LONG>(ink.box.left, x);
            ink.box.top = std::min<LONG>(ink.box.top, y);
            ink.box.right = std::max<LONG>(ink.box.right, x + 1);
            ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
        }
    }
    return ink;
}
