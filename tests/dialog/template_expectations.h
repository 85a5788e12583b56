// What dialog template 101 holds, control by control, and checks of a
// finished template against the resource it was made from.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "template_reader.h"

const DWORD kTemplateStyle = 0x54000040; // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_SETFONT
const DWORD kFinishedStyle = 0x54082040; // and WS_SYSMENU | DS_CONTEXTHELP
const DWORD kSpareBytes = 64;
const wchar_t kPlaceholderFace[] = L"CanvasmithFontPlaceHolder!";
// After the header (18 bytes) and the empty menu, class and title (2 bytes each).
const DWORD kFontEntryOffset = 24;

struct ExpectedItem {
    WORD id;
    WORD classOrdinal;        // 0x0080 button, 0x0082 static; 0 for a class name
    const wchar_t* className; // when not an ordinal
    const wchar_t* text;
    DWORD style;
    short x, y, cx, cy;
};

extern const ExpectedItem kExpectedItems[9];

// Windows class names compare without regard to case.
bool SameClassName(const std::wstring& a, const std::wstring& b);

// The finished template's items are the resource's items byte for byte, each
// at its own offset moved by the same amount, the first at firstItemOffset.
void ExpectItemsMoved(const std::vector<BYTE>& resource, const BYTE* finished, DWORD finishedSize,
                      DWORD firstItemOffset);

DWORD AlignUp4(DWORD offset);
