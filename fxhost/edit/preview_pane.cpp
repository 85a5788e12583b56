// Rendering into the preview and painting it.
#include "edit/preview_pane.h"

#include <algorithm>
#include <utility>

#include "edit/preview_image.h"
#include "edit/window_class.h"
#include "edit/window_owner.h"
#include "edit/window_picture.h"

static const wchar_t kPreviewClass[] = L"FxhostPreview";
// Room around the picture for the outline of a rectangle that covers it all.
static const int kMargin = 2;

// The preview's progress callback carries no context: whether the render in
// progress may be cancelled, and whether it was, are process-wide.
static bool s_cancellable = false;
static bool s_cancelled = false;

// Input that may change the parameters waits in the queue: a key, a mouse
// button, a posted message, or a mouse move while a window holds the
// capture (a slider's thumb being dragged). Plain mouse moves do not count,
// so that moving the pointer never starves the preview.
static bool ParameterInputWaiting()
{
    const DWORD waiting =
        HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_MOUSEMOVE));
    if (waiting & (QS_KEY | QS_MOUSEBUTTON | QS_POSTMESSAGE))
        return true;
    return (waiting & QS_MOUSEMOVE) && GetCapture();
}

static int __cdecl PreviewProgress(int, int, int)
{
    if (s_cancellable && ParameterInputWaiting())
        s_cancelled = true;
    return s_cancelled ? 1 : 0;
}

PreviewPane::PreviewPane(const EffectExports& exports, const Image& image,
                         const EffectSettings& settings)
    : m_exports(exports), m_image(image), m_settings(settings)
{
    m_settings.showProgress = false;
    m_settings.progress = &PreviewProgress;
}

PreviewPane::~PreviewPane()
{
    if (m_window)
        DestroyWindow(m_window);
    ReleaseBitmap();
}

HWND PreviewPane::Create(HWND parent, int id)
{
    // The pane paints its whole client area itself.
    RegisterWindowClass(kPreviewClass, &PreviewPane::Proc);
    m_window = CreateWindowExW(WS_EX_CLIENTEDGE, kPreviewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1,
                               1, parent, (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), this);
    return m_window;
}

static const DWORD kPaneStyle = WS_CHILD | WS_VISIBLE;
static const DWORD kPaneExStyle = WS_EX_CLIENTEDGE;

SIZE PreviewPane::WindowSizeFor(SIZE picture)
{
    RECT rect = {0, 0, picture.cx + 2 * kMargin, picture.cy + 2 * kMargin};
    AdjustWindowRectEx(&rect, kPaneStyle, FALSE, kPaneExStyle);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

RECT PreviewPane::ImageRect() const
{
    RECT client = {0, 0, 0, 0};
    if (m_window)
        GetClientRect(m_window, &client);
    RECT image;
    image.left = std::max<LONG>(kMargin, (client.right - m_scaled.width) / 2);
    image.top = std::max<LONG>(kMargin, (client.bottom - m_scaled.height) / 2);
    image.right = image.left + m_scaled.width;
    image.bottom = image.top + m_scaled.height;
    return image;
}

void PreviewPane::ReleaseBitmap()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_bits = nullptr;
}

bool PreviewPane::FitToWindow()
{
    RECT client;
    GetClientRect(m_window, &client);
    const SIZE box = {std::max(1L, client.right - 2 * kMargin),
                      std::max(1L, client.bottom - 2 * kMargin)};
    if (box.cx == m_fittedFor.cx && box.cy == m_fittedFor.cy)
        return false;
    m_fittedFor = box;
    m_scaled = ScaledToFit(m_image, box.cx, box.cy);
    m_work = CopyImage(m_scaled);
    m_rendered = CopyImage(m_scaled);
    m_scaledRect = ScaledRect(m_settings.rect, m_image, m_scaled);
    m_haveRender = false;

    ReleaseBitmap();
    m_bitmap = CreateTopDownDib(m_scaled.width, m_scaled.height, &m_bits);
    ShowPixels(m_scaled);
    return true;
}

// Grey and RGB as they are; RGBA over a white ground.
static uint32_t DisplayPixel(const uint8_t* p, int channels)
{
    if (channels == 1)
        return (uint32_t)p[0] << 16 | (uint32_t)p[0] << 8 | p[0];
    uint32_t rgb[3] = {p[0], p[1], p[2]};
    if (channels == 4)
        for (uint32_t& c : rgb)
            c = (c * p[3] + 255 * (255u - p[3]) + 127) / 255;
    return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

void PreviewPane::ShowPixels(const Image& image)
{
    if (!m_bits)
        return;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.Row(y);
        uint32_t* out = m_bits + (size_t)y * image.width;
        for (int x = 0; x < image.width; ++x)
            out[x] = DisplayPixel(row + (size_t)x * image.channels, image.channels);
    }
    GdiFlush();
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

void PreviewPane::ShowOriginal(bool original)
{
    m_showOriginal = original;
    ShowPixels(Shown());
}

PreviewPane::RenderResult PreviewPane::Render(const std::optional<std::string>& text,
                                              bool cancellable)
{
    if (m_fittedFor.cx < 0)
        FitToWindow();
    EffectSettings settings = m_settings;
    settings.parameterText = text;
    settings.rect = m_scaledRect;
    s_cancellable = cancellable;
    s_cancelled = false;
    const EffectOutcome outcome = RunEffect(m_exports, m_scaled, m_work, settings);
    s_cancellable = false;
    if (outcome.result != EffectResult::Done)
        return s_cancelled ? RenderResult::Cancelled : RenderResult::Failed;
    std::swap(m_work, m_rendered);
    m_haveRender = true;
    m_lastSeconds = outcome.applySeconds;
    if (!m_showOriginal)
        ShowPixels(m_rendered);
    return RenderResult::Done;
}

void PreviewPane::Paint(HDC dc)
{
    RECT client, image = ImageRect();
    GetClientRect(m_window, &client);
    // The ground around the picture, without painting under it (no flicker).
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, image.left, image.top, image.right, image.bottom);
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    RestoreDC(dc, saved);
    if (m_bitmap) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, m_bitmap);
        BitBlt(dc, image.left, image.top, m_scaled.width, m_scaled.height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    // The outline runs just outside the effect rectangle, leaving every
    // pixel of the rectangle to the effect: black and white dots, which
    // show on any picture.
    const RECT outline = {image.left + m_scaledRect.left - 1, image.top + m_scaledRect.top - 1,
                          image.left + m_scaledRect.right + 1, image.top + m_scaledRect.bottom + 1};
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    Rectangle(dc, outline.left, outline.top, outline.right + 1, outline.bottom + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LRESULT CALLBACK PreviewPane::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PreviewPane* pane = WindowOwner<PreviewPane>(window, message, lParam);
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (pane)
            pane->Paint(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_NCDESTROY:
        if (pane)
            pane->m_window = nullptr;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
