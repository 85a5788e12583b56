// Parameter phase (not yet written: no dialog).
#include "host/exports.h"

extern "C" int __cdecl FXBeginParms(FXParmsContext*, const char*) { return 0; }
extern "C" int __cdecl FXEndParms(FXParmsContext*) { return 1; }
extern "C" INT_PTR __stdcall DlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
