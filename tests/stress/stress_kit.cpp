// The stress program's shared machinery.
#include "stress_kit.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

// Supplies what the stress parts share: fault and figure records, the loaded module, and a host
// window for the parameter phase. Load reports its failures into the PartResult it is given. A
// ParmsHost registers its window class, creates the window and names it as parent in the context
// handed to the module. Messages are handled only when PumpMessages runs, so a caller must pump
// for posted messages to take effect.
const char kModuleFile[] = "CircularRipple.dll";

// ---------------------------------------------------------------------------
// Figures and faults.

enum { kKeptFaultNotes = 500 };

void PartResult::Fault(const std::string& what)
{
    // Only the notes are capped: after 501 faults there are 500 notes, and Faults() returns 501.
    if ((int)notes_.size() < kKeptFaultNotes)
        notes_.push_back(what);
    ++faults_;
}

void PartResult::Figure(const std::string& name, long long value)
{
    Figure(name, std::to_string(value));
}

void PartResult::Figure(const std::string& name, const std::string& value)
{
    if (!line_.empty())
        line_ += ' ';
    line_ += name + "=" + value;
}

void PartResult::Unavailable(const std::string& feature)
{
    // ExpectNoFaults searches for this exact ending to skip a test, so the two must change
    // together.
    extra_.push_back(feature + "=unavailable");
}

std::string PartResult::Line() const
{
    return line_;
}

// ---------------------------------------------------------------------------
// The module.

bool RippleModule::Load(PartResult& result)
{
    handle = LoadLibraryA(kModuleFile);
    if (!handle) {
        result.Fault(std::string("cannot load ") + kModuleFile + " (error " +
                     std::to_string(GetLastError()) + ")");
        return false;
    }
    auto find = [this](const char* name) { return (void*)GetProcAddress(handle, name); };
    query = (QueryFn)find("FXQuery");
    beginEffect = (BeginEffectFn)find("FXBeginEffect");
    applyEffect = (EffectFn)find("FXApplyEffect");
    endEffect = (EffectFn)find("FXEndEffect");
    beginParms = (BeginParmsFn)find("FXBeginParms");
    endParms = (EndParmsFn)find("FXEndParms");
    getParms = (GetParmsFn)find("FXGetParms");
    registerServer = (RegisterFn)find("DllRegisterServer");
    if (!query || !beginEffect || !applyEffect || !endEffect || !beginParms || !endParms ||
        !getParms || !registerServer) {
        // The handle stays set here, so Unload can still free the module.
        result.Fault(std::string(kModuleFile) + " lacks an export");
        return false;
    }
    return true;
}

bool RippleModule::Unload()
{
    if (!handle)
        return true;
    FreeLibrary(handle);
    handle = nullptr;
    // Looked up by name, because the handle is no longer valid once the module is gone. Any
    // remaining reference keeps it loaded and makes this false.
    return GetModuleHandleA(kModuleFile) == nullptr;
}

void FreeHostText(char* text)
{
    if (!text)
        return;
    // The host holds only the text's address, so the memory handle is recovered from it; the block
    // is unlocked before it is freed.
    HGLOBAL handle = GlobalHandle(text);
    if (handle) {
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
}

// ---------------------------------------------------------------------------
// The parameter phase's host side.

namespace
{

const char kHostClass[] = "StressHostWindow";

void RegisterHostClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA hostClass = {};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.lpszClassName = kHostClass;
    // Remembered only on success, so a failed registration is tried again by the next host.
    registered = RegisterClassA(&hostClass) != 0;
}

} // namespace

ParmsHost::ParmsHost() : context_{}
{
    RegisterHostClass();
    window_ = CreateWindowA(kHostClass, "stress host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
    context_.parentWindow = window_;
    strcpy(context_.faceName, "Tahoma");
    context_.pointSize = 8;
}

ParmsHost::~ParmsHost()
{
    DestroyWindow(window_);
    // Handles what is still queued on this thread, so that it does not reach the next host's run.
    PumpMessages();
}

HWND ParmsHost::Dialog() const
{
    return FindWindowExA(window_, nullptr, MAKEINTATOM(32770), nullptr);
}

int ParmsHost::ChildCount() const
{
    int count = 0;
    // Walks the direct children only; controls inside the dialog are not counted.
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

void PumpMessages()
{
    MSG message;
    // PeekMessageA returns at once when the queue is empty, so this drains the waiting messages
    // without blocking.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void InitHostControls()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
}

bool ClassRegistered(HMODULE instance, const char* name)
{
    WNDCLASSA info;
    return GetClassInfoA((HINSTANCE)instance, name, &info) != 0;
}

std::string ParmsText(const RippleParms& record)
{
    // Four numbers of at most 11 characters, three spaces and the terminating zero need 48 bytes.
    char text[64];
    sprintf(text, "%d %d %d %d", (int)record.degrees, (int)record.clockwise, (int)record.width,
            (int)record.highQuality);
    return text;
}

std::string Hex(uint64_t value)
{
    char text[24];
    sprintf(text, "0x%llx", (unsigned long long)value);
    return text;
}
