// One effect phase over an image: frames of the frame library over fxhost's
// own pixel buffers, the FXEffectContext filled for them, and the module's
// FXBeginEffect, FXApplyEffect and FXEndEffect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fx/host_records.h>

#include "image/image.h"
#include "run/effect_module.h"

struct EffectSettings {
    std::optional<std::string> parameterText; // none: the module's defaults
    int32_t pixelType = 1;
    EffectRect rect = {0, 0, 0, 0};
    std::vector<uint8_t> background; // one byte per pixel byte, or empty for zeros
    bool showProgress = true;
    FXProgressCallback progress = nullptr; // the module's callback; null: the console bar
};

enum class EffectResult { Done, BeginFailed, ApplyFailed, Cancelled };

struct EffectOutcome {
    EffectResult result = EffectResult::Done;
    double applySeconds = 0; // time spent in FXApplyEffect alone
};

// Runs the effect phase with the source image read and the destination
// written; the destination must already hold a copy of the source, so that
// pixels the module does not write keep their values. Both images have the
// pixel size of the settings' pixel type.
EffectOutcome RunEffect(const EffectExports& exports, Image& source, Image& destination,
                        const EffectSettings& settings);
