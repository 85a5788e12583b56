// Dialog templates: the working copy of a template resource and the font
// entry rewritten in it.
#include "dialog/dialog_template.h"

#include <cstring>

#include "host/module_state.h"

namespace
{

// Room for a font entry longer than the template's own.
const DWORD kSpareBytes = 64;
// The face buffer: 31 characters and the terminator.
const int kFaceUnits = 32;
// Header: style, extended style, item count, x, y, cx, cy.
const DWORD kHeaderSize = 18;
const DWORD kItemCountOffset = 8;
const WORD kOrdinalMark = 0xFFFF;
// Styles every finished template gets; DS_SETFONT goes only with a font
// entry, which SetTemplateFont sets with the entry it writes.
const DWORD kFinishedStyle = WS_SYSMENU | DS_CONTEXTHELP;
// The code-page-932 form of the double-byte face used on double-byte systems.
const char kDoubleByteFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
const WORD kDoubleBytePointSize = 9;

WORD ReadWord(const BYTE* at)
{
    WORD value;
    memcpy(&value, at, sizeof value);
    return value;
}

DWORD ReadStyle(const BYTE* base)
{
    DWORD style;
    memcpy(&style, base, sizeof style);
    return style;
}

void WriteStyle(BYTE* base, DWORD style)
{
    memcpy(base, &style, sizeof style);
}

DWORD AlignUp4(DWORD offset)
{
    return (offset + 3) & ~3u;
}

// The offset after a zero-terminated UTF-16 string.
DWORD SkipString(const BYTE* base, DWORD offset)
{
    while (ReadWord(base + offset) != 0)
        offset += 2;
    return offset + 2;
}

// The offset after a menu or class field: an ordinal or a string.
DWORD SkipNameOrOrdinal(const BYTE* base, DWORD offset)
{
    if (ReadWord(base + offset) == kOrdinalMark)
        return offset + 4;
    return SkipString(base, offset);
}

// The offset of the font entry: after the header, the menu, the class and the title.
DWORD FontEntryOffset(const BYTE* base)
{
    DWORD offset = SkipNameOrOrdinal(base, kHeaderSize);
    offset = SkipNameOrOrdinal(base, offset);
    return SkipString(base, offset);
}

// The working copy: a fixed zero-filled block of the resource's size plus
// the spare bytes, holding the resource's bytes, returned with its locked
// pointer in *base; null when the resource or the block cannot be had.
HGLOBAL CopyTemplateResource(WORD id, DWORD* size, BYTE** base)
{
    HRSRC resource = FindResourceA(ModuleInstance, MAKEINTRESOURCEA(id), (LPCSTR)RT_DIALOG);
    if (!resource)
        return nullptr;
    *size = SizeofResource(ModuleInstance, resource);
    HGLOBAL loaded = *size ? LoadResource(ModuleInstance, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, *size + kSpareBytes);
    void* target = copy ? GlobalLock(copy) : nullptr;
    if (!target) {
        if (copy)
            GlobalFree(copy);
        return nullptr;
    }
    memcpy(target, bytes, *size);
    *base = (BYTE*)target;
    return copy;
}

} // namespace

void SetTemplateFont(void* dialogTemplate, DWORD size, const char* face, WORD pointSize)
{
    WCHAR wideFace[kFaceUnits];
    const int units = MultiByteToWideChar(CP_ACP, 0, face, -1, wideFace, kFaceUnits);
    if (units <= 0)
        return; // too long for the buffer: the template keeps its own font entry
    BYTE* base = (BYTE*)dialogTemplate;
    const DWORD style = ReadStyle(base);
    const bool hadFont = (style & DS_SETFONT) != 0;
    const bool hasItems = ReadWord(base + kItemCountOffset) != 0;

    const DWORD fontOffset = FontEntryOffset(base);
    const DWORD oldLength = hadFont ? SkipString(base, fontOffset + 2) - fontOffset : 0;
    const DWORD newLength = 2 + 2 * (DWORD)units;
    const DWORD oldItems = AlignUp4(fontOffset + oldLength);
    const DWORD newItems = AlignUp4(fontOffset + newLength);
    const bool moveItems = newLength != oldLength && hasItems;
    if (moveItems && oldItems > size)
        return; // the items the count promises are not in the copy
    // The moved items end after the new entry. An entry that would push them
    // or itself past the spare bytes (a long face in a template without an
    // entry of its own) is not written: the template stays as it is.
    const DWORD end = moveItems ? newItems + (size - oldItems) : fontOffset + newLength;
    if (end > size + kSpareBytes)
        return;

    WriteStyle(base, style | DS_SETFONT);
    if (moveItems)
        memmove(base + newItems, base + oldItems, size - oldItems);
    memcpy(base + fontOffset, &pointSize, sizeof pointSize);
    memcpy(base + fontOffset + 2, wideFace, 2 * (DWORD)units);
}

HGLOBAL LoadDialogTemplate(WORD id, const char* face, WORD pointSize)
{
    DWORD size = 0;
    BYTE* base = nullptr;
    HGLOBAL copy = CopyTemplateResource(id, &size, &base);
    if (!copy)
        return nullptr;
    if (GetSystemMetrics(SM_DBCSENABLED)) {
        face = kDoubleByteFace;
        pointSize = kDoubleBytePointSize;
    }
    SetTemplateFont(base, size, face, pointSize);
    WriteStyle(base, ReadStyle(base) | kFinishedStyle);
    GlobalUnlock(copy);
    return copy;
}
