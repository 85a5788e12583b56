// Test helpers that redirect a module's imports, to make its memory
// allocations fail on demand and to count what it takes and gives back,
// without any test branch in the module.
#pragma once

#include <windows.h>

#include <set>

// Replaces the import of function (from dll, e.g. "kernel32.dll") in module's
// import table; returns the previous target, or null when the module does not
// import it. Call again with the returned pointer to undo.
void* PatchImport(HMODULE module, const char* dll, const char* function, void* replacement);

// Redirects a module's GlobalAlloc, GlobalLock and GlobalFree while it lives:
// counts every allocation, makes the n-th one (1-based; 0 = none) fail in
// GlobalAlloc or, with failLock, in GlobalLock, and tracks the handles the
// module holds so that a test can check that each one was freed.
class GlobalMemoryWatch {
public:
    explicit GlobalMemoryWatch(HMODULE module);
    ~GlobalMemoryWatch();
    GlobalMemoryWatch(const GlobalMemoryWatch&) = delete;
    GlobalMemoryWatch& operator=(const GlobalMemoryWatch&) = delete;

    void FailAt(int n, bool failLock = false);
    int Allocations() const { return allocations_; }
    // Handles allocated through the module and not yet freed by it.
    const std::set<HGLOBAL>& Outstanding() const { return outstanding_; }
    // Forgets a handle the module handed on (a text the host frees itself).
    void Forget(HGLOBAL handle) { outstanding_.erase(handle); }

private:
    static HGLOBAL WINAPI Alloc(UINT flags, SIZE_T bytes);
    static LPVOID WINAPI Lock(HGLOBAL handle);
    static HGLOBAL WINAPI Free(HGLOBAL handle);

    HMODULE module_;
    void* oldAlloc_;
    void* oldLock_;
    void* oldFree_;
    int allocations_ = 0;
    int failAt_ = 0;
    bool failLock_ = false;
    HGLOBAL failLockHandle_ = nullptr;
    std::set<HGLOBAL> outstanding_;
    static GlobalMemoryWatch* active_;
};
