// fxhost edit's parameter line: the module's parameter text as the command
// line writes it ("90 1 100 0"), in an edit box under the dialog. It is the
// keyboard's way to every parameter, since the dialog's sliders and its
// Clockwise box take no tab stop, and the precise way to type a value. It
// shows what the dialog holds after every change; Enter gives the module
// the typed text through a new parameter phase, Esc puts the dialog's text
// back.
#include <algorithm>

#include "base/host_error.h"
#include "base/text_util.h"
#include "edit/edit_window.h"
#include "edit/window/control_text.h"

static const wchar_t kLabel[] = L"&Parameters";
static const int kLabelGap = 6; // between the label and the box

// The width of a control's text in its font, without the mnemonic's "&".
static int LabelWidth(HWND control)
{
    std::wstring text(kLabel);
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return ControlTextWidth(control, text);
}

void EditWindow::CreateParameterLine()
{
    m_lineLabel =
        CreateControl(L"STATIC", kLabel, WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, kIdParameterLabel);
    m_line = CreateControl(L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kIdParameterLine,
                           WS_EX_CLIENTEDGE);
}

// The label at the row's left, the box in the rest, as high as its text
// needs and centred in the row.
void EditWindow::LayoutParameterLine(const RECT& row)
{
    const int labelWidth = LabelWidth(m_lineLabel);
    const int rowHeight = row.bottom - row.top;
    MoveWindow(m_lineLabel, row.left, row.top, labelWidth, rowHeight, TRUE);
    const int left = row.left + labelWidth + kLabelGap;
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, 0, FALSE, WS_EX_CLIENTEDGE);
    HDC dc = GetDC(m_line);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(m_line, WM_GETFONT, 0, 0));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_line, dc);
    const int height = std::min<int>(rowHeight, metrics.tmHeight + 2 + (frame.bottom - frame.top));
    MoveWindow(m_line, left, row.top + (rowHeight - height) / 2, std::max<int>(1, row.right - left),
               height, TRUE);
}

// Opens a phase on the text, with the dialog's controls in the window's
// keyboard navigation: Tab walks into a child that is a control parent.
bool EditWindow::OpenParameterPhase(const std::optional<std::string>& text)
{
    if (!m_parms.Begin(m_panel, text))
        return false;
    if (HWND dialog = m_parms.Dialog())
        SetWindowLongPtrW(dialog, GWL_EXSTYLE,
                          GetWindowLongPtrW(dialog, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    return true;
}

void EditWindow::ShowInParameterLine(const std::optional<std::string>& text)
{
    m_lineText = text;
    SetWindowTextW(m_line, Wide(text.value_or("")).c_str());
    if (GetFocus() == m_line)
        SendMessageW(m_line, EM_SETSEL, 0, -1);
}

void EditWindow::FocusParameterLine()
{
    SetFocus(m_line);
    SendMessageW(m_line, EM_SETSEL, 0, -1);
}

// The module reads the typed text as it reads --params, values beyond the
// sliders included; the line then shows the module's own reading of it. A
// text the module refuses leaves the dialog at its last parameters.
void EditWindow::GiveParameterLineText()
{
    std::wstring typed(GetWindowTextLengthW(m_line) + 1, L'\0');
    typed.resize(GetWindowTextW(m_line, &typed[0], (int)typed.size()));
    m_parms.End();
    const bool taken = OpenParameterPhase(Ansi(typed));
    if (!taken && !OpenParameterPhase(m_lineText))
        throw HostError(kExitEffectFailed, "the module's FXBeginParms failed: it showed no dialog");
    Layout();
    ShowInParameterLine(m_parms.Text());
    if (!taken)
        SetStatus(L"The module refused the parameters \"" + typed +
                  L"\": the dialog keeps its own");
}

bool EditWindow::ParameterLineKey(const MSG& message)
{
    if (message.hwnd != m_line || message.message != WM_KEYDOWN)
        return false;
    switch (message.wParam) {
    case VK_RETURN:
        GiveParameterLineText();
        return true;
    case VK_ESCAPE:
        ShowInParameterLine(m_lineText);
        return true;
    }
    return false;
}
