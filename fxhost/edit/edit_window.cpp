// fxhost edit's window: layout, buttons, the full-size render and the status line.
#include "edit/edit_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "base/file_path.h"
#include "base/host_error.h"
#include "base/text_util.h"
#include "edit/preview_image.h"
#include "edit/window_class.h"
#include "edit/window_owner.h"

static const wchar_t kWindowClass[] = L"FxhostEdit";
static const wchar_t kPanelClass[] = L"FxhostPanel";
static const int kGap = 8;       // between the window's parts
static const int kButtonGap = 6; // between the buttons
static const int kButtonHeight = 25;
static const int kProgressWidth = 200;
static const SIZE kDialogFallback = {160, 200}; // when the module's dialog is gone

// The panel paints the ground under the module's dialog, which paints no
// background of its own; so the panel must not clip its children.
static void RegisterWindowClasses(WNDPROC windowProc)
{
    HBRUSH ground = (HBRUSH)(COLOR_BTNFACE + 1);
    RegisterWindowClass(kWindowClass, windowProc, ground,
                        LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION));
    RegisterWindowClass(kPanelClass, DefWindowProcW, ground);
}

EditWindow::EditWindow(const EffectExports& effect, const ParmsExports& parms, Image& image,
                       const EffectSettings& settings, const EditOptions& options)
    : m_effect(effect), m_image(image), m_settings(settings), m_options(options),
      m_dialogFont(SystemDialogFont()), m_parms(parms, m_dialogFont),
      m_preview(effect, image, settings)
{
}

EditWindow::~EditWindow()
{
    m_parms.End();
    if (m_window)
        DestroyWindow(m_window);
    if (m_font)
        DeleteObject(m_font);
}

void EditWindow::Create(SIZE maxPreview, DWORD style)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClasses(&EditWindow::Proc);
    m_font = CreateFontIndirectA(&m_dialogFont.font);
    const std::wstring title = SplitPath(m_options.apply.input).name + L" - fxhost edit";
    m_window = CreateWindowExW(0, kWindowClass, title.c_str(), style | WS_CLIPCHILDREN, 0, 0, 640,
                               480, nullptr, nullptr, instance, this);
    if (!m_window)
        throw HostError(kExitUsage, "cannot create the window: " + SystemMessage(GetLastError()));
    if (!m_parms.Begin(m_panel, m_settings.parameterText))
        throw HostError(kExitEffectFailed, "the module's FXBeginParms failed: it showed no dialog");
    SizeForPreview(maxPreview);
    Layout();
}

HWND EditWindow::CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, int id)
{
    HWND control = CreateWindowExW(0, className, text, WS_CHILD | style, 0, 0, 1, 1, m_window,
                                   (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, (WPARAM)m_font, FALSE);
    return control;
}

void EditWindow::CreateControls()
{
    m_panel =
        CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1,
                        m_window, (HMENU)(INT_PTR)kIdPanel, GetModuleHandleW(nullptr), nullptr);
    m_preview.Create(m_window, kIdPreview);
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    CreateControl(L"BUTTON", L"Apply", button | BS_DEFPUSHBUTTON, kIdApply);
    CreateControl(L"BUTTON", L"Before/After", button, kIdBeforeAfter);
    CreateControl(L"BUTTON", L"Close", button, kIdClose);
    m_status =
        CreateControl(L"STATIC", L"", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, kIdStatus);
    m_progress = CreateControl(PROGRESS_CLASSW, L"", 0, kIdProgress);
}

