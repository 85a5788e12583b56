// Module load and unload, the instance handles and the "fxdialog" class.
#include "host/module_state.h"

#include "controls/drawing_kit.h"
#include "controls/icon_button.h"
#include "text/field_reader.h"

HINSTANCE ModuleInstance = nullptr;
HINSTANCE ResourceInstance = nullptr;

static const char kDialogClassName[] = "fxdialog";
// The system dialog class, as an integer atom.
static const char* const kSystemDialogClass = MAKEINTRESOURCEA(32770);

int ModuleSetup(HINSTANCE instance)
{
    WNDCLASSA dialogClass;
    if (GetClassInfoA(nullptr, kSystemDialogClass, &dialogClass)) {
        dialogClass.lpszClassName = kDialogClassName;
        dialogClass.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
        dialogClass.hInstance = instance;
        if (!RegisterClassA(&dialogClass))
            return 0;
    }
    ResourceInstance = instance;
    return 1;
}

int ModuleTeardown(HINSTANCE instance)
{
    return UnregisterClassA(kDialogClassName, instance) ? 1 : 0;
}

void ModuleLoad(HINSTANCE instance)
{
    BuildControlPalette();
    SetupLeadByteTable();
    ModuleInstance = instance;
    SetIconInstanceSource(&ResourceInstance);
    ModuleSetup(instance);
}

void ModuleUnload()
{
    ModuleTeardown(ModuleInstance);
    // The lead-byte table needs no teardown.
    TeardownControlPalette();
}
