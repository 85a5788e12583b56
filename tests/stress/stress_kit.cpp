// The stress program's shared machinery.
#include "stress_kit.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

const char kModuleFile[] = "CircularRipple.dll";

// ---------------------------------------------------------------------------
// Figures and faults.

enum { kKeptFaultNotes = 500 };

void PartResult::Fault(const std::string& what)
{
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
    return GetModuleHandleA(kModuleFile) == nullptr;
}

void FreeHostText(char* text)
{
    if (!text)
        return;
    HGLOBAL handle = GlobalHandle(text);
    if (handle) {
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
}

// ---------------------------------------------------------------------------
// Fenced memory.

namespace
{

const size_t kPage = 4096;

// The fence pages of the live blocks, and those opened by a fault.
struct FenceRegistry {
    std::vector<uint8_t*> fences;
    std::vector<uint8_t*> opened;
    int faults = 0;
    void* handler = nullptr;
};

FenceRegistry& Fences()
{
    static FenceRegistry registry;
    return registry;
}

LONG WINAPI OnFenceFault(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    uint8_t* address = (uint8_t*)record->ExceptionInformation[1];
    FenceRegistry& registry = Fences();
    for (uint8_t* fence : registry.fences) {
        if (address >= fence && address < fence + kPage) {
            ++registry.faults;
            DWORD old;
            VirtualProtect(fence, kPage, PAGE_READWRITE, &old);
            registry.opened.push_back(fence);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void InstallFenceHandler()
{
    FenceRegistry& registry = Fences();
    if (!registry.handler)
        registry.handler = AddVectoredExceptionHandler(1, &OnFenceFault);
}

void CloseFence(uint8_t* fence)
{
    DWORD old;
    // A fence that was opened may hold what a stray write put there.
    memset(fence, 0, kPage);
    VirtualProtect(fence, kPage, PAGE_NOACCESS, &old);
}

} // namespace

FencedBlock::FencedBlock(size_t bytes, bool atStart) : bytes_(bytes)
{
    InstallFenceHandler();
    const size_t dataPages = (bytes + kPage - 1) / kPage + (bytes == 0 ? 1 : 0);
    reserved_ = (dataPages + 2) * kPage;
    base_ = (uint8_t*)VirtualAlloc(nullptr, reserved_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!base_) {
        fprintf(stderr, "stress: VirtualAlloc of %u bytes failed\n", (unsigned)reserved_);
        ExitProcess(4);
    }
    uint8_t* front = base_;
    fence_ = base_ + (dataPages + 1) * kPage;
    data_ = atStart ? base_ + kPage : fence_ - bytes;
    DWORD old;
    VirtualProtect(front, kPage, PAGE_NOACCESS, &old);
    VirtualProtect(fence_, kPage, PAGE_NOACCESS, &old);
    Fences().fences.push_back(front);
    Fences().fences.push_back(fence_);
}

FencedBlock::~FencedBlock()
{
    // Faults already counted stay counted for the next TakeFenceFaults.
    for (std::vector<uint8_t*>* list : {&Fences().fences, &Fences().opened}) {
        for (auto it = list->begin(); it != list->end();) {
            if (*it == base_ || *it == fence_)
                it = list->erase(it);
            else
                ++it;
        }
    }
    VirtualFree(base_, 0, MEM_RELEASE);
}

const char* FencedBlock::PlaceText(const std::string& text)
{
    char* start = (char*)fence_ - (text.size() + 1);
    memcpy(start, text.c_str(), text.size() + 1);
    return start;
}

int TakeFenceFaults()
{
    InstallFenceHandler();
    FenceRegistry& registry = Fences();
    for (uint8_t* fence : registry.opened)
        CloseFence(fence);
    registry.opened.clear();
    const int faults = registry.faults;
    registry.faults = 0;
    return faults;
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
    PumpMessages();
}

HWND ParmsHost::Dialog() const
{
    return FindWindowExA(window_, nullptr, MAKEINTATOM(32770), nullptr);
}

int ParmsHost::ChildCount() const
{
    int count = 0;
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

void PumpMessages()
{
    MSG message;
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