SIZE EditWindow::DialogSize() const
{
    RECT rect;
    HWND dialog = m_parms.Dialog();
    if (!dialog || !GetWindowRect(dialog, &rect))
        return kDialogFallback;
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

static int StatusHeight(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight + 6;
}

// The window's size for a preview that shows the image at up to maxPreview,
// limited by the screen's work area.
void EditWindow::SizeForPreview(SIZE maxPreview)
{
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = RECT{0, 0, 1024, 768};
    const SIZE dialog = DialogSize();
    const SIZE emptyPane = PreviewPane::WindowSizeFor(SIZE{0, 0});
    const int statusHeight = StatusHeight(m_font);
    const DWORD style = (DWORD)GetWindowLongW(m_window, GWL_STYLE);
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int chromeWidth = (frame.right - frame.left) + dialog.cx + 3 * kGap + emptyPane.cx;
    const int chromeHeight = (frame.bottom - frame.top) + statusHeight + 3 * kGap + emptyPane.cy;
    const int boxWidth =
        std::max(64L, std::min(maxPreview.cx, work.right - work.left - chromeWidth));
    const int boxHeight =
        std::max(64L, std::min(maxPreview.cy, work.bottom - work.top - chromeHeight));
    const SIZE pane =
        PreviewPane::WindowSizeFor(FittedSize(m_image.width, m_image.height, boxWidth, boxHeight));
    const int buttons = 3 * kButtonHeight + 3 * kButtonGap;
    RECT client = {0, 0, dialog.cx + pane.cx + 3 * kGap,
                   std::max<int>(dialog.cy + buttons, pane.cy) + statusHeight + 3 * kGap};
    AdjustWindowRectEx(&client, style, FALSE, 0);
    SetWindowPos(m_window, nullptr, work.left, work.top, client.right - client.left,
                 client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void EditWindow::Layout()
{
    RECT client;
    GetClientRect(m_window, &client);
    const SIZE dialog = DialogSize();
    const int statusHeight = StatusHeight(m_font);
    const int statusTop = client.bottom - kGap - statusHeight;
    MoveWindow(m_panel, kGap, kGap, dialog.cx, dialog.cy, TRUE);
    int y = kGap + dialog.cy + kButtonGap;
    for (int id : {kIdApply, kIdBeforeAfter, kIdClose}) {
        MoveWindow(GetDlgItem(m_window, id), kGap, y, dialog.cx, kButtonHeight, TRUE);
        y += kButtonHeight + kButtonGap;
    }
    const int previewLeft = 2 * kGap + dialog.cx;
    MoveWindow(m_preview.Window(), previewLeft, kGap,
               std::max(1L, client.right - previewLeft - kGap), std::max(1, statusTop - 2 * kGap),
               TRUE);
    MoveWindow(m_status, kGap, statusTop, std::max(1L, client.right - 2 * kGap), statusHeight,
               TRUE);
    MoveWindow(m_progress, std::max(kGap, (int)client.right - kGap - kProgressWidth), statusTop,
               kProgressWidth, statusHeight, TRUE);
}

bool EditWindow::TranslateDialogMessage(MSG* message)
{
    HWND dialog = m_parms.Dialog();
    return dialog && IsDialogMessageW(dialog, message);
}

bool EditWindow::RefreshPreview(bool cancellable)
{
    if (!m_parms.IsOpen() || !m_preview.Window())
        return false;
    const bool refitted = m_preview.FitToWindow();
    const std::optional<std::string> text = m_parms.Text();
    if (!refitted && m_previewCurrent && text == m_previewText)
        return false;
    m_previewText = text;
    const PreviewPane::RenderResult result = m_preview.Render(text, cancellable);
    // A failed render is not tried again until the parameters change.
    m_previewCurrent = result != PreviewPane::RenderResult::Cancelled;
    m_previewFailed = result == PreviewPane::RenderResult::Failed;
    if (m_previewCurrent)
        ShowPreviewStatus();
    return true;
}

void EditWindow::SetStatus(const std::wstring& text)
{
    SetWindowTextW(m_status, text.c_str());
}

std::wstring EditWindow::StatusText() const
{
    std::wstring text(GetWindowTextLengthW(m_status) + 1, L'\0');
    text.resize(GetWindowTextW(m_status, &text[0], (int)text.size()));
    return text;
}

void EditWindow::ShowPreviewStatus()
{
    const Image& scaled = m_preview.Scaled();
    std::wstring text = L"Parameters \"" + Wide(m_previewText.value_or("")) + L"\"";
    wchar_t figures[160];
    if (m_previewFailed)
        swprintf(figures, 160, L"   |   preview %d x %d of %d x %d: the effect failed",
                 scaled.width, scaled.height, m_image.width, m_image.height);
    else
        swprintf(figures, 160, L"   |   preview %d x %d of %d x %d: render %.1f ms", scaled.width,
                 scaled.height, m_image.width, m_image.height,
                 m_preview.LastRenderSeconds() * 1000);
    text += figures;
    if (m_preview.ShowsOriginal())
        text += L"   |   showing the original";
    SetStatus(text);
}

void EditWindow::ToggleBeforeAfter()
{
    m_preview.ShowOriginal(!m_preview.ShowsOriginal());
    ShowPreviewStatus();
}

void EditWindow::Close()
{
    m_parms.End();
    if (m_window)
        DestroyWindow(m_window);
}

void EditWindow::OnCommand(int id)
{
    switch (id) {
    case kIdApply:
        Apply();
        break;
    case kIdBeforeAfter:
        ToggleBeforeAfter();
        break;
    case kIdClose:
        Close();
        break;
    }
}

LRESULT EditWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        CreateControls();
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            OnCommand(LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_DESTROY:
        // The dialog goes with the phase, before its parent window does.
        m_parms.End();
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        m_window = nullptr;
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK EditWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditWindow* self = WindowOwner<EditWindow>(window, message, lParam);
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCCREATE)
        self->m_window = window;
    return self->Handle(message, wParam, lParam);
}
