// The effect's parameter dialog: shows the record of the current parameter
// context and edits it in place at every change.
#include <windows.h>

#include <fx/module_exports.h>

#include "dialog/dialog_services.h"
#include "dialog/parms_phase.h"
#include "resource_ids.h"
#include "text/ripple_parms.h"

namespace
{

const int kDegreesMinimum = 1;
const int kDegreesMaximum = 359;
const int kWidthMinimum = 10;
const int kWidthMaximum = 500;

// The record being edited: the one in the current context's parameters slot.
RippleParms* EditedParms()
{
    return (RippleParms*)CurrentParmsContext->parameters;
}

// Labels show the values as unsigned decimal numbers.
void ShowValue(HWND dialog, int labelId, int32_t value)
{
    SetDlgItemInt(dialog, labelId, (UINT)value, FALSE);
}

// 1 when the flag was 0, else 0; the box shows the new value.
void ToggleFlag(HWND dialog, int boxId, int32_t* flag)
{
    *flag = *flag == 0 ? 1 : 0;
    CheckDlgButton(dialog, boxId, (UINT)*flag);
}

void OnInitDialog(HWND dialog)
{
    const RippleParms* parms = EditedParms();
    CheckDlgButton(dialog, IDC_CLOCKWISE, (UINT)parms->clockwise);
    ShowValue(dialog, IDC_DEGREES_LABEL, parms->degrees);
    SetupTrackbar(dialog, IDC_DEGREES_SLIDER, parms->degrees, kDegreesMinimum, kDegreesMaximum);
    SetupTrackbar(dialog, IDC_WIDTH_SLIDER, parms->width, kWidthMinimum, kWidthMaximum);
    ShowValue(dialog, IDC_WIDTH_LABEL, parms->width);
    CheckDlgButton(dialog, IDC_HIGH_QUALITY, (UINT)parms->highQuality);
}

void OnCommand(HWND dialog, int id)
{
    RippleParms* parms = EditedParms();
    switch (id) {
    case IDC_DEGREES_SLIDER:
        parms->degrees = GetTrackbarPos(dialog, IDC_DEGREES_SLIDER);
        ShowValue(dialog, IDC_DEGREES_LABEL, parms->degrees);
        break;
    case IDC_WIDTH_SLIDER:
        parms->width = GetTrackbarPos(dialog, IDC_WIDTH_SLIDER);
        ShowValue(dialog, IDC_WIDTH_LABEL, parms->width);
        break;
    case IDC_CLOCKWISE:
        ToggleFlag(dialog, IDC_CLOCKWISE, &parms->clockwise);
        break;
    case IDC_HIGH_QUALITY:
        ToggleFlag(dialog, IDC_HIGH_QUALITY, &parms->highQuality);
        break;
    case IDC_HELP_BUTTON:
        ShowEffectHelp(dialog, IDC_HELP_BUTTON);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" INT_PTR __stdcall DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return 0; // the system does not set the focus
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return 1;
    default:
        return DefaultDialogMessage(dialog, message, wParam, lParam);
    }
}
