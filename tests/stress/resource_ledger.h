// Counts the GDI objects, borrowed device contexts and window classes the
// module makes and gives back over its whole life, load and unload included.
// The creating and releasing exports of gdi32 and user32 are redirected in
// those libraries' export tables, so that a module loaded afterwards binds
// its imports to counting stand-ins that call the real functions; only calls
// made from the module's own code are counted.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <utility>

struct ResourceLedger {
    // Live GDI objects the module created, with the function that made them.
    std::map<HGDIOBJ, const char*> liveObjects;
    int objectsCreated = 0;
    int objectsDeleted = 0;
    // Deletions of objects the module did not create (a host's or a stock object).
    int foreignDeletes = 0;
    // Device contexts taken with GetDC / GetWindowDC and not yet released.
    std::set<HDC> liveDCs;
    int dcsTaken = 0;
    int dcsReleased = 0;
    // Window classes registered and not yet unregistered, by name and instance.
    std::set<std::pair<std::string, HINSTANCE>> liveClasses;
    int classesRegistered = 0;
    int classesUnregistered = 0;
};

// Redirects the exports (once per process) and returns the ledger, emptied.
// The module must be loaded after the first call for its calls to count.
ResourceLedger& StartResourceLedger();
// Puts the export tables back; modules already bound keep working.
void StopResourceLedger();
