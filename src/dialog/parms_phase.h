// The parameter phase: the process-wide state of the open phase, and the
// dialog template loaded with the host's font written into it.
#pragma once

#include <windows.h>

#include "host/host_records.h"

// The context of the latest FXBeginParms; the dialog reaches its record through it.
extern FXParmsContext* CurrentParmsContext;
// The dialog window, null when none exists.
extern HWND ParmsDialog;
// Set by the first FXBeginParms that reaches the creation of the dialog.
extern bool ParmsSetUp;

// The finished template (the host's face and size, or the double-byte face
// at 9 points on a double-byte system) in a new global block, not locked; null on failure.
HGLOBAL LoadDialogTemplate(WORD id, const char* face, WORD pointSize);
// Rewrites the locked template's font entry in place, moving the control
// items to the 4-byte boundary after the new entry.
void SetTemplateFont(void* dialogTemplate, DWORD size, const char* face, WORD pointSize);
