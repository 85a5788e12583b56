// The sizes of the short versions of the stress parts.
#include "stress_parts.h"

StressSizes ShortSizes()
{
    StressSizes sizes;
    sizes.hostileTexts = 10000;
    sizes.hostileDialogTexts = 60;
    sizes.renders = 1000;
    sizes.cycles = 50;
    sizes.badFileLengths = 3;
    return sizes;
}
