// What the options of apply and edit choose: the module to load and the
// settings of the render over an image.
#pragma once

#include <optional>
#include <string>

#include "cli/options.h"
#include "image/image.h"
#include "run/effect_module.h"
#include "run/effect_run.h"

// --module as given, the module registered for --effect, or the default
// module; throws a usage HostError when --effect names no registered effect.
std::wstring ChooseModule(const ApplyOptions& options);
// Whether a run shows its progress bar: on a terminal, or asked with
// --progress, and never with --quiet. Single runs and batches alike.
bool ShowsProgress(const ApplyOptions& options);
// The parameter text the options give: --params as given, or the friendly
// options over the module's defaults (a parameter phase that nobody sees
// tells them); none when the options give neither.
std::optional<std::string> ChooseParameterText(const ApplyOptions& options,
                                               const EffectModule& module);
// The pixel type, rectangle, background and progress (ShowsProgress) the
// options ask for, checked against the image, with the parameter text
// (ChooseParameterText); throws a usage HostError naming the option that
// does not fit the image.
EffectSettings ChooseSettings(const ApplyOptions& options, const Image& image,
                              const std::optional<std::string>& parameterText);
// Prints one "fxhost: warning:" line on stderr for each parameter that the
// module reads otherwise than it may look (ParameterWarnings), unless
// --quiet; asks the module for its reading of a text that is not plain.
void WarnAboutParameters(const ApplyOptions& options, const EffectModule& module);
