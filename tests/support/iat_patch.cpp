// Import-table patching for the tests.
#include "iat_patch.h"

#include <cstring>

// Swaps entries in a loaded module's import table and builds on that a watch over its global
// memory calls. PatchImport walks the import descriptors and, at the first match by name, stores
// the replacement and returns the old pointer. GlobalMemoryWatch routes three functions to static
// handlers, which find their instance through active_, so only one watch can be in use at a time.
void* PatchImport(HMODULE module, const char* dll, const char* function, void* replacement)
{
    auto* base = (BYTE*)module;
    auto* dos = (IMAGE_DOS_HEADER*)base;
    auto* nt = (IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return nullptr;
    for (auto* desc = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); desc->Name; ++desc) {
        if (lstrcmpiA((const char*)(base + desc->Name), dll) != 0)
            continue;
        // Loading overwrites FirstThunk with addresses, while the names stay readable through
        // OriginalFirstThunk where there is one. Both arrays run in step, so a name and its slot
        // share an index.
        auto* names = (IMAGE_THUNK_DATA*)(base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk
                                                                            : desc->FirstThunk));
        auto* slots = (IMAGE_THUNK_DATA*)(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)byName->Name, function) != 0)
                continue;
            void* old = (void*)slots->u1.Function;
            DWORD protect;
            // The slot may lie in a read-only page, so it is made writable for the store and then
            // gets its former protection back.
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &protect);
            slots->u1.Function = (DWORD_PTR)replacement;
            VirtualProtect(&slots->u1.Function, sizeof(void*), protect, &protect);
            return old;
        }
    }
    return nullptr;
}

GlobalMemoryWatch* GlobalMemoryWatch::active_ = nullptr;

GlobalMemoryWatch::GlobalMemoryWatch(HMODULE module) : module_(module)
{
    // Set before the first patch, since a redirected call reads active_ at once.
    active_ = this;
    oldAlloc_ = PatchImport(module, "kernel32.dll", "GlobalAlloc", (void*)&Alloc);
    oldLock_ = PatchImport(module, "kernel32.dll", "GlobalLock", (void*)&Lock);
    oldFree_ = PatchImport(module, "kernel32.dll", "GlobalFree", (void*)&Free);
    // A module that does not import a function still calls the real one.
    if (!oldAlloc_) oldAlloc_ = (void*)&GlobalAlloc;
    if (!oldLock_) oldLock_ = (void*)&GlobalLock;
    if (!oldFree_) oldFree_ = (void*)&GlobalFree;
}

GlobalMemoryWatch::~GlobalMemoryWatch()
{
    // The module must still be loaded, as its headers are walked again. active_ is cleared last
    // because the handlers need it until the old targets are back.
    PatchImport(module_, "kernel32.dll", "GlobalAlloc", oldAlloc_);
    PatchImport(module_, "kernel32.dll", "GlobalLock", oldLock_);
    PatchImport(module_, "kernel32.dll", "GlobalFree", oldFree_);
    active_ = nullptr;
}

void GlobalMemoryWatch::FailAt(int n, bool failLock)
{
    // Counting restarts, so n is relative to this call; outstanding_ is kept.
    allocations_ = 0;
    failAt_ = n;
    failLock_ = failLock;
    failLockHandle_ = nullptr;
}

HGLOBAL WINAPI GlobalMemoryWatch::Alloc(UINT flags, SIZE_T bytes)
{
    GlobalMemoryWatch* self = active_;
    const int n = ++self->allocations_;
    if (n == self->failAt_ && !self->failLock_) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HGLOBAL handle = ((HGLOBAL(WINAPI*)(UINT, SIZE_T))self->oldAlloc_)(flags, bytes);
    if (handle) {
        self->outstanding_.insert(handle);
        // With FailAt(3, true) the third allocation succeeds and its handle is remembered; Lock
        // then returns null for it once, and a later lock goes through.
        if (n == self->failAt_)
            self->failLockHandle_ = handle;
    }
    return handle;
}

LPVOID WINAPI GlobalMemoryWatch::Lock(HGLOBAL handle)
{
    GlobalMemoryWatch* self = active_;
    if (handle && handle == self->failLockHandle_) {
        self->failLockHandle_ = nullptr;
        return nullptr;
    }
    return ((LPVOID(WINAPI*)(HGLOBAL))self->oldLock_)(handle);
}

HGLOBAL WINAPI GlobalMemoryWatch::Free(HGLOBAL handle)
{
    active_->outstanding_.erase(handle);
    return ((HGLOBAL(WINAPI*)(HGLOBAL))active_->oldFree_)(handle);
}
