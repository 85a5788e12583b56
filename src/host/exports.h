// The module's exported functions. All take their arguments on the stack with
// the caller cleaning up (cdecl); DlgProc is the platform's dialog procedure
// (stdcall). Names are exported undecorated through the .def file.
#pragma once

#include <windows.h>

#include "host/host_records.h"

extern "C" {
int __cdecl FXQuery(int code, int unused, int* answer);
int __cdecl FXBeginEffect(FXEffectContext* context, const char* text);
int __cdecl FXApplyEffect(FXEffectContext* context);
int __cdecl FXEndEffect(FXEffectContext* context);
int __cdecl FXBeginParms(FXParmsContext* context, const char* text);
int __cdecl FXEndParms(FXParmsContext* context);
char* __cdecl FXGetParms(FXParmsContext* context);
INT_PTR __stdcall DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int __cdecl DllRegisterServer(void);
}
