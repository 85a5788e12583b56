// The parameter phase: the process-wide state of the open phase (the export
// functions FXBeginParms and FXEndParms are declared in host/exports.h).
#pragma once

#include <windows.h>

#include <fx/host_records.h>

// The context of the latest FXBeginParms that was not refused; the dialog
// reaches its record through it.
extern FXParmsContext* CurrentParmsContext;
// The dialog window, null when none exists.
extern HWND ParmsDialog;
// Set by the first FXBeginParms that reaches the creation of the dialog.
extern bool ParmsSetUp;
