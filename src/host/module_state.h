// The module's instance handles, its load-time and unload-time work, and the
// "fxdialog" window class that lives from load to unload.
#pragma once

#include <windows.h>

// The module's own instance, kept at process attach: the string table, the
// dialog template, the bitmaps, the cursor and the file name come through it.
extern HINSTANCE ModuleInstance;
// The instance the icon button loads its icons from; null until ModuleSetup
// succeeds.
extern HINSTANCE ResourceInstance;

// Registers "fxdialog" (a copy of the system dialog class with the light-grey
// stock brush, owned by the instance) and sets ResourceInstance. Returns 1, or
// 0 when the registration failed (ResourceInstance then stays as it was).
int ModuleSetup(HINSTANCE instance);
// Unregisters "fxdialog" for the instance; 1 when the class was removed.
int ModuleTeardown(HINSTANCE instance);

// Everything the module does when it is loaded, in order: the control
// palette, the lead-byte table, then process attach (ModuleInstance and
// ModuleSetup). Test programs that link the module's code call it themselves.
void ModuleLoad(HINSTANCE instance);
// Everything the module does when it is unloaded: process detach
// (ModuleTeardown), then the two records torn down in reverse order.
void ModuleUnload();
