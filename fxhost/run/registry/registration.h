// Registering an effect module for hosts, as a user does it, and taking the
// registration back: the module writes its own entries (DllRegisterServer);
// removing them takes exactly the entries that name the module's file.
#pragma once

#include <string>
#include <vector>

#include "run/registry/registry_list.h"

// What a registration or its removal touched: the module's file and its
// effects (menu entries paired with their records).
struct Registration {
    std::wstring moduleFile;
    std::vector<RegisteredEffect> effects;
    // For a registration, beside each effect: the module path that its menu
    // entry or record named before, when that was another file; else empty.
    std::vector<std::wstring> replacedPaths;
    // For a registration: the DLLs the module imports that are neither
    // beside it nor in the system folder. A host that loads the module from
    // its registered path, with its own folder searched, cannot load it.
    std::vector<std::wstring> missingBeside;
};

// The module file a user names: the default module for an empty path;
// otherwise the path made full, relative ones from the current folder and,
// under Wine, absolute Unix ones through the drive that reaches them.
std::wstring ModuleFileOf(const std::wstring& userPath);

// Loads the module with its own folder on the DLL search path (so that the
// DLLs beside it are found), runs its DllRegisterServer and returns the
// effects registered for its file afterwards. Throws a usage HostError
// naming the user's path when the file is missing or a folder, cannot be
// loaded, has no DllRegisterServer or it fails, when access to
// HKEY_LOCAL_MACHINE is denied, or when nothing names the module afterwards.
Registration RegisterModule(const std::wstring& userPath);

// Removes the menu entries whose data is the module file's path and the
// numbered effect keys whose Path is, paths compared in full and without
// regard to case; a category key left empty goes too. Other modules'
// entries stay. Returns what was removed (no effects when nothing named the
// module); throws a usage HostError when access is denied.
Registration UnregisterModule(const std::wstring& userPath);
