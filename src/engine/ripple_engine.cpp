// Ripple engine (not yet written).
#include "engine/ripple_engine.h"

int ApplyRipple(FXEffectContext*, const RippleParms*) { return 1; }
