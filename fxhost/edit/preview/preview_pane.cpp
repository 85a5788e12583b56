// The preview's window: what it shows (fitted or 100 %, effect, original or
// split), its display bitmap and its painting.
#include "edit/preview/preview_pane.h"

#include <algorithm>
#include <cstring>

#include "edit/preview/preview_image.h"
#include "edit/preview/preview_view.h"
#include "edit/window/window_class.h"
#include "edit/window/window_owner.h"
#include "edit/window/window_picture.h"

// Keeps a bitmap of what the preview shows and paints the window from it. Changes of view, split
// or centre go through UpdateDisplay, which has Shown compose the pixels, converts them to 32 bits
// and asks for a repaint. Paint then copies the bitmap and draws the outline and divider on top,
// so moving the effect rectangle needs no new bitmap. The fitted view has no pixels until
// FitToWindow has run. Messages enter through Proc and Handle, which passes mouse input to the
// drag methods, and Notify reports to the parent.
static const wchar_t kPreviewClass[] = L"FxhostPreview";
// Room around the picture for the outline of a rectangle that covers it all.
static const int kMargin = 2;
static const DWORD kPaneStyle = WS_CHILD | WS_VISIBLE;
static const DWORD kPaneExStyle = WS_EX_CLIENTEDGE;
// The divider's grip: a box across the line, half-way down the picture.
static const int kGripHalfWidth = 4;
static const int kGripHeight = 30;

PreviewPane::PreviewPane(const EffectExports& exports, Image& image, const EffectSettings& settings)
    : m_exports(exports), m_image(image), m_settings(settings), m_rect(settings.rect)
{
    m_settings.showProgress = false;
    // The full-size slot works in picture pixels and can take the rectangle as it is. The fitted
    // slot gets its own from FitToWindow, once a scale is known.
    m_full.rect = m_rect;
    m_centre = PicturePoint{image.width / 2, image.height / 2};
}

PreviewPane::~PreviewPane()
{
    // DestroyWindow sends its last messages through Proc while the members still exist. If the
    // parent has already destroyed the window, WM_NCDESTROY has cleared m_window and this is
    // skipped.
    if (m_window)
        DestroyWindow(m_window);
    ReleaseBitmap();
}

HWND PreviewPane::Create(HWND parent, int id)
{
    // The pane paints its whole client area itself.
    RegisterWindowClass(kPreviewClass, &PreviewPane::Proc, nullptr, nullptr, CS_DBLCLKS);
    // The 1 by 1 size is a start for the caller to change. The id goes in the menu argument, as
    // for any child window, and Notify reads it back with GetDlgCtrlID. The result is null if
    // creation fails.
    m_window = CreateWindowExW(kPaneExStyle, kPreviewClass, L"", kPaneStyle, 0, 0, 1, 1, parent,
                               (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), this);
    return m_window;
}

