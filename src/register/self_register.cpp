// Self-registration (not yet written).
#include "host/exports.h"

extern "C" int __cdecl DllRegisterServer(void) { return 0; }
