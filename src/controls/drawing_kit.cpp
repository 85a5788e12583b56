// Control drawing kit (not yet written).
#include "controls/drawing_kit.h"

ControlPaletteObjects ControlPalette;

void BuildControlPalette() {}
void TeardownControlPalette() {}
