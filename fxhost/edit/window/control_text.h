// Measuring text as a control shows it.
#pragma once

#include <windows.h>

#include <string>

// The width in pixels of the text in the control's font.
int ControlTextWidth(HWND control, const std::wstring& text);