SIZE PreviewPane::WindowSizeFor(SIZE picture)
{
    // A 640 by 480 picture needs a client area of 644 by 484; the border is then added for the
    // same styles that Create uses.
    RECT rect = {0, 0, picture.cx + 2 * kMargin, picture.cy + 2 * kMargin};
    AdjustWindowRectEx(&rect, kPaneStyle, FALSE, kPaneExStyle);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The room left for the picture inside the margins: a client area of 404 by 304 gives 400 by 300.
// It is at least 1 by 1, even without a window, so scaling never gets an empty target.
SIZE PreviewPane::Box() const
{
    RECT client = {0, 0, 0, 0};
    if (m_window)
        GetClientRect(m_window, &client);
    return SIZE{std::max(1L, client.right - 2 * kMargin),
                std::max(1L, client.bottom - 2 * kMargin)};
}

// The region stops at the picture's edges, so m_centre need not be its middle. With a picture 1000
// wide, a box of 400 and a centre at 50, it covers columns 0 to 399.
RECT PreviewPane::ActualRegion() const
{
    return ActualSizeRegion(SIZE{m_image.width, m_image.height}, Box(), m_centre);
}

RECT PreviewPane::ImageRect() const
{
    RECT client = {0, 0, 0, 0};
    if (m_window)
        GetClientRect(m_window, &client);
    SIZE shown = {m_scaled.width, m_scaled.height};
    if (m_actualSize) {
        const RECT region = ActualRegion();
        shown = SIZE{region.right - region.left, region.bottom - region.top};
    }
    RECT image;
    // Centres the picture: 300 pixels in a client width of 404 start at 52. If the pane has shrunk
    // and the fitted copy is not yet remade, the picture starts at the margin and runs over the
    // far side.
    image.left = std::max<LONG>(kMargin, (client.right - shown.cx) / 2);
    image.top = std::max<LONG>(kMargin, (client.bottom - shown.cy) / 2);
    image.right = image.left + shown.cx;
    image.bottom = image.top + shown.cy;
    return image;
}

// Counted from the picture's left edge, not the client area's; it ranges from 0 to the full width,
// where no effect column is left.
int PreviewPane::DividerColumn() const
{
    const RECT image = ImageRect();
    return SplitColumn(image.right - image.left, m_split);
}

bool PreviewPane::FitToWindow()
{
    const SIZE box = Box();
    // m_fittedFor starts at -1, which no box can equal, so the first call always makes a copy. An
    // unchanged size keeps the copy and its render.
    if (box.cx == m_fittedFor.cx && box.cy == m_fittedFor.cy)
        return false;
    m_fittedFor = box;
    m_scaled = ScaledToFit(m_image, box.cx, box.cy);
    // Needs the new m_scaled for both the pixels and the scale of the rectangle. The old render is
    // dropped, so the plain copy shows until the next one. The full-size slot does not depend on
    // the pane's size and keeps its render.
    ResetSlot(m_fit, m_scaled, ScaledRect(m_rect, m_image, m_scaled));
    UpdateDisplay();
    return true;
}

void PreviewPane::SetShows(Shows shows)
{
    m_shows = shows;
    UpdateDisplay();
}

void PreviewPane::SetSplit(double fraction)
{
    // A divider dragged past either side stops at the edge.
    m_split = std::max(0.0, std::min(fraction, 1.0));
    UpdateDisplay();
}

void PreviewPane::SetActualSize(bool actual)
{
    m_actualSize = actual;
    UpdateDisplay();
}

void PreviewPane::SetCentre(PicturePoint centre)
{
    m_centre.x = std::max(0, std::min(centre.x, m_image.width - 1));
    m_centre.y = std::max(0, std::min(centre.y, m_image.height - 1));
    // The fitted view does not use the centre, so it is only stored there for a later switch to
    // 100 %.
    if (m_actualSize)
        UpdateDisplay();
}

void PreviewPane::SetEffectRect(const EffectRect& rect)
{
    m_rect = rect;
    // Each slot holds the rectangle in its own pixels, so both are set together, whichever view is
    // shown.
    m_fit.rect = ScaledRect(rect, m_image, m_scaled);
    m_full.rect = rect;
    // Makes NeedsRender true for both views. The last render stays in place and is shown until a
    // new one completes.
    m_fit.finished = m_full.finished = false;
    // A repaint is enough, because only the outline moves and the bitmap's pixels stay the same.
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

Image PreviewPane::Shown() const
{
    const Image& before = m_actualSize ? m_image : m_scaled;
    // There is no fitted copy before the first FitToWindow; callers must expect an empty image.
    if (before.width == 0)
        return Image();
    const Slot& slot = ViewSlot();
    // The rendered buffer began as a copy of the same source, so its size and channels match and
    // one offset serves both images.
    const Image& after = slot.haveRender ? slot.rendered : before;
    const RECT region = m_actualSize ? ActualRegion() : RECT{0, 0, m_scaled.width, m_scaled.height};
    const int width = region.right - region.left, height = region.bottom - region.top;
    // Columns before the divider come from the original and the rest from the effect. At width 400
    // and split 0.25, 100 columns are original and 300 effect; 0 or the full width makes one of
    // the two copies below empty.
    const int divider = m_shows == Shows::Effect     ? 0
                        : m_shows == Shows::Original ? width
                                                     : SplitColumn(width, m_split);
    const size_t pixel = (size_t)before.channels;
    Image shown = AllocateImage(width, height, before.channels);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = shown.Row(y);
        const size_t offset = (size_t)region.left * pixel;
        memcpy(out, before.Row(region.top + y) + offset, divider * pixel);
        memcpy(out + divider * pixel, after.Row(region.top + y) + offset + divider * pixel,
               (width - divider) * pixel);
    }
    return shown;
}

void PreviewPane::ReleaseBitmap()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    // The pixels belong to the bitmap, so the pointer must go with it. The zero size makes
    // UpdateDisplay create a new bitmap.
    m_bits = nullptr;
    m_bitmapSize = SIZE{0, 0};
}

