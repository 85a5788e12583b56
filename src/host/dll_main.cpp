// The module's entry point: load-time and unload-time work. Loading never
// fails on the module's account.
#include "host/module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        ModuleLoad(instance);
    else if (reason == DLL_PROCESS_DETACH)
        ModuleUnload();
    return TRUE;
}
