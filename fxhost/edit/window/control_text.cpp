// Text widths in a control's own font.
#include "edit/window/control_text.h"

// Selects the font the control reports through WM_GETFONT into its DC, measures there, and
// restores the old font before release.
int ControlTextWidth(HWND control, const std::wstring& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(control, WM_GETFONT, 0, 0));
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}
