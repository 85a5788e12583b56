// Export-table redirection of the GDI and window-class functions, and the
// counting stand-ins.
#include "resource_ledger.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "module_library.h"

namespace
{

// Keeps one shared ledger of what the watched module creates and releases. StartResourceLedger
// saves the real functions' addresses, points their export slots at the Count functions and
// empties the ledger. From then on a Count function forwards to its Real pointer and, if the
// caller's return address lies in the module, books the result here. StopResourceLedger ends the
// counting and restores the slots, but imports bound in between still run through the Count
// functions, so the Real pointers must stay set.
ResourceLedger ledger;
bool counting = false;

// Whether the code at the address belongs to the watched module. The answer
// for the last module asked about is kept.
bool FromModule(void* address)
{
    static HMODULE lastModule = nullptr;
    static bool lastAnswer = false;
    HMODULE module = nullptr;
    // The flags make the call take an address instead of a name and leave the reference count
    // alone, so asking does not keep the module loaded.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)address, &module))
        return false;
    if (module != lastModule) {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(module, path, MAX_PATH);
        const size_t length = strlen(path), nameLength = strlen(kModuleFile);
        // The path must end in the module's file name, ignoring case, and the name must start the
        // path or follow a separator, so that a longer file name with the same ending does not
        // match. The length test comes first because the later terms index backwards from the end.
        lastAnswer = length >= nameLength &&
                     lstrcmpiA(path + length - nameLength, kModuleFile) == 0 &&
                     (length == nameLength || path[length - nameLength - 1] == '\\' ||
                      path[length - nameLength - 1] == '/');
        lastModule = module;
    }
    return lastAnswer;
}

#define FROM_MODULE() (counting && FromModule(__builtin_return_address(0)))

void Created(HGDIOBJ object, const char* creator)
{
    // A null handle means the creation failed, so there is nothing to give back and nothing is
    // counted.
    if (!object)
        return;
    ++ledger.objectsCreated;
    // The creator's name is stored as a bare pointer, so callers must pass a string that outlives
    // the ledger, as the literals here do.
    ledger.liveObjects[object] = creator;
}

void Deleted(HGDIOBJ object, BOOL done)
{
    // A refused deletion leaves the object alive, so it must stay in the ledger.
    if (!object || !done)
        return;
    // erase returns 1 for a handle the module created and 0 for any other, which decides between
    // the two counters.
    if (ledger.liveObjects.erase(object)) {
        ++ledger.objectsDeleted;
    } else {
        ++ledger.foreignDeletes;
    }
}

// Makes the key under which a class is registered and later removed. A small integer in place of a
// pointer is an atom and becomes text such as "#49153". Names are lowered because Windows compares
// class names without regard to case.
std::string ClassName(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string((unsigned)(UINT_PTR)name);
    std::string lower = name;
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    return lower;
}

// One stand-in per creating function: calls the real one and counts the object.
#define GDI_CREATOR(ret, name, params, args)                                                       \
    ret(WINAPI* Real##name) params = nullptr;                                                      \
    ret WINAPI Count##name params                                                                  \
    {                                                                                              \
        ret object = Real##name args;                                                              \
        if (FROM_MODULE())                                                                         \
            Created((HGDIOBJ)object, #name);                                                       \
        return object;                                                                             \
    }

GDI_CREATOR(HBITMAP, CreateBitmap, (int w, int h, UINT planes, UINT bits, const void* data),
            (w, h, planes, bits, data))
GDI_CREATOR(HBITMAP, CreateBitmapIndirect, (const BITMAP* bitmap), (bitmap))
GDI_CREATOR(HBITMAP, CreateCompatibleBitmap, (HDC dc, int w, int h), (dc, w, h))
GDI_CREATOR(HDC, CreateCompatibleDC, (HDC dc), (dc))
GDI_CREATOR(HBITMAP, CreateDIBSection,
            (HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset),
            (dc, info, usage, bits, section, offset))
GDI_CREATOR(HBITMAP, CreateDIBitmap,
            (HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
             const BITMAPINFO* info, UINT usage),
            (dc, header, init, bits, info, usage))
GDI_CREATOR(HBRUSH, CreatePatternBrush, (HBITMAP bitmap), (bitmap))
GDI_CREATOR(HPEN, CreatePen, (int style, int width, COLORREF colour), (style, width, colour))
GDI_CREATOR(HPEN, CreatePenIndirect, (const LOGPEN* pen), (pen))
GDI_CREATOR(HBRUSH, CreateSolidBrush, (COLORREF colour), (colour))
GDI_CREATOR(HBRUSH, CreateBrushIndirect, (const LOGBRUSH* brush), (brush))
GDI_CREATOR(HBRUSH, CreateHatchBrush, (int hatch, COLORREF colour), (hatch, colour))
GDI_CREATOR(HFONT, CreateFontIndirectA, (const LOGFONTA* font), (font))
GDI_CREATOR(HRGN, CreateRectRgn, (int l, int t, int r, int b), (l, t, r, b))
GDI_CREATOR(HRGN, CreateRectRgnIndirect, (const RECT* rect), (rect))
GDI_CREATOR(HBITMAP, LoadBitmapA, (HINSTANCE instance, LPCSTR name), (instance, name))

HANDLE(WINAPI* RealLoadImageA)(HINSTANCE, LPCSTR, UINT, int, int, UINT) = nullptr;
HANDLE WINAPI CountLoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int w, int h, UINT flags)
{
    HANDLE image = RealLoadImageA(instance, name, type, w, h, flags);
    // Only a bitmap that is not shared is a GDI object of the caller's.
    if (type == IMAGE_BITMAP && !(flags & LR_SHARED) && FROM_MODULE())
        Created((HGDIOBJ)image, "LoadImageA");
    return image;
}

BOOL(WINAPI* RealDeleteObject)(HGDIOBJ) = nullptr;
BOOL WINAPI CountDeleteObject(HGDIOBJ object)
{
    const BOOL done = RealDeleteObject(object);
    if (FROM_MODULE())
        Deleted(object, done);
    return done;
}

BOOL(WINAPI* RealDeleteDC)(HDC) = nullptr;
BOOL WINAPI CountDeleteDC(HDC dc)
{
    // Memory DCs from CreateCompatibleDC are booked in liveObjects like other GDI objects, so
    // their deletion goes through Deleted and not through the borrowed-DC set.
    const BOOL done = RealDeleteDC(dc);
    if (FROM_MODULE())
        Deleted((HGDIOBJ)dc, done);
    return done;
}

void TookDC(HDC dc)
{
    if (!dc)
        return;
    // Each successful take adds to dcsTaken, while the set holds a handle once even if it is
    // handed out repeatedly.
    ++ledger.dcsTaken;
    ledger.liveDCs.insert(dc);
}

HDC(WINAPI* RealGetDC)(HWND) = nullptr;
HDC WINAPI CountGetDC(HWND window)
{
    HDC dc = RealGetDC(window);
    if (FROM_MODULE())
        TookDC(dc);
    return dc;
}

HDC(WINAPI* RealGetWindowDC)(HWND) = nullptr;
HDC WINAPI CountGetWindowDC(HWND window)
{
    HDC dc = RealGetWindowDC(window);
    if (FROM_MODULE())
        TookDC(dc);
    return dc;
}

int(WINAPI* RealReleaseDC)(HWND, HDC) = nullptr;
int WINAPI CountReleaseDC(HWND window, HDC dc)
{
    const int done = RealReleaseDC(window, dc);
    // The erase stands last so that a failed release, or one made by other code, leaves the set
    // untouched.
    if (done && FROM_MODULE() && ledger.liveDCs.erase(dc))
        ++ledger.dcsReleased;
    return done;
}

void Registered(ATOM atom, LPCSTR name, HINSTANCE instance)
{
    if (!atom)
        return;
    ++ledger.classesRegistered;
    // The instance is part of the key because different modules can register classes of the same
    // name.
    ledger.liveClasses.insert({ClassName(name), instance});
}

ATOM(WINAPI* RealRegisterClassA)(const WNDCLASSA*) = nullptr;
ATOM WINAPI CountRegisterClassA(const WNDCLASSA* windowClass)
{
    const ATOM atom = RealRegisterClassA(windowClass);
    if (FROM_MODULE())
        Registered(atom, windowClass->lpszClassName, windowClass->hInstance);
    return atom;
}

ATOM(WINAPI* RealRegisterClassExA)(const WNDCLASSEXA*) = nullptr;
ATOM WINAPI CountRegisterClassExA(const WNDCLASSEXA* windowClass)
{
    const ATOM atom = RealRegisterClassExA(windowClass);
    if (FROM_MODULE())
        Registered(atom, windowClass->lpszClassName, windowClass->hInstance);
    return atom;
}

BOOL(WINAPI* RealUnregisterClassA)(LPCSTR, HINSTANCE) = nullptr;
BOOL WINAPI CountUnregisterClassA(LPCSTR name, HINSTANCE instance)
{
    const BOOL done = RealUnregisterClassA(name, instance);
    if (done && FROM_MODULE()) {
        ++ledger.classesUnregistered;
        ledger.liveClasses.erase({ClassName(name), instance});
    }
    return done;
}

// One export to redirect. The first four members are fixed by the table; slot and oldRva are
// filled when the export is patched and used to put it back. A null slot means the export was not
// found.
struct Redirect {
    const char* library;
    const char* name;
    void* standIn;
    void** real;
    DWORD* slot;
    DWORD oldRva;
};

// Builds a row from the function's name alone, so both a Real pointer and a Count function of that
// name must exist: CreatePen gives "CreatePen", CountCreatePen and RealCreatePen.
#define REDIRECT(library, name)                                                                    \
    {                                                                                              \
        library, #name, (void*)&Count##name, (void**)&Real##name, nullptr, 0                       \
    }

Redirect redirects[] = {
    REDIRECT("gdi32.dll", CreateBitmap),
    REDIRECT("gdi32.dll", CreateBitmapIndirect),
    REDIRECT("gdi32.dll", CreateCompatibleBitmap),
    REDIRECT("gdi32.dll", CreateCompatibleDC),
    REDIRECT("gdi32.dll", CreateDIBSection),
    REDIRECT("gdi32.dll", CreateDIBitmap),
    REDIRECT("gdi32.dll", CreatePatternBrush),
    REDIRECT("gdi32.dll", CreatePen),
    REDIRECT("gdi32.dll", CreatePenIndirect),
    REDIRECT("gdi32.dll", CreateSolidBrush),
    REDIRECT("gdi32.dll", CreateBrushIndirect),
    REDIRECT("gdi32.dll", CreateHatchBrush),
    REDIRECT("gdi32.dll", CreateFontIndirectA),
    REDIRECT("gdi32.dll", CreateRectRgn),
    REDIRECT("gdi32.dll", CreateRectRgnIndirect),
    REDIRECT("gdi32.dll", DeleteObject),
    REDIRECT("gdi32.dll", DeleteDC),
    REDIRECT("user32.dll", LoadBitmapA),
    REDIRECT("user32.dll", LoadImageA),
    REDIRECT("user32.dll", GetDC),
    REDIRECT("user32.dll", GetWindowDC),
    REDIRECT("user32.dll", ReleaseDC),
    REDIRECT("user32.dll", RegisterClassA),
    REDIRECT("user32.dll", RegisterClassExA),
    REDIRECT("user32.dll", UnregisterClassA),
};

// The export-address slot of a named export, or null.
DWORD* ExportSlot(HMODULE module, const char* name)
{
    // A module handle is the address the image is mapped at, and the offsets in its headers are
    // relative to that address.
    auto* base = (BYTE*)module;
    auto* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = (IMAGE_EXPORT_DIRECTORY*)(base + dir.VirtualAddress);
    auto* names = (DWORD*)(base + exports->AddressOfNames);
    auto* ordinals = (WORD*)(base + exports->AddressOfNameOrdinals);
    auto* functions = (DWORD*)(base + exports->AddressOfFunctions);
    // names and ordinals run in parallel, and the ordinal is the index into functions: if entry 5
    // matches and ordinals[5] is 9, the slot is functions[9]. The slot's address is returned so
    // that it can be overwritten.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        if (strcmp((const char*)(base + names[i]), name) == 0)
            return &functions[ordinals[i]];
    return nullptr;
}

void WriteSlot(DWORD* slot, DWORD value)
{
    DWORD protect;
    // Export tables normally lie in read-only memory, so the page is opened for the write and then
    // given its former protection.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protect);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protect, &protect);
}

bool redirected = false;

} // namespace

ResourceLedger& StartResourceLedger()
{
    if (!redirected) {
        for (Redirect& r : redirects) {
            HMODULE library = LoadLibraryA(r.library);
            if (!*r.real)
                *r.real = (void*)GetProcAddress(library, r.name);
            r.slot = ExportSlot(library, r.name);
            if (!r.slot || !*r.real)
                continue;
            r.oldRva = *r.slot;
            // Relative to the library's base; 32-bit wrap-around reaches any address.
            WriteSlot(r.slot, (DWORD)((UINT_PTR)r.standIn - (UINT_PTR)library));
        }
        redirected = true;
    }
    // Assigning to the same object keeps references from earlier calls valid, but clears the
    // counts they show.
    ledger = ResourceLedger();
    counting = true;
    return ledger;
}

void StopResourceLedger()
{
    // The ledger's contents are kept, so the totals can still be read after the stop.
    counting = false;
    if (!redirected)
        return;
    for (Redirect& r : redirects)
        if (r.slot)
            WriteSlot(r.slot, r.oldRva);
    redirected = false;
}
