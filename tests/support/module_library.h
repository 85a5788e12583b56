// A built module loaded as a host loads it: LoadLibrary of the file beside
// the test program, its exports found by name with the contract's pointer
// types, FreeLibrary; and the release of a text or block the module hands
// to the host.
#pragma once

#include <windows.h>

#include <string>

#include <fx/module_exports.h>

// The effect module's file, built into the folder of every test program.
inline constexpr char kModuleFile[] = "CircularRipple.dll";

// The full path of a file in the test program's own folder.
std::string BesideProgram(const std::string& file);

class ModuleLibrary
{
  public:
    // Loads the file with LoadLibraryExA and these flags (0: as a host
    // loads it; LOAD_LIBRARY_AS_DATAFILE for its resources only). A bare
    // file name is taken from beside the test program, a path as it is.
    explicit ModuleLibrary(const std::string& file = kModuleFile, DWORD flags = 0);
    // Loads the file at this full path (LoadLibraryExW), for paths that only
    // the wide form holds.
    explicit ModuleLibrary(const std::wstring& path, DWORD flags = 0);
    // Frees the module unless Free already did.
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    HMODULE handle() const { return handle_; }
    bool Loaded() const { return handle_ != nullptr; }
    // GetLastError of a load that failed; 0 after one that worked.
    DWORD LoadError() const { return loadError_; }
    const std::string& Path() const { return path_; }

    // The export of that name as Function (one of the contract's FX...Fn
    // types), or null when the module lacks it or is not loaded.
    template <class Function> Function Export(const char* name) const
    {
        return handle_ ? (Function)(void*)GetProcAddress(handle_, name) : nullptr;
    }

    // FreeLibrary; true when it succeeded. The handle is null afterwards.
    bool Free();
    // True while a module of this file name is mapped in the process: after
    // Free, a module that stays loaded.
    bool StillLoaded() const;

  private:
    std::string path_;
    HMODULE handle_ = nullptr;
    DWORD loadError_ = 0;
};

// Releases a text or block a module handed to the host, as the host does:
// the handle from the locked pointer (GlobalHandle), GlobalUnlock,
// GlobalFree. True when it was a global block locked exactly once and
// GlobalFree released it; a block whose handle is found is released either
// way. A null pointer is nothing to release: false.
bool FreeModuleBlock(const void* block);
