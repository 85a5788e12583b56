// Reader of standard dialog templates for the tests.
#include "template_reader.h"

#include <cstring>

namespace
{

// Walks a dialog template from front to back and turns it into a ParsedTemplate. Reader holds the
// position and an ok flag that stays false after the first read past the end; ReadHeader must run
// before ReadItem, since it supplies the item count and leaves the position at the first item.
// ParseDialogTemplate stops at a failed read and reports it in error.
struct Reader {
    const BYTE* bytes;
    DWORD size;
    DWORD at = 0;
    bool ok = true;

    template <typename T> T Read()
    {
        T value{};
        if (at + sizeof(T) > size) {
            ok = false;
            return value;
        }
        // Copied bytewise, because a field may start at an address not aligned for its type.
        memcpy(&value, bytes + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    std::wstring ReadString()
    {
        std::wstring text;
        for (WCHAR unit = Read<WCHAR>(); ok && unit != 0; unit = Read<WCHAR>())
            text += unit;
        return text;
    }
    NameOrOrdinal ReadNameOrOrdinal()
    {
        NameOrOrdinal field;
        // 0xFFFF announces an ordinal in the next word. Otherwise the field is a string, and an
        // empty one is just its terminator.
        if (at + 2 <= size && bytes[at] == 0xFF && bytes[at + 1] == 0xFF) {
            at += 2;
            field.isOrdinal = true;
            field.ordinal = Read<WORD>();
        } else {
            field.name = ReadString();
        }
        return field;
    }
    void AlignTo4() { at = (at + 3) & ~3u; }
};

void ReadHeader(Reader& r, ParsedTemplate& t)
{
    t.style = r.Read<DWORD>();
    t.exStyle = r.Read<DWORD>();
    t.count = r.Read<WORD>();
    t.x = r.Read<short>();
    t.y = r.Read<short>();
    t.cx = r.Read<short>();
    t.cy = r.Read<short>();
    t.menu = r.ReadNameOrOrdinal();
    t.windowClass = r.ReadNameOrOrdinal();
    t.title = r.ReadString();
    // The font entry exists only with this style bit; without it the next bytes already belong to
    // the items.
    if (t.style & DS_SETFONT) {
        t.fontOffset = r.at;
        t.pointSize = r.Read<WORD>();
        t.face = r.ReadString();
        t.fontLength = r.at - t.fontOffset;
    }
}

TemplateItem ReadItem(Reader& r)
{
    TemplateItem item;
    // Padding is counted from the start of the template, not from the memory address.
    r.AlignTo4();
    item.offset = r.at;
    item.style = r.Read<DWORD>();
    item.exStyle = r.Read<DWORD>();
    item.x = r.Read<short>();
    item.y = r.Read<short>();
    item.cx = r.Read<short>();
    item.cy = r.Read<short>();
    item.id = r.Read<WORD>();
    item.windowClass = r.ReadNameOrOrdinal();
    item.text = r.ReadNameOrOrdinal();
    const WORD dataSize = r.Read<WORD>();
    for (WORD i = 0; i < dataSize && r.ok; ++i)
        item.creationData.push_back(r.Read<BYTE>());
    item.end = r.at;
    return item;
}

} // namespace

ParsedTemplate ParseDialogTemplate(const BYTE* bytes, DWORD size)
{
    ParsedTemplate t;
    Reader r{bytes, size};
    ReadHeader(r, t);
    for (WORD i = 0; i < t.count && r.ok; ++i)
        t.items.push_back(ReadItem(r));
    t.ok = r.ok;
    if (!r.ok)
        t.error = "template ends early";
    return t;
}

std::vector<BYTE> DialogResourceBytes(WORD id)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(self, MAKEINTRESOURCEA(id), (LPCSTR)RT_DIALOG);
    // An empty vector tells the caller that the resource was not found.
    if (!resource)
        return {};
    const BYTE* bytes = (const BYTE*)LockResource(LoadResource(self, resource));
    return std::vector<BYTE>(bytes, bytes + SizeofResource(self, resource));
}
