// The sizes of the short versions of the stress parts.
#include "stress_parts.h"

StressSizes ShortSizes()
{
    StressSizes sizes;
    sizes.hostileTexts = 4000;
    sizes.hostileDialogTexts = 40;
    sizes.renders = 400;
    sizes.cycles = 20;
    sizes.badFileLengths = 3;
    return sizes;
}
