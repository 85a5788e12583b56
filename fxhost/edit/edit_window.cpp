// fxhost edit's window: creation, the view the options open with, layout
// and the smallest size that keeps every control in sight, and the window
// procedure.
#include "edit/edit_window.h"

#include <commctrl.h>

#include <algorithm>

#include "base/file_path.h"
#include "base/host_error.h"
#include "base/text_util.h"
#include "edit/apply_progress.h"
#include "edit/preview/preview_image.h"
#include "edit/window/display_check.h"
#include "edit/window/window_class.h"
#include "edit/window/window_owner.h"

// Builds and runs the top-level edit window: a panel with the module's dialog, the parameter line
// and the buttons on the left, the preview on the right, a status line below. Create makes the
// window, whose WM_CREATE builds the controls, then opens the parameter phase, and only then sizes
// and lays out, because the measurements start from the dialog's size. Proc finds the object
// behind a window handle and Handle sends each message to its method. Layout, MinimumClientSize
// and SizeForPreview add up the same gaps and rows, so a change to one must be made in the others.
// Apply's state switches the status line and the buttons through ShowApplyState.
static const wchar_t kWindowClass[] = L"FxhostEdit";
static const wchar_t kPanelClass[] = L"FxhostPanel";
static const int kGap = 8;       // between the window's parts
static const int kButtonGap = 6; // between the buttons
static const int kButtonHeight = 25;
static const int kProgressWidth = 160;
static const int kCancelWidth = 75;
static const int kMinPreview = 120;             // the preview's least width and height
static const int kMinStatusText = 120;          // room for the status text beside bar and Cancel
static const SIZE kDialogFallback = {160, 200}; // when the module's dialog is gone

// The host's buttons under the dialog, a row of one or two each.
static const int kButtonRows[][2] = {
    {kIdApply, 0},
    {kIdBeforeAfter, kIdSplit},
    {kIdFit, kIdActualSize},
    {kIdClose, 0},
};
// Four rows here. A zero in the second place marks a row with one button, so the loops over the
// table test for it before they look up a control.
static const int kRowCount = sizeof kButtonRows / sizeof kButtonRows[0];

// The panel paints the ground under the module's dialog, which paints no
// background of its own; so the panel must not clip its children.
static void RegisterWindowClasses(WNDPROC windowProc)
{
    // A window class takes a system colour as its index plus one, cast to a brush; such a brush is
    // not deleted.
    HBRUSH ground = (HBRUSH)(COLOR_BTNFACE + 1);
    RegisterWindowClass(kWindowClass, windowProc, ground,
                        LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION));
    RegisterWindowClass(kPanelClass, DefWindowProcW, ground);
}

// Makes no window yet; that is left to Create, which can throw. m_parms is given m_dialogFont, so
// the font must be declared before it in the class: members are initialised in the order of
// declaration.
EditWindow::EditWindow(const EffectExports& effect, const ParmsExports& parms, Image& image,
                       const EffectSettings& settings, const EditOptions& options)
    : m_effect(effect), m_image(image), m_settings(settings), m_options(options),
      m_dialogFont(SystemDialogFont()), m_parms(parms, m_dialogFont),
      m_preview(effect, image, settings)
{
}

// Ends the phase while the parent window still exists, and deletes the font only after the
// controls that use it are gone. DestroyWindow brings WM_DESTROY, which calls End again, so End
// has to bear repeated calls. After Close the handle is already null and the window is not
// destroyed twice.
EditWindow::~EditWindow()
{
    m_parms.End();
    if (m_window)
        DestroyWindow(m_window);
    if (m_font)
        DeleteObject(m_font);
}

static void CheckCentre(const std::optional<PicturePoint>& centre, const Image& image)
{
    // Positions count from zero: in an 800 x 600 picture 799,599 is the last one accepted and
    // 800,0 is refused.
    if (centre && (centre->x >= image.width || centre->y >= image.height))
        FailInput("--center " + std::to_string(centre->x) + "," + std::to_string(centre->y) +
                  " lies outside the " + std::to_string(image.width) + " x " +
                  std::to_string(image.height) + " picture");
}

