// The parameter phase: FXBeginParms opens the effect's dialog inside the
// host's window on a record of its own, FXEndParms closes it and frees the record.
#include "dialog/parms_phase.h"

#include "controls/icon_button.h"
#include "dialog/dialog_template.h"
#include "host/block_alloc.h"
#include "host/module_state.h"
#include "resource_ids.h"
#include "text/ripple_parms.h"

#include <fx/module_exports.h>

FXParmsContext* CurrentParmsContext = nullptr;
HWND ParmsDialog = nullptr;
bool ParmsSetUp = false;

namespace
{

// Shown, first among its siblings, at the template's position and size.
const UINT kShowFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;

// Creates the dialog from template 101 with the context's font as a child of
// the context's parent window; the working copy is freed in every case.
void CreateParmsDialog(FXParmsContext* context)
{
    if (!ParmsSetUp) {
        ModuleSetup(ModuleInstance);
        ParmsSetUp = true;
    }
    HGLOBAL dialogTemplate = LoadDialogTemplate(IDD_RIPPLE, context->faceName, context->pointSize);
    if (!dialogTemplate)
        return;
    const DLGTEMPLATE* bytes = (const DLGTEMPLATE*)GlobalLock(dialogTemplate);
    if (bytes)
        ParmsDialog = CreateDialogIndirectParamA(ModuleInstance, bytes, (HWND)context->parentWindow,
                                                 DlgProc, 0);
    if (ParmsDialog)
        SetWindowPos(ParmsDialog, HWND_TOP, 0, 0, 0, 0, kShowFlags);
    GlobalUnlock(dialogTemplate);
    GlobalFree(dialogTemplate);
}

} // namespace

// The icon button class is registered first, although the module's own
// dialog template has no icon button: the class serves dialog templates that
// name it, so it exists for exactly the length of a phase. While a phase is
// open (or a refused one not yet ended) the registration fails, and the
// refused call then leaves the current context and the open dialog's record
// alone. A refused context of its own gets an empty slot, so that FXGetParms
// gives it no text and FXEndParms frees nothing the module did not allocate.
extern "C" int __cdecl FXBeginParms(FXParmsContext* context, const char* text)
{
    if (!RegisterIconButtonClass(ModuleInstance, 0)) {
        if (context != CurrentParmsContext)
            context->parameters = nullptr;
        return 0;
    }
    CurrentParmsContext = context;
    context->parameters = ParseRippleParms(text, nullptr);
    // The dialog reads its record without looking: no record, no dialog.
    if (!context->parameters)
        return 0;
    CreateParmsDialog(context);
    return ParmsDialog ? 1 : 0;
}

extern "C" int __cdecl FXEndParms(FXParmsContext* context)
{
    if (ParmsDialog) {
        DestroyWindow(ParmsDialog);
        ParmsDialog = nullptr;
    }
    if (ParmsSetUp)
        ModuleTeardown(ModuleInstance);
    BlockFree(context->parameters);
    context->parameters = nullptr;
    UnregisterIconButtonClass(ModuleInstance);
    return 1;
}