// Grey and RGB as they are; RGBA over a white ground.
static uint32_t DisplayPixel(const uint8_t* p, int channels)
{
    // The bitmap's pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so grey
    // 128 becomes 0x808080.
    if (channels == 1)
        return (uint32_t)p[0] << 16 | (uint32_t)p[0] << 8 | p[0];
    uint32_t rgb[3] = {p[0], p[1], p[2]};
    // Blends with white by alpha, the 127 rounding to nearest: colour 0 at alpha 128 gives (0 +
    // 255 * 127 + 127) / 255 = 127.
    if (channels == 4)
        for (uint32_t& c : rgb)
            c = (c * p[3] + 255 * (255u - p[3]) + 127) / 255;
    return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

void PreviewPane::UpdateDisplay()
{
    const Image shown = Shown();
    if (shown.width == 0)
        return;
    // A divider drag or a pan keeps the size, so the same bitmap is refilled at each move.
    if (shown.width != m_bitmapSize.cx || shown.height != m_bitmapSize.cy) {
        ReleaseBitmap();
        m_bitmap = CreateTopDownDib(shown.width, shown.height, &m_bits);
        // If creation fails the size stays zero, and the next update tries again.
        if (m_bitmap)
            m_bitmapSize = SIZE{shown.width, shown.height};
    }
    if (!m_bits)
        return;
    for (int y = 0; y < shown.height; ++y) {
        const uint8_t* row = shown.Row(y);
        // Rows of 32-bit pixels need no padding, so each starts exactly width pixels after the
        // last.
        uint32_t* out = m_bits + (size_t)y * shown.width;
        for (int x = 0; x < shown.width; ++x)
            out[x] = DisplayPixel(row + (size_t)x * shown.channels, shown.channels);
    }
    GdiFlush();
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

void PreviewPane::Paint(HDC dc)
{
    RECT client, image = ImageRect();
    GetClientRect(m_window, &client);
    // The ground around the picture, without painting under it (no flicker).
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, image.left, image.top, image.right, image.bottom);
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    // Drops the clip again, or the picture itself could not be drawn.
    RestoreDC(dc, saved);
    if (m_bitmap) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, m_bitmap);
        BitBlt(dc, image.left, image.top, m_bitmapSize.cx, m_bitmapSize.cy, memory, 0, 0, SRCCOPY);
        // A bitmap still selected into a device context cannot be deleted, which ReleaseBitmap may
        // have to do later.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    PaintOutline(dc, image);
    if (m_shows == Shows::Split)
        PaintDivider(dc, image);
}