void EditWindow::Create(SIZE maxPreview, DWORD style)
{
    CheckCentre(m_options.center, m_image);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClasses(&EditWindow::Proc);
    // Must come before the window: CreateWindowExW runs CreateControls through WM_CREATE before it
    // returns, and each control made by CreateControl is given this font.
    m_font = CreateFontIndirectA(&m_dialogFont.font);
    const std::wstring title = SplitPath(m_options.apply.input).name + L" - fxhost edit";
    // The 640 x 480 is provisional, as SizeForPreview sets the real size below. The last argument
    // hands this object to Proc.
    m_window = CreateWindowExW(0, kWindowClass, title.c_str(), style | WS_CLIPCHILDREN, 0, 0, 640,
                               480, nullptr, nullptr, instance, this);
    if (!m_window) {
        // Wine without a graphics driver makes no window at all.
        const DWORD error = GetLastError();
        // The error code was saved first, since the calls made in this check could replace it.
        if (const std::optional<std::string> missing = MissingDisplay())
            FailInput("edit needs a display: " + *missing);
        throw HostError(kExitUsage, "cannot create the window: " + SystemMessage(error));
    }
    // A throw from here on leaves the window to the destructor, which runs because the constructor
    // has finished.
    if (!OpenParameterPhase(m_settings.parameterText))
        throw HostError(kExitEffectFailed, "the module's FXBeginParms failed: it showed no dialog");
    ShowInParameterLine(m_parms.Text());
    SizeForPreview(maxPreview);
    // SizeForPreview brings a WM_SIZE, and so a layout, only if the size really changes; this call
    // covers the case where it does not.
    Layout();
    OpenView();
}

void EditWindow::OpenView()
{
    if (m_options.center)
        m_preview.SetCentre(*m_options.center);
    if (m_options.splitPercent) {
        m_preview.SetSplit(*m_options.splitPercent / 100.0);
        m_preview.SetShows(PreviewPane::Shows::Split);
    }
    m_preview.SetActualSize(m_options.actualSize);
}

// The control starts as one pixel in the corner until Layout places it. It is visible only if the
// caller passes WS_VISIBLE. For a child window the menu argument is its id, which WM_COMMAND
// reports and GetDlgItem looks up.
HWND EditWindow::CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, int id,
                               DWORD exStyle)
{
    HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | style, 0, 0, 1, 1, m_window,
                                   (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, (WPARAM)m_font, FALSE);
    return control;
}

void EditWindow::CreateControls()
{
    // WS_EX_CONTROLPARENT lets Tab go into the panel and reach the controls of the dialog inside
    // it.
    m_panel =
        CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1,
                        m_window, (HMENU)(INT_PTR)kIdPanel, GetModuleHandleW(nullptr), nullptr);
    // Next after the dialog in the order of Tab.
    CreateParameterLine();
    m_preview.Create(m_window, kIdPreview);
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    CreateControl(L"BUTTON", L"Apply", button | BS_DEFPUSHBUTTON, kIdApply);
    CreateControl(L"BUTTON", L"Before/After", button, kIdBeforeAfter);
    CreateControl(L"BUTTON", L"Split", button, kIdSplit);
    CreateControl(L"BUTTON", L"Fit", button, kIdFit);
    CreateControl(L"BUTTON", L"100 %", button, kIdActualSize);
    CreateControl(L"BUTTON", L"Close", button, kIdClose);
    m_status =
        CreateControl(L"STATIC", L"", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, kIdStatus);
    // Bar and Cancel are made without WS_VISIBLE and stay hidden until ShowApplyState shows them.
    m_progress = CreateControl(PROGRESS_CLASSW, L"", 0, kIdProgress);
    m_cancel = CreateControl(L"BUTTON", L"Cancel", BS_PUSHBUTTON, kIdCancel);
}

