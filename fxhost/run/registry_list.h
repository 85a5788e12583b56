// The effects that modules registered for the host (DllRegisterServer):
// menu entries under ...\fx\3.0\Effects\<category> (entry -> module path)
// and effect records under ...\fx\3.0\Effect\<number> (Catagory, Name, Path),
// all under HKEY_LOCAL_MACHINE.
#pragma once

#include <string>
#include <vector>

struct RegisteredEffect {
    std::wstring menuEntry; // "Category>Name", empty when only a record exists
    std::wstring name;
    std::wstring category;
    std::wstring modulePath;
    std::wstring number; // the effect record's key name, empty when there is none
};

// Every registered effect: each menu entry with its matching effect record,
// then the records no menu entry matches.
std::vector<RegisteredEffect> ReadRegisteredEffects();
// The module registered for a menu entry such as "Distortion>Circular
// Ripple"; throws a usage HostError when there is none.
std::wstring FindRegisteredModule(const std::wstring& menuEntry);