// The outline runs just outside the effect rectangle (or the one being
// drawn), leaving every pixel of the rectangle to the effect: black and
// white dots, which show on any picture.
void PreviewPane::PaintOutline(HDC dc, const RECT& image)
{
    const std::optional<EffectRect> drawn = DrawnRect();
    const EffectRect full = drawn ? *drawn : m_rect;
    // A rectangle being drawn is scaled back from picture pixels, so the outline shows what the
    // release will set, rounding included.
    EffectRect shown = drawn ? ScaledRect(full, m_image, m_scaled) : m_fit.rect;
    if (m_actualSize) {
        // At 100 % one picture pixel is one screen pixel, so the rectangle is only shifted by the
        // region's origin; parts outside the region get negative or too large positions.
        const RECT region = ActualRegion();
        shown = EffectRect{full.left - region.left, full.top - region.top, full.right - region.left,
                           full.bottom - region.top};
    }
    const RECT outline = {image.left + shown.left - 1, image.top + shown.top - 1,
                          image.left + shown.right + 1, image.top + shown.bottom + 1};
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The opaque background fills the gaps between the pen's black dots with white.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    // Rectangle leaves out its right and bottom edges, hence the extra 1. With the picture at 2
    // and effect columns 10 to 19, the effect covers client columns 12 to 21 and the lines fall on
    // 11 and 22.
    Rectangle(dc, outline.left, outline.top, outline.right + 1, outline.bottom + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// A white line between two black ones on the divider's column, and a grip
// across it half-way down.
void PreviewPane::PaintDivider(HDC dc, const RECT& image)
{
    const int x = image.left + DividerColumn();
    const int height = image.bottom - image.top;
    const int saved = SaveDC(dc);
    // Keeps the line and grip inside the picture when the divider stands at either side or the
    // picture is lower than the grip.
    IntersectClipRect(dc, image.left, image.top, image.right, image.bottom);
    PatBlt(dc, x - 1, image.top, 3, height, BLACKNESS);
    PatBlt(dc, x, image.top, 1, height, WHITENESS);
    const int gripTop = image.top + (height - kGripHeight) / 2;
    // The grip is 9 pixels wide and 30 high, with a white inside of 7 by 28 and a black line of 20
    // down the middle. In a picture 300 high it starts 135 below the top.
    PatBlt(dc, x - kGripHalfWidth, gripTop, 2 * kGripHalfWidth + 1, kGripHeight, BLACKNESS);
    PatBlt(dc, x - kGripHalfWidth + 1, gripTop + 1, 2 * kGripHalfWidth - 1, kGripHeight - 2,
           WHITENESS);
    PatBlt(dc, x, gripTop + 5, 1, kGripHeight - 10, BLACKNESS);
    RestoreDC(dc, saved);
}

void PreviewPane::Notify(int code)
{
    HWND parent = GetParent(m_window);
    // SendMessageW returns only after the parent has handled the code, and the parent may query
    // the pane meanwhile, so callers update their state first.
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_window), code),
                     (LPARAM)m_window);
}

LRESULT PreviewPane::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign: during a captured drag the pointer can be left of or above the
    // pane. Only the button and move messages use this point.
    const POINT point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (message) {
    case WM_ERASEBKGND:
        // Reports the background as erased, since Paint covers the whole client area and erasing
        // first would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_window, &paint);
        Paint(dc);
        EndPaint(m_window, &paint);
        return 0;
    }
    case WM_SIZE:
        // The 100 % region follows the pane's size at once; the fitted copy
        // is made again when the preview is next refreshed.
        if (m_actualSize)
            UpdateDisplay();
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(point);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(point);
        return 0;
    case WM_MOUSEWHEEL:
        // Shift turns the wheel sideways.
        if (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT)
            OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), 0);
        else
            OnWheel(0, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_MOUSEHWHEEL:
        // Tilting right shows more of the right: the picture moves left.
        OnWheel(-GET_WHEEL_DELTA_WPARAM(wParam), 0);
        return 0;
    case WM_SETCURSOR:
        // Returning TRUE keeps the chosen cursor. The border and places without a cursor of their
        // own fall through to the default handling.
        if ((HWND)wParam == m_window && LOWORD(lParam) == HTCLIENT && OnSetCursor())
            return TRUE;
        break;
    case WM_CAPTURECHANGED:
        // Another window taking the capture ends the drag without its effect. When the pane itself
        // lets go, m_drag is already None and CancelDrag does nothing.
        if ((HWND)lParam != m_window)
            CancelDrag();
        return 0;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK PreviewPane::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PreviewPane* pane = WindowOwner<PreviewPane>(window, message, lParam);
    if (!pane)
        return DefWindowProcW(window, message, wParam, lParam);
    // Messages arrive before CreateWindowExW returns, and Handle needs the window handle for them.
    if (message == WM_NCCREATE)
        pane->m_window = window;
    if (message == WM_NCDESTROY) {
        // Stops the destructor from destroying the window a second time. The default handling
        // below must use the window argument, as m_window is now null.
        pane->m_window = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return pane->Handle(message, wParam, lParam);
}
