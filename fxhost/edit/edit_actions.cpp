// What fxhost edit's buttons, keys and preview do: the views, Close, the
// shortcuts and the keyboard navigation, and the preview and the parameter
// line kept up to date.
#include <windowsx.h>

#include "edit/apply_progress.h"
#include "edit/edit_window.h"

void EditWindow::OnCommand(int id, int code)
{
    // While Apply runs, its state alone answers: Cancel, or nothing.
    if (m_apply) {
        if (id == kIdCancel && code == BN_CLICKED)
            m_apply->Cancel();
        return;
    }
    if (id == kIdPreview) {
        OnPreviewNotification(code);
        return;
    }
    if (code != BN_CLICKED)
        return;
    switch (id) {
    case kIdApply:
        Apply();
        break;
    case kIdBeforeAfter:
        ToggleBeforeAfter();
        break;
    case kIdSplit:
        ToggleSplit();
        break;
    case kIdFit:
        ShowActualSize(false);
        break;
    case kIdActualSize:
        ShowActualSize(true);
        break;
    case kIdClose:
        Close();
        break;
    }
}

void EditWindow::OnPreviewNotification(int code)
{
    // A new rectangle is a change of the effect: the effect shows again.
    if (code == PreviewPane::kRectDrawn && m_preview.ShowsOriginal())
        m_preview.SetShows(PreviewPane::Shows::Effect);
    ShowPreviewStatus();
}

void EditWindow::ToggleBeforeAfter()
{
    m_preview.ShowOriginal(!m_preview.ShowsOriginal());
    ShowPreviewStatus();
}

void EditWindow::ToggleSplit()
{
    const bool split = m_preview.Showing() == PreviewPane::Shows::Split;
    m_preview.SetShows(split ? PreviewPane::Shows::Effect : PreviewPane::Shows::Split);
    ShowPreviewStatus();
}

void EditWindow::ShowActualSize(bool actual)
{
    m_preview.SetActualSize(actual);
    ShowPreviewStatus();
}

void EditWindow::Close()
{
    // Never in the middle of the module's render: closing there cancels it.
    if (m_apply) {
        m_apply->Cancel();
        return;
    }
    m_parms.End();
    if (m_window)
        DestroyWindow(m_window);
}

bool EditWindow::RefreshPreview(bool cancellable)
{
    if (!m_parms.IsOpen() || !m_preview.Window() || m_apply)
        return false;
    m_preview.FitToWindow();
    const std::optional<std::string> text = m_parms.Text();
    // A slider moved: the line shows the dialog's new text, typing or not.
    if (text != m_lineText)
        ShowInParameterLine(text);
    if (m_haveText && text != m_previewText && m_preview.ShowsOriginal())
        m_preview.SetShows(PreviewPane::Shows::Effect);
    m_previewText = text;
    m_haveText = true;
    if (!m_preview.NeedsRender(text))
        return false;
    // A failed render is not tried again until the parameters change.
    if (m_preview.Render(text, cancellable) != PreviewPane::RenderResult::Cancelled)
        ShowPreviewStatus();
    return true;
}

// Whether the control with the focus takes typed characters itself, so
// that letters and digits are its own and not shortcuts.
static bool TakesCharacters(const MSG& message)
{
    const LRESULT code =
        SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, (LPARAM)&message);
    return (code & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS)) != 0;
}

bool EditWindow::Shortcut(const MSG& message)
{
    const bool control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    // Alt+P, the mnemonic of the line's label, comes as a system key.
    if (message.message == WM_SYSKEYDOWN && message.wParam == 'P' && alt && !control) {
        FocusParameterLine();
        return true;
    }
    if (message.message != WM_KEYDOWN)
        return false;
    HWND capture = GetCapture();
    switch (message.wParam) {
    case VK_ESCAPE:
        // A drag of the preview ends first; a slider's drag is the slider's;
        // in the parameter line Esc puts the text back.
        if (m_preview.CancelDrag())
            return true;
        if (capture && capture != m_window)
            return false;
        if (ParameterLineKey(message))
            return true;
        Close();
        return true;
    case VK_RETURN:
        // Elsewhere Enter is the dialog's: the default button, Apply.
        return ParameterLineKey(message);
    case 'S':
        if (!control || alt)
            return false;
        Apply();
        return true;
    }
    if (control || alt || TakesCharacters(message))
        return false;
    switch (message.wParam) {
    case 'B':
        ToggleBeforeAfter();
        return true;
    case 'F':
        ShowActualSize(false);
        return true;
    case '1':
    case VK_NUMPAD1:
        ShowActualSize(true);
        return true;
    }
    return false;
}

// The wheel comes to the window with the focus; over the preview it is the
// preview's, to pan it.
bool EditWindow::RouteWheel(const MSG& message)
{
    const POINT point = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    HWND preview = m_preview.Window();
    if (!preview || WindowFromPoint(point) != preview || message.hwnd == preview)
        return false;
    SendMessageW(preview, message.message, message.wParam, message.lParam);
    return true;
}

bool EditWindow::TranslateDialogMessage(MSG* message)
{
    if (!m_window || m_apply)
        return false;
    if (message->hwnd != m_window && !IsChild(m_window, message->hwnd))
        return false;
    if ((message->message == WM_MOUSEWHEEL || message->message == WM_MOUSEHWHEEL) &&
        RouteWheel(*message))
        return true;
    if (Shortcut(*message))
        return true;
    // The window as a whole is the dialog of IsDialogMessage: Tab walks
    // through the module's dialog (a control parent) and the host's buttons.
    return m_window && IsDialogMessageW(m_window, message);
}
