// An effect module loaded into fxhost: LoadLibrary, its exports found by
// name with GetProcAddress, FreeLibrary when done. fxhost never links the
// module's code; the export types come from the module's own declarations.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <fx/module_exports.h>

// The full file name of a loaded module, or of fxhost.exe itself for null,
// however long it is; empty when the system cannot tell it.
std::wstring ModuleFileName(HMODULE module);
// The module fxhost uses when none is named: CircularRipple.dll beside fxhost.exe.
std::wstring DefaultModulePath();

class EffectModule
{
  public:
    // Loads the module; throws a usage HostError naming the path (or
    // shownAs, the user's own spelling, when given) and the reason when it
    // cannot be loaded.
    explicit EffectModule(const std::wstring& path, const std::wstring& shownAs = std::wstring());
    ~EffectModule();
    EffectModule(const EffectModule&) = delete;
    EffectModule& operator=(const EffectModule&) = delete;

    const std::wstring& Path() const { return m_path; }
    // The full file name the module was loaded from, as the loader has it.
    std::wstring LoadedFile() const;
    // The names of the DLLs the module imports, as its import table spells them.
    std::vector<std::string> ImportedDlls() const;
    // The export's address, or null when the module lacks it.
    void* Find(const char* name) const;
    // The export as a function of type F; throws a usage HostError when missing.
    template <class F> F Require(const char* name) const { return (F)RequireAddress(name); }

  private:
    void* RequireAddress(const char* name) const;

    HMODULE m_module;
    std::wstring m_path;
};

// The three exports of the effect phase.
struct EffectExports {
    FXBeginEffectFn begin;
    FXApplyEffectFn apply;
    FXEndEffectFn end;
};
// Finds the effect phase's exports; throws when one is missing.
EffectExports RequireEffectExports(const EffectModule& module);