SIZE EditWindow::DialogSize() const
{
    RECT rect;
    HWND dialog = m_parms.Dialog();
    if (!dialog || !GetWindowRect(dialog, &rect))
        return kDialogFallback;
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

static int TextHeight(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight;
}

// The status line holds a button while Apply runs.
static int StatusHeight(HFONT font)
{
    // With text 13 pixels high the button decides, 25 against 19; with text 22 high the line grows
    // to 28.
    return std::max(TextHeight(font) + 6, kButtonHeight);
}

// From the top of the client area to the bottom of the last button row;
// the parameter line is a row above the buttons.
static int ButtonsBottom(SIZE dialog)
{
    // The extra row is the parameter line. For a dialog 200 high: 8 + 200 + 5 * 31 = 363, which is
    // where Layout ends the last button.
    return kGap + dialog.cy + (kRowCount + 1) * (kButtonHeight + kButtonGap);
}

SIZE EditWindow::MinimumClientSize() const
{
    const SIZE dialog = DialogSize();
    const int width =
        std::max<int>(3 * kGap + dialog.cx + kMinPreview,
                      2 * kGap + kMinStatusText + kProgressWidth + kCancelWidth + 2 * kButtonGap);
    // Above the status line: the buttons on the left, the preview on the right.
    const int above = std::max(ButtonsBottom(dialog), kGap + kMinPreview);
    return SIZE{width, above + kGap + StatusHeight(m_font) + kGap};
}

void EditWindow::OnMinMaxInfo(MINMAXINFO* info)
{
    const SIZE minimum = MinimumClientSize();
    RECT frame = {0, 0, minimum.cx, minimum.cy};
    AdjustWindowRectEx(&frame, (DWORD)GetWindowLongW(m_window, GWL_STYLE), FALSE,
                       (DWORD)GetWindowLongW(m_window, GWL_EXSTYLE));
    // Windows wants the size of the whole window, so the frame is added to the client size.
    info->ptMinTrackSize = POINT{frame.right - frame.left, frame.bottom - frame.top};
}

// The window's size for a preview that shows the image at up to maxPreview,
// limited by the screen's work area.
void EditWindow::SizeForPreview(SIZE maxPreview)
{
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = RECT{0, 0, 1024, 768};
    const SIZE dialog = DialogSize();
    // The size for an empty picture is what the pane itself adds, counted below as part of the
    // chrome.
    const SIZE emptyPane = PreviewPane::WindowSizeFor(SIZE{0, 0});
    const int statusHeight = StatusHeight(m_font);
    const DWORD style = (DWORD)GetWindowLongW(m_window, GWL_STYLE);
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int chromeWidth = (frame.right - frame.left) + dialog.cx + 3 * kGap + emptyPane.cx;
    const int chromeHeight = (frame.bottom - frame.top) + statusHeight + 3 * kGap + emptyPane.cy;
    // The smaller of the wanted width and the room on the screen, but at least 64: with 1024
    // pixels of work area and 220 of chrome, a wish for 900 becomes 804.
    const int boxWidth =
        std::max(64L, std::min(maxPreview.cx, work.right - work.left - chromeWidth));
    const int boxHeight =
        std::max(64L, std::min(maxPreview.cy, work.bottom - work.top - chromeHeight));
    const SIZE pane =
        PreviewPane::WindowSizeFor(FittedSize(m_image.width, m_image.height, boxWidth, boxHeight));
    const SIZE minimum = MinimumClientSize();
    // The minimum wins over the fitted preview, so on a very small screen the window may be larger
    // than the work area.
    RECT client = {0, 0, std::max<LONG>(minimum.cx, dialog.cx + pane.cx + 3 * kGap),
                   std::max<LONG>(minimum.cy, pane.cy + statusHeight + 3 * kGap)};
    AdjustWindowRectEx(&client, style, FALSE, 0);
    SetWindowPos(m_window, nullptr, work.left, work.top, client.right - client.left,
                 client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void EditWindow::Layout()
{
    RECT client;
    GetClientRect(m_window, &client);
    const SIZE dialog = DialogSize();
    const int statusTop = client.bottom - kGap - StatusHeight(m_font);
    MoveWindow(m_panel, kGap, kGap, dialog.cx, dialog.cy, TRUE);
    int y = kGap + dialog.cy + kButtonGap;
    LayoutParameterLine(RECT{kGap, y, kGap + dialog.cx, y + kButtonHeight});
    y += kButtonHeight + kButtonGap;
    // For an odd dialog width the spare pixel goes into the gap: at 161 both halves are 77 and the
    // gap is 7, as the second button is placed from the right edge.
    const int half = (dialog.cx - kButtonGap) / 2;
    for (const auto& row : kButtonRows) {
        if (row[1]) {
            MoveWindow(GetDlgItem(m_window, row[0]), kGap, y, half, kButtonHeight, TRUE);
            MoveWindow(GetDlgItem(m_window, row[1]), kGap + dialog.cx - half, y, half,
                       kButtonHeight, TRUE);
        } else {
            MoveWindow(GetDlgItem(m_window, row[0]), kGap, y, dialog.cx, kButtonHeight, TRUE);
        }
        y += kButtonHeight + kButtonGap;
    }
    const int previewLeft = 2 * kGap + dialog.cx;
    // A minimized window has an empty client area, which would make these sizes negative; one
    // pixel is the floor.
    MoveWindow(m_preview.Window(), previewLeft, kGap,
               std::max(1L, client.right - previewLeft - kGap), std::max(1, statusTop - 2 * kGap),
               TRUE);
    LayoutStatusLine();
}

// The status text spans the line, but for the bar and Cancel at its right
// end while Apply shows them.
void EditWindow::LayoutStatusLine()
{
    RECT client;
    GetClientRect(m_window, &client);
    const int height = StatusHeight(m_font), barHeight = TextHeight(m_font) + 6;
    const int top = client.bottom - kGap - height;
    const int cancelLeft = (int)client.right - kGap - kCancelWidth;
    const int barLeft = cancelLeft - kButtonGap - kProgressWidth;
    // In a client area 383 wide, Cancel starts at 300 and the bar at 134, so the text ends at 128
    // and keeps exactly the 120 pixels of kMinStatusText.
    const int textRight = m_applyShown ? barLeft - kButtonGap : (int)client.right - kGap;
    MoveWindow(m_status, kGap, top, std::max(1, textRight - kGap), height, TRUE);
    MoveWindow(m_progress, barLeft, top + (height - barHeight) / 2, kProgressWidth, barHeight,
               TRUE);
    MoveWindow(m_cancel, cancelLeft, top, kCancelWidth, height, TRUE);
    // The text was shortened for the old width, so it is fitted again.
    ShowFittedStatus();
}

void EditWindow::ShowApplyState(bool shown)
{
    // Set before LayoutStatusLine, which reads it to make room for the bar and Cancel before they
    // appear.
    m_applyShown = shown;
    for (const auto& row : kButtonRows)
        for (int id : row)
            if (id)
                EnableWindow(GetDlgItem(m_window, id), !shown);
    LayoutStatusLine();
    ShowWindow(m_progress, shown ? SW_SHOWNA : SW_HIDE);
    ShowWindow(m_cancel, shown ? SW_SHOWNA : SW_HIDE);
}

// The windows Apply's state paints while the module renders: the host's
// own, never the module's dialog or the preview.
std::vector<HWND> EditWindow::ApplyStateWindows() const
{
    std::vector<HWND> windows = {m_status, m_progress, m_cancel};
    for (const auto& row : kButtonRows)
        for (int id : row)
            if (id)
                windows.push_back(GetDlgItem(m_window, id));
    return windows;
}

void EditWindow::OnActivate(bool active)
{
    // The focus comes back where it was when the window is active again
    // (WM_SETFOCUS).
    HWND focus = GetFocus();
    // Recorded only on deactivation, while the focus is still on the control being left.
    if (!active && focus && IsChild(m_window, focus))
        m_lastFocus = focus;
}

bool EditWindow::OnSetCursor()
{
    if (!m_apply)
        return false;
    POINT point;
    RECT cancel;
    GetCursorPos(&point);
    GetWindowRect(m_cancel, &cancel);
    const bool overCancel = IsWindowVisible(m_cancel) && PtInRect(&cancel, point);
    SetCursor(LoadCursorW(nullptr, overCancel ? (LPCWSTR)IDC_ARROW : (LPCWSTR)IDC_APPSTARTING));
    return true;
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
    case WM_GETMINMAXINFO:
        OnMinMaxInfo((MINMAXINFO*)lParam);
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam) != WA_INACTIVE);
        // Goes on to DefWindowProcW, which on activation gives the window the focus and so leads
        // to WM_SETFOCUS below.
        break;
    case WM_SETFOCUS:
        // The remembered control may have been destroyed since, as the module's dialog can be, so
        // the handle is checked before use.
        if (m_lastFocus && IsWindow(m_lastFocus) && IsChild(m_window, m_lastFocus))
            SetFocus(m_lastFocus);
        return 0;
    case WM_SETCURSOR:
        if (OnSetCursor())
            return TRUE;
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_DESTROY:
        // The dialog goes with the phase, before its parent window does.
        m_parms.End();
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // The handle is dead after this message; the null tells the destructor, Close and
        // TranslateDialogMessage that no window is left.
        m_window = nullptr;
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK EditWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditWindow* self = WindowOwner<EditWindow>(window, message, lParam);
    // Some messages, such as the first WM_GETMINMAXINFO, arrive before WM_NCCREATE has brought the
    // object.
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    // CreateWindowExW has not returned yet, but WM_CREATE already needs m_window as the parent of
    // the controls.
    if (message == WM_NCCREATE)
        self->m_window = window;
    return self->Handle(message, wParam, lParam);
}
