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
// The menu entries alone (no numbers) and the effect records alone (no menu
// entries), as the registry holds them.
std::vector<RegisteredEffect> ReadMenuEntries();
std::vector<RegisteredEffect> ReadEffectRecords();
// Each entry with the record of the same category and name, then the
// records that no entry matches.
std::vector<RegisteredEffect> PairEntriesWithRecords(std::vector<RegisteredEffect> entries,
                                                     std::vector<RegisteredEffect> records);
// The module registered for a menu entry such as "Distortion>Circular
// Ripple"; throws a usage HostError when there is none.
std::wstring FindRegisteredModule(const std::wstring& menuEntry);
