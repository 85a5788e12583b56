// What the status line says when the parameter text holds a value beyond
// the range of the slider that shows it: the slider stops at its end, the
// effect uses the value itself, degrees outside -360..360 and widths of 0
// or below as the module's arithmetic takes them.
#pragma once

#include <windows.h>

#include <string>

// "the dialog shows width 600 at the slider's end; the effect uses 600", or
// "the dialog shows degrees 400 at the slider's end; only the remainder of
// the division by 360 counts, so the module twists by 40 degrees" (fxhost
// apply's words, from DegreesEffect and WidthEffect), for each slider field
// of the text ("D C W Q": degrees, width) whose value no trackbar of the
// dialog shows while one stands at the end of its range nearest the value;
// empty when there is none.
std::wstring SliderRangeNote(HWND dialog, const std::string& parameterText);
