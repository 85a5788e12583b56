// The control drawing kit: the process-wide palette of brushes and pens, and
// the seven drawing operations the icon button paints and erases with.
#include "controls/drawing_kit.h"

ControlPaletteObjects ControlPalette;

// The first colour message of the control kinds 0 to 6 (WM_CTLCOLORMSGBOX);
// kind k asks with message kFirstColourMessage + k.
static const UINT kFirstColourMessage = WM_CTLCOLORMSGBOX;
static const WORD kLastColourKind = 6;
// Brush answers up to this value name a system colour (index = answer - 1).
static const UINT_PTR kLastSystemColourBrush = 21;
// PatBlt operation that ORs the pattern into the destination (DPo).
static const DWORD kPatternOr = 0xFA0089;
static const COLORREF kWhite = 0xFFFFFF;
// Pure red, the text colour set while a bitmap is copied.
static const COLORREF kBlitTextColour = 0x0000FF;
// The checker bitmap: 16 x 16 pixels, one bit each, one 16-bit word a row.
static const int kCheckerSize = 16;
static const int kCheckerRowBytes = 2;

static HBRUSH CreateCheckerBrush()
{
    BYTE bits[kCheckerSize * kCheckerRowBytes];
    for (int row = 0; row < kCheckerSize; ++row) {
        const BYTE pattern = (row % 2 == 0) ? 0xAA : 0x55;
        bits[row * kCheckerRowBytes] = pattern;
        bits[row * kCheckerRowBytes + 1] = pattern;
    }
    HBITMAP bitmap = CreateBitmap(kCheckerSize, kCheckerSize, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

static HPEN CreateSystemPen(int index)
{
    return CreatePen(PS_SOLID, 1, GetSysColor(index));
}

void BuildControlPalette()
{
    ControlPalette = ControlPaletteObjects{};
    ControlPalette.faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    ControlPalette.shadowBrush = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    ControlPalette.highlightBrush = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    ControlPalette.checkerBrush = CreateCheckerBrush();
    ControlPalette.facePen = CreateSystemPen(COLOR_BTNFACE);
    ControlPalette.shadowPen = CreateSystemPen(COLOR_BTNSHADOW);
    ControlPalette.highlightPen = CreateSystemPen(COLOR_BTNHIGHLIGHT);
    ControlPalette.framePen = CreateSystemPen(COLOR_WINDOWFRAME);
}

void TeardownControlPalette()
{
    if (!ControlPalette.faceBrush)
        return;
    DeleteObject(ControlPalette.faceBrush);
    DeleteObject(ControlPalette.shadowBrush);
    DeleteObject(ControlPalette.highlightBrush);
    DeleteObject(ControlPalette.checkerBrush);
    DeleteObject(ControlPalette.facePen);
    DeleteObject(ControlPalette.shadowPen);
    DeleteObject(ControlPalette.highlightPen);
    DeleteObject(ControlPalette.framePen);
    ControlPalette = ControlPaletteObjects{};
}

// The parent's brush for the kind, or 0 when the kind has no colour message
// or the parent hands out none.
static UINT_PTR AskParentForBrush(HWND control, HDC dc, WORD kind)
{
    if (kind > kLastColourKind)
        return 0;
    return (UINT_PTR)SendMessageA(GetParent(control), kFirstColourMessage + kind, (WPARAM)dc,
                                  (LPARAM)control);
}

void FillFromParent(HWND control, HDC dc, const RECT* rect, WORD kind)
{
    UINT_PTR brush = AskParentForBrush(control, dc, kind);
    if (!brush) {
        // Without a brush from the parent, the fill is white and the colours
        // are those of a window's text (left set for the caller).
        brush = (UINT_PTR)GetStockObject(WHITE_BRUSH);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    if (brush <= kLastSystemColourBrush) {
        HBRUSH solid = CreateSolidBrush(GetSysColor((int)brush - 1));
        FillRect(dc, rect, solid);
        DeleteObject(solid);
        return;
    }
    FillRect(dc, rect, (HBRUSH)brush);
}

void FillChecked(HDC dc, const RECT* rect, HBRUSH brush)
{
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    FillRect(dc, rect, brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

void GreyOut(HDC dc, HWND control, DWORD styleMask)
{
    if (((DWORD)GetWindowLongA(control, GWL_STYLE) & styleMask) == 0)
        return;
    RECT area;
    GetClientRect(control, &area);
    InflateRect(&area, -3, -3);
    HGDIOBJ oldBrush = SelectObject(dc, ControlPalette.checkerBrush);
    const COLORREF oldBack = SetBkColor(dc, kWhite);
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_WINDOWFRAME));
    PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, kPatternOr);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SelectObject(dc, oldBrush);
}

BOOL DrawLabel(HDC dc, int x, int y, const char* text, int length, COLORREF colour)
{
    const COLORREF oldText = SetTextColor(dc, colour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const BOOL drawn = TextOutA(dc, x, y, text, length);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    return drawn;
}

void DrawOutline(HDC dc, const RECT* rect)
{
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, rect->left, rect->top, nullptr);
    LineTo(dc, rect->right - 1, rect->top);
    LineTo(dc, rect->right - 1, rect->bottom - 1);
    LineTo(dc, rect->left, rect->bottom - 1);
    LineTo(dc, rect->left, rect->top);
    SelectObject(dc, oldPen);
}

// The frame's working corners: inclusive, unlike the RECT it comes from.
struct FrameBox {
    int l, t, r, b;
};

static void Inset(FrameBox* box)
{
    ++box->l;
    ++box->t;
    --box->r;
    --box->b;
}

static void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The outer border without its four corner pixels.
static void DrawOpenBorder(HDC dc, const FrameBox& box)
{
    Line(dc, box.l + 1, box.t, box.r, box.t);
    Line(dc, box.r, box.t + 1, box.r, box.b);
    Line(dc, box.r - 1, box.b, box.l, box.b);
    Line(dc, box.l, box.b - 1, box.l, box.t);
}

static void DrawClosedBox(HDC dc, const FrameBox& box)
{
    MoveToEx(dc, box.l, box.t, nullptr);
    LineTo(dc, box.r, box.t);
    LineTo(dc, box.r, box.b);
    LineTo(dc, box.l, box.b);
    LineTo(dc, box.l, box.t);
}

// Left and top sides, ending one pixel down the right side, so that the top
// row reaches the right column.
static void DrawSunkenEdge(HDC dc, const FrameBox& box)
{
    MoveToEx(dc, box.l, box.b, nullptr);
    LineTo(dc, box.l, box.t);
    LineTo(dc, box.r, box.t);
    LineTo(dc, box.r, box.t + 1);
}

static void DrawSunkenBevel(HDC dc, FrameBox* box)
{
    SelectObject(dc, ControlPalette.framePen);
    DrawSunkenEdge(dc, *box);
    ++box->l;
    ++box->t;
    SelectObject(dc, ControlPalette.shadowPen);
    DrawSunkenEdge(dc, *box);
}

static void DrawRaisedBevel(HDC dc, FrameBox* box)
{
    for (int ring = 0; ring < 2; ++ring) {
        SelectObject(dc, ControlPalette.highlightPen);
        MoveToEx(dc, box->l, box->b, nullptr);
        LineTo(dc, box->l, box->t);
        LineTo(dc, box->r, box->t);
        SelectObject(dc, ControlPalette.shadowPen);
        LineTo(dc, box->r, box->b);
        LineTo(dc, box->l, box->b);
        Inset(box);
    }
}

void DrawButtonFrame(HDC dc, const RECT* rect, BOOL focusBorder, BOOL down)
{
    FrameBox box = {rect->left, rect->top, rect->right - 1, rect->bottom - 1};
    HGDIOBJ oldPen = SelectObject(dc, ControlPalette.framePen);
    DrawOpenBorder(dc, box);
    Inset(&box);
    if (focusBorder) {
        DrawClosedBox(dc, box);
        Inset(&box);
    }
    if (down)
        DrawSunkenBevel(dc, &box);
    else
        DrawRaisedBevel(dc, &box);
    SelectObject(dc, oldPen);
}

void BlitCentered(HDC dc, int x, int y, HBITMAP bitmap)
{
    if (!dc)
        return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = SetTextColor(dc, kBlitTextColour);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    // Left empty when the bitmap cannot be read, so nothing is copied.
    BITMAP info = {};
    GetObjectA(bitmap, sizeof(info), &info);
    BitBlt(dc, x - info.bmWidth / 2, y - info.bmHeight / 2, info.bmWidth, info.bmHeight, memory, 0,
           0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    DeleteDC(memory);
}
