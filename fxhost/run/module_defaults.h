// The module's own default parameters, for the fields of a parameter text
// that the user leaves out: a module reads a missing field as 0, not as its
// default, so the host asks the module. And the module's own reading of a
// text, for the warnings about unusual ones: the parameter phase reads a
// text as the effect phase does and gives the record back as text.
#pragma once

#include <optional>
#include <string>

#include "run/effect_module.h"

// The text FXGetParms gives in a parameter phase opened with a null text
// (the module's defaults) in a window that is never shown. Empty when the
// module has no parameter phase; throws a HostError when the phase refuses
// or gives no text.
std::string ModuleDefaultText(const EffectModule& module);
// The text FXGetParms gives in a hidden parameter phase opened on the text:
// the parameters as the module read them. None when the module has no
// parameter phase, refuses the text or gives nothing back.
std::optional<std::string> ModuleReadingOf(const EffectModule& module, const std::string& text);
