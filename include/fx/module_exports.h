// The functions an effect module exports, as a host calls them. All take
// their arguments on the stack with the caller cleaning up (cdecl), except
// DlgProc, the platform's dialog procedure (stdcall). They are exported
// under these plain names, so a host finds them with GetProcAddress.
#pragma once

#include <windows.h>

#include <fx/host_records.h>

extern "C" {
// Capability query: code 0 and code 2 are answered (1 returned, *answer
// written); any other code returns 0 and leaves *answer alone.
int __cdecl FXQuery(int code, int unused, int* answer);
// Effect phase. A null text asks for the module's default parameters.
int __cdecl FXBeginEffect(FXEffectContext* context, const char* text);
int __cdecl FXApplyEffect(FXEffectContext* context);
int __cdecl FXEndEffect(FXEffectContext* context);
// Parameter phase: the module's dialog as a child of the context's window.
// A null text starts from the module's default parameters.
int __cdecl FXBeginParms(FXParmsContext* context, const char* text);
int __cdecl FXEndParms(FXParmsContext* context);
// The parameters as text, in a block that becomes the host's: a locked
// moveable global block that the host unlocks and frees (GlobalHandle,
// GlobalUnlock, GlobalFree). Null outside a parameter phase.
char* __cdecl FXGetParms(FXParmsContext* context);
INT_PTR __stdcall DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Writes the module's registry entries (fx/registry_layout.h); returns 0.
int __cdecl DllRegisterServer(void);
}

// The same functions as pointers, for a host that finds them by name.
typedef decltype(&FXQuery) FXQueryFn;
typedef decltype(&FXBeginEffect) FXBeginEffectFn;
typedef decltype(&FXApplyEffect) FXApplyEffectFn;
typedef decltype(&FXEndEffect) FXEndEffectFn;
typedef decltype(&FXBeginParms) FXBeginParmsFn;
typedef decltype(&FXEndParms) FXEndParmsFn;
typedef decltype(&FXGetParms) FXGetParmsFn;
typedef decltype(&DlgProc) FXDlgProcFn;
typedef decltype(&DllRegisterServer) FXRegisterServerFn;

// The nine export names of a full module, in the order of the declarations.
enum { FX_EXPORT_COUNT = 9 };
inline const char* const FXExportNames[FX_EXPORT_COUNT] = {
    "FXQuery",    "FXBeginEffect", "FXApplyEffect", "FXEndEffect",       "FXBeginParms",
    "FXEndParms", "FXGetParms",    "DlgProc",       "DllRegisterServer",
};
