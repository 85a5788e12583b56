// DllRegisterServer through fxhost, and the removal of a module's entries.
#include "run/registry/registration.h"

#include <windows.h>

#include <cstdio>

#include <fx/module_exports.h>
#include <fx/registry_layout.h>

#include "base/file_path.h"
#include "base/host_error.h"
#include "base/text_util.h"
#include "run/effect_module.h"
#include "run/registry/registry_key.h"

// Registers a module by running its own DllRegisterServer, and unregisters one by deleting the
// registry data that names its file, without running any module code. Both ways identify effects
// by module path: the menu entries and numbered records are read, filtered to the file and paired.
// Registration also reads the registry beforehand, so that it can tell which other files the new
// entries displaced. Denied access ends either command with the hint to use an elevated prompt.
static const char kMachineRoot[] = "HKEY_LOCAL_MACHINE\\" FX_REGISTRY_ROOT;

// The access of a key whose values and subkeys fxhost changes.
static const REGSAM kChangeAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

[[noreturn]] static void FailAccess(const char* command, const std::wstring& shown)
{
    // The command serves twice, as the verb and as the fxhost subcommand to repeat: "register"
    // gives "cannot register ..." and "run fxhost register".
    FailInput(std::string("cannot ") + command + " " + Quoted(shown) +
              ": access to HKEY_LOCAL_MACHINE is denied; run fxhost " + command +
              " from an elevated prompt (Run as administrator)");
}

// True when the registry lets this process create the effects' keys.
static bool MayChangeMachineKeys()
{
    const RegistryKey menu(HKEY_LOCAL_MACHINE, kMenuRoot, kChangeAccess);
    if (menu.Status() == ERROR_ACCESS_DENIED)
        return false;
    if (menu.Get())
        return true;
    // The menu root could not be opened for a reason other than denial, such as not existing yet.
    // The module would then have to create it, so the right to create keys under Software decides.
    // A status other than denial counts as yes and leaves the verdict to the module's own result.
    const RegistryKey software(HKEY_LOCAL_MACHINE, L"Software", KEY_CREATE_SUB_KEY);
    return software.Status() != ERROR_ACCESS_DENIED;
}

std::wstring ModuleFileOf(const std::wstring& userPath)
{
    return userPath.empty() ? DefaultModulePath() : AbsolutePath(SystemPath(userPath));
}

// The entries and records whose module path is the file.
static std::vector<RegisteredEffect> Naming(std::vector<RegisteredEffect> effects,
                                            const std::wstring& file)
{
    std::vector<RegisteredEffect> naming;
    for (const RegisteredEffect& effect : effects)
        if (SamePath(effect.modulePath, file))
            naming.push_back(effect);
    return naming;
}

static std::vector<RegisteredEffect> EffectsNaming(const std::wstring& file)
{
    // Filtering comes before pairing because pairing compares only category and name: otherwise an
    // entry of this file could take the number of another module's record with the same two texts.
    return PairEntriesWithRecords(Naming(ReadMenuEntries(), file),
                                  Naming(ReadEffectRecords(), file));
}

// The imported DLLs that a host loading the module from its own folder
// would not find there or in the system folder. fxhost itself may still
// load the module, finding them beside fxhost.exe.
static std::vector<std::wstring> ImportsMissingBeside(const EffectModule& module)
{
    const std::wstring folder = SplitPath(module.LoadedFile()).folder;
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small.
    // Either leaves the folder empty, and then only the module's own folder counts below.
    const std::wstring systemFolder =
        length > 0 && length < MAX_PATH ? std::wstring(system, length) + L"\\" : std::wstring();
    std::vector<std::wstring> missing;
    for (const std::string& name : module.ImportedDlls()) {
        const std::wstring dll = Wide(name);
        if (KindOf(folder + dll) != PathKind::File &&
            (systemFolder.empty() || KindOf(systemFolder + dll) != PathKind::File))
            missing.push_back(dll);
    }
    return missing;
}

// The module path an effect of the same menu entry, or the same record
// number, named before the registration, when it is another file.
static std::wstring ReplacedPath(const std::vector<RegisteredEffect>& before,
                                 const RegisteredEffect& effect)
{
    for (const RegisteredEffect& earlier : before) {
        // Empty fields must not match: a record without a menu entry would otherwise equal every
        // other such record. A match with the same path does not end the search, since an unpaired
        // entry and record can name different files.
        const bool same = (!effect.menuEntry.empty() && earlier.menuEntry == effect.menuEntry) ||
                          (!effect.number.empty() && earlier.number == effect.number);
        if (same && !SamePath(earlier.modulePath, effect.modulePath))
            return earlier.modulePath;
    }
    return std::wstring();
}

