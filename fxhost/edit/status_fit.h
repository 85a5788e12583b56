// Shortening a status text to the width of its line: cut after a whole
// word, with an ellipsis, keeping its last part (the render time) whole.
#pragma once

#include <functional>
#include <string>

// The width of a text as the line draws it.
typedef std::function<int(const std::wstring& text)> TextMeasure;

// The text itself when it fits width; else its start up to the end of the
// longest whole word that leaves room (blanks and separators before the
// cut dropped), an ellipsis, and the text from keepFrom on. When not even
// the ellipsis and that part fit, that part alone is shortened the same
// way; the ellipsis alone when nothing else fits.
std::wstring FitStatusText(const std::wstring& text, size_t keepFrom, int width,
                           const TextMeasure& measure);
