// Reads a standard (not extended) dialog template into its fields, checking
// the layout as it goes: every item on a 4-byte boundary, nothing read past
// the given size.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A menu, class or item class field: an ordinal (0xFFFF, value) or a string.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::wstring name;
};

struct TemplateItem {
    DWORD offset = 0; // from the start of the template
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal text;
    std::vector<BYTE> creationData;
    DWORD end = 0; // one past the item's last byte
};

struct ParsedTemplate {
    bool ok = false;
    std::string error;
    DWORD style = 0;
    DWORD exStyle = 0;
    WORD count = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::wstring title;
    DWORD fontOffset = 0; // where the font entry starts (0 without DS_SETFONT)
    DWORD fontLength = 0; // point size and face with its terminator, in bytes
    WORD pointSize = 0;
    std::wstring face;
    std::vector<TemplateItem> items;
};

ParsedTemplate ParseDialogTemplate(const BYTE* bytes, DWORD size);

// The bytes of dialog resource id of the module (the test program itself).
std::vector<BYTE> DialogResourceBytes(WORD id);
