// Apply's modal state: the bar fed by the module's callback at a bounded
// rate, and the input taken from the queue while the module renders.
#include "edit/apply_progress.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstdint>

#include "base/host_error.h"

// Paints of the bar per second, at most.
static const int kStepsPerSecond = 30;

// The module's callback carries no context: the running Apply's state.
static ApplyProgress* s_active = nullptr;

ApplyProgress::ApplyProgress(HWND window, HWND bar, HWND cancel, std::vector<HWND> repainted,
                             std::function<void(bool)> show)
    : m_window(window), m_bar(bar), m_cancel(cancel), m_repainted(std::move(repainted)),
      m_show(std::move(show)), m_focus(GetFocus())
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    m_interval = frequency.QuadPart / kStepsPerSecond;
    QueryPerformanceCounter(&m_lastStep);
    SendMessageW(m_bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(m_bar, PBM_SETPOS, 0, 0);
    SetCapture(m_window);
    s_active = this;
}

ApplyProgress::~ApplyProgress()
{
    s_active = nullptr;
    TakeInput(true);
    if (GetCapture() == m_window)
        ReleaseCapture();
    if (m_shown)
        m_show(false);
    if (m_focus && IsWindow(m_focus) && GetFocus() != m_focus)
        SetFocus(m_focus);
}

int __cdecl ApplyProgress::Callback(int position, int range, int)
{
    if (!s_active)
        return 0;
    s_active->Step(position, range);
    return s_active->m_cancelled ? 1 : 0;
}

void ApplyProgress::Rows(int64_t done, int64_t total)
{
    if (!s_active)
        return;
    // Image heights fit an int.
    s_active->Step((int)done, (int)total);
    if (s_active->m_cancelled)
        throw HostError(kExitCancelled, "cancelled while writing; nothing written");
}

// Everything here is cheap until the interval has passed: the module calls
// back once per row.
void ApplyProgress::Step(int position, int range)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (now.QuadPart - m_lastStep.QuadPart < m_interval)
        return;
    m_lastStep = now;
    if (!m_shown) {
        m_shown = true;
        m_show(true);
    }
    const int percent = range > 0 ? (int)((int64_t)position * 100 / range) : 0;
    SendMessageW(m_bar, PBM_SETPOS, percent, 0);
    if (GetCapture() != m_window)
        SetCapture(m_window);
    TakeInput(false);
    Repaint();
}

void ApplyProgress::ShowDone()
{
    if (!m_shown)
        return;
    SendMessageW(m_bar, PBM_SETPOS, 100, 0);
    Repaint();
}

// Only the host's own windows: painting the module's dialog would run the
// module's code inside its own render.
void ApplyProgress::Repaint()
{
    for (HWND window : m_repainted)
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW);
}

// Keys, mouse messages and the mouse's frame messages, from the hardware or
// posted; other messages keep their place in the queue.
void ApplyProgress::TakeInput(bool drop)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        if (!drop)
            OnKey(message);
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        if (!drop)
            OnMouse(message);
    while (PeekMessageW(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
    if (drop && m_cancelPressed) {
        SendMessageW(m_cancel, BM_SETSTATE, FALSE, 0);
        m_cancelPressed = false;
    }
}

void ApplyProgress::OnKey(const MSG& message)
{
    // With no focus (a greyed button had it) keys come as system keys.
    if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        message.wParam == VK_ESCAPE)
        Cancel();
}

// A click on Cancel is a press and a release over it, as the button itself
// would have it; the window holds the mouse, so the state plays the button.
void ApplyProgress::OnMouse(const MSG& message)
{
    POINT point = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    if (message.message != WM_MOUSEWHEEL && message.message != WM_MOUSEHWHEEL)
        ClientToScreen(message.hwnd, &point);
    RECT button;
    const bool over = m_shown && IsWindowVisible(m_cancel) && GetWindowRect(m_cancel, &button) &&
                      PtInRect(&button, point);
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        m_cancelPressed = over;
        if (over)
            SendMessageW(m_cancel, BM_SETSTATE, TRUE, 0);
        break;
    case WM_MOUSEMOVE:
        if (m_cancelPressed)
            SendMessageW(m_cancel, BM_SETSTATE, over, 0);
        break;
    case WM_LBUTTONUP:
        if (m_cancelPressed) {
            SendMessageW(m_cancel, BM_SETSTATE, FALSE, 0);
            m_cancelPressed = false;
            if (over)
                Cancel();
        }
        break;
    }
}
