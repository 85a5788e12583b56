// The ripple engine's entry: the effect rendered over one rectangle.
#pragma once

#include <fx/host_records.h>

#include "text/ripple_parms.h"

// Renders the ripple over the context's rectangle from its source frame into
// its destination frame. 1 when every row was processed, 0 when the host
// cancelled through the progress callback or work memory was lacking.
int ApplyRipple(FXEffectContext* context, const RippleParms* parms);
