// The module's own default parameters, for the fields of a parameter text
// that the user leaves out: a module reads a missing field as 0, not as its
// default, so the host asks the module.
#pragma once

#include <string>

#include "run/effect_module.h"

// The text FXGetParms gives in a parameter phase opened with a null text
// (the module's defaults) in a window that is never shown. Empty when the
// module has no parameter phase; throws a HostError when the phase refuses
// or gives no text.
std::string ModuleDefaultText(const EffectModule& module);