Registration RegisterModule(const std::wstring& userPath)
{
    const std::wstring file = ModuleFileOf(userPath);
    const std::wstring shown = userPath.empty() ? file : userPath;
    switch (KindOf(file)) {
    case PathKind::Missing:
        FailInput("cannot register " + Quoted(shown) + ": there is no such file");
    case PathKind::Folder:
        FailInput("cannot register " + Quoted(shown) + ": it is a folder, not a module");
    case PathKind::File:
        break;
    }
    EffectModule module(file, shown);
    const auto registerServer = (FXRegisterServerFn)module.Find("DllRegisterServer");
    if (!registerServer)
        FailInput("cannot register " + Quoted(shown) +
                  ": it has no DllRegisterServer, so it cannot register itself");
    // Asked before the module's code runs, so that a denied user gets the hint about the elevated
    // prompt rather than the module's error code.
    if (!MayChangeMachineKeys())
        FailAccess("register", shown);
    // Must be read before DllRegisterServer runs, which may overwrite the paths that ReplacedPath
    // looks for.
    const std::vector<RegisteredEffect> before = ReadRegisteredEffects();
    const HRESULT result = (HRESULT)registerServer();
    // Success codes other than S_OK pass too. E_ACCESSDENIED reads "(0x80070005, access denied)".
    if (FAILED(result)) {
        char code[16];
        snprintf(code, sizeof code, "0x%08lX", (unsigned long)result);
        FailInput("cannot register " + Quoted(shown) + ": its DllRegisterServer failed (" + code +
                  (result == E_ACCESSDENIED ? ", access denied)" : ")"));
    }
    Registration registration{module.LoadedFile(), {}, {}, {}};
    registration.effects = EffectsNaming(registration.moduleFile);
    if (registration.effects.empty())
        FailInput("cannot register " + Quoted(shown) +
                  ": its DllRegisterServer registered nothing under " + kMachineRoot);
    // Adds one path per effect, empty or not, so that both lists share their indexes.
    for (const RegisteredEffect& effect : registration.effects)
        registration.replacedPaths.push_back(ReplacedPath(before, effect));
    registration.missingBeside = ImportsMissingBeside(module);
    return registration;
}

// Removes the values of one category key that name the file; the key goes
// when nothing is left in it.
static void RemoveFromCategory(HKEY menuRoot, const RegisteredEffect& category,
                               const std::vector<RegisteredEffect>& entries,
                               const std::wstring& shown)
{
    RegistryKey key(menuRoot, category.category, kChangeAccess);
    if (key.Status() == ERROR_ACCESS_DENIED)
        FailAccess("unregister", shown);
    for (const RegisteredEffect& entry : entries) {
        if (entry.category != category.category)
            continue;
        // Only a denial stops the removal; a value that has vanished since the list was read is
        // passed over.
        const LSTATUS status = RegDeleteValueW(key.Get(), entry.menuEntry.c_str());
        if (status == ERROR_ACCESS_DENIED)
            FailAccess("unregister", shown);
    }
    // RegDeleteKeyW would delete a key that still holds values, so both counts must be 0. With two
    // values of which one named the file, one remains and the key stays.
    DWORD values = 0, subkeys = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        values == 0 && subkeys == 0)
        RegDeleteKeyW(menuRoot, category.category.c_str());
}

Registration UnregisterModule(const std::wstring& userPath)
{
    const std::wstring file = ModuleFileOf(userPath);
    const std::wstring shown = userPath.empty() ? file : userPath;
    // Both lists are read before anything is deleted, because they also make up the returned
    // result.
    const std::vector<RegisteredEffect> entries = Naming(ReadMenuEntries(), file);
    const std::vector<RegisteredEffect> records = Naming(ReadEffectRecords(), file);
    if (!entries.empty()) {
        RegistryKey root(HKEY_LOCAL_MACHINE, kMenuRoot, kChangeAccess);
        if (root.Status() == ERROR_ACCESS_DENIED)
            FailAccess("unregister", shown);
        for (size_t i = 0; i < entries.size(); ++i) {
            bool seen = false;
            // One call removes all of a category's entries and perhaps its key, so each category
            // is handled only at its first entry: for categories A, A, B the calls come at i = 0
            // and 2.
            for (size_t j = 0; j < i; ++j)
                seen = seen || entries[j].category == entries[i].category;
            if (!seen)
                RemoveFromCategory(root.Get(), entries[i], entries, shown);
        }
    }
    if (!records.empty()) {
        RegistryKey root(HKEY_LOCAL_MACHINE, kRecordRoot, kChangeAccess);
        if (root.Status() == ERROR_ACCESS_DENIED)
            FailAccess("unregister", shown);
        // Takes each record's key with everything below it. The number is never empty, as the
        // enumeration drops empty names, so the call always names a record's own key and not the
        // root.
        for (const RegisteredEffect& record : records)
            if (RegDeleteTreeW(root.Get(), record.number.c_str()) == ERROR_ACCESS_DENIED)
                FailAccess("unregister", shown);
    }
    return Registration{file, PairEntriesWithRecords(entries, records), {}, {}};
}
